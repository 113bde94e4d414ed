/*
 * Tests how the game obtains a trusted time: sources report seconds, ServerTimeUtil collects them
 * by source name, and the first two that agree set a base that GetServerTime hands out. The first
 * tests feed packets, texts and reports in directly; the later ones start DataStandardTime and let
 * sampling threads ask SNTP and HTTP peers on the loopback. Settings, reports and the accepted
 * base are shared state, so the fixture resets them before and after each of its tests. Sources
 * have to be added before DataStandardTime is called, and frames have to be stepped for sampling
 * to move on.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/hooks.h"
#include "core/server_time_state.h"
#include "core/tools.h"
#include "net/GetServerTime.h"
#include "net/ServerHttpTimeClient.h"
#include "net/ServerNTPTimeClient.h"
#include "net/ServerTimeUtil.h"
#include "net/ntp_packet.h"
#include "net/server_time_workers.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/web/udp.h"
#include "platform/web/web_settings.h"
#include "tests/fakes/http_server.h"
#include "tests/fakes/sntp_server.h"
#include "tests/support/case_names.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/sntp_behaviour_names.h"

namespace {

using fakes::SntpServer;
using K_SDK::GetServerTime;
using K_SDK::HttpTimeSource;
using K_SDK::ServerHttpTimeClient;
using K_SDK::ServerTimeSettings;
using K_SDK::ServerTimeUtil;
using K_SDK::TimeParser;
using Korvane::Core::ServerTimeState;

// The device clock and the true time lie 100,000,000 s apart, so a result shows plainly which of
// the two it was taken from.
constexpr std::int64_t kDeviceNow = 1'600'000'000;  // the device clock, off by years
constexpr std::int64_t kTrueNow = 1'700'000'000;

// One HTTP time endpoint on a loopback port of its own, so each has a host:port of its own.
// "{T}" in the body stands for the true time: offset plus the run's whole seconds.
class TimeEndpoint {
  public:
    // The body is made anew for each request, so the time in it advances with the run. The counter
    // is held by reference and has to outlive the endpoint; the tests pass the fixture's own.
    TimeEndpoint(std::string path, std::string body, std::int64_t offset,
                 const std::atomic<std::int64_t>& elapsed)
        : path_(std::move(path)) {
        fakes::HttpAnswer answer;
        answer.makeBody = [body, offset, &elapsed] {
            std::string text = body;
            // Replaces the first "{T}" alone; a body without one is sent as it stands. With
            // "{T}123" the three digits stay behind the seconds and make a value in milliseconds.
            if (const auto at = text.find("{T}"); at != std::string::npos)
                text.replace(at, 3, std::to_string(offset + elapsed.load()));
            return text;
        };
        server_.Route(path_, answer);
    }
    // Serves a ready answer, for cases where the status, the compression or the length matters
    // more than a running time.
    TimeEndpoint(std::string path, fakes::HttpAnswer answer) : path_(std::move(path)) {
        server_.Route(path_, std::move(answer));
    }
    std::string url() const { return server_.Url(path_); }
    int requests() const { return server_.Count(path_); }
    std::size_t bytesSent() const { return server_.BytesSent(); }

  private:
    std::string path_;
    fakes::HttpServer server_;
};

class ServerTimeTest : public test_support::EngineTest {
  protected:
    void SetUp() override {
        ServerTimeState::Get().Reset();
        ServerTimeUtil::Reset();
        // The clock is set in milliseconds, hence the factor of 1000.
        engine.clock().SetManual(kDeviceNow * 1000);
        engine.clock().SetUtcOffsetSeconds(0);
        ServerTimeSettings& s = GetServerTime::Settings();
        // Starts from the defaults before changing anything, so nothing a former test set can stay
        // behind.
        s = ServerTimeSettings{};
        // Nothing reaches outside the machine: every test names its own loopback sources.
        s.httpSources.clear();
        s.ntpUrl_en.clear();
        s.ntpUrl_cn.clear();
        // Loopback peers answer even on a machine with no network of its own.
        s.haveNetwork = [] { return true; };
        // The waits are cut to milliseconds, so that tests with silent peers finish well within
        // the 5 s of wall time.
        s.ntpReceiveTimeoutMs = 200;
        s.ntpRetryDelayMs = 10;
        s.ntpNextAddressDelayMs = 5;
        s.ntpMaxRetryDelayMs = 40;
        s.httpTimeoutSeconds = 2;
    }
    void TearDown() override {
        // The threads are stopped before settings and reports are reset; in the other order a late
        // report could land in the state of the next test.
        GetServerTime::StopWorkers();
        GetServerTime::Settings() = ServerTimeSettings{};
        ServerTimeState::Get().Reset();
        ServerTimeUtil::Reset();
        // One test selects a mini-game channel, which turns sampling off. Left in place it would
        // silence the sources of the tests that follow.
        K_SDK::Tools::SetChannelID(0);
    }

    // Enters the server in both lists, so a test need not care which of them the sampling picks.
    void AddNtp(const std::string& entry) {
        GetServerTime::Settings().ntpUrl_en.push_back(entry);
        GetServerTime::Settings().ntpUrl_cn.push_back(entry);
    }
    void AddHttp(const std::string& url, TimeParser parser) {
        GetServerTime::Settings().httpSources.push_back({url, parser, true, true});
    }

    // The peer's clock runs with the run's clock (frames pass faster than wall time here).
    void Follow(SntpServer& server, std::int64_t offset) {
        // Keeps a plain pointer, so the server must live as long as frames are stepped. Its clock
        // is moved on by StepUntil and StepWhileIdle, not by a bare engine.Step.
        followers.emplace_back(&server, offset);
        server.SetTime(offset + Since());
    }

    // Steps frames until done() holds, within a frame cap and 5 s of wall time.
    bool StepUntil(const std::function<bool()>& done, float dt = 0.01f) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int i = 0; i < 2'000'000; ++i) {
            // Asked before the first step, so a condition that already holds costs no run time.
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) break;
            engine.Step(dt);
            // Published after each step, so that endpoints and followed servers tell the time of
            // the frame just finished.
            elapsed = Since();
            for (auto& [server, offset] : followers)
                server->SetTime(offset + elapsed);
            std::this_thread::yield();
        }
        return done();
    }
    // Like StepUntil, but run time stands still while a sampling thread is out, so a round
    // takes no run time of its own however slow the machine.
    bool StepWhileIdle(const std::function<bool()>& done, float dt) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // While a sampling thread runs, this loop gives way without stepping. The wall-clock
            // deadline still counts, so a thread that hangs ends the wait after 5 s.
            if (GetServerTime::RunningWorkers() > 0) {
                std::this_thread::yield();
                continue;
            }
            engine.Step(dt);
            elapsed = Since();
            for (auto& [server, offset] : followers)
                server->SetTime(offset + elapsed);
        }
        return done();
    }
    // Every source started and every sampling thread ended.
    bool SamplingOver() {
        // One wait for idle threads is not enough, since sources do not all start at once and the
        // count may be zero between two of them. So the run is taken past 3 s, and the threads are
        // awaited once more.
        return StepUntil([] { return GetServerTime::RunningWorkers() == 0; }) &&
               StepUntil([this] { return engine.time().time > 3.0; }) &&
               StepUntil([] { return GetServerTime::RunningWorkers() == 0; });
    }
    // Whole seconds, cut off and not rounded; bounds in the tests leave room for that.
    std::int64_t Since() { return static_cast<std::int64_t>(engine.time().realtimeSinceStartup); }

    // Atomic because the HTTP endpoints read it while making an answer, which need not happen on
    // the thread that steps frames.
    std::atomic<std::int64_t> elapsed{0};
    std::vector<std::pair<SntpServer*, std::int64_t>> followers;
};

// ---- The SNTP packet ----

struct EraCase {
    std::uint32_t seconds;
    std::uint32_t fraction;
    std::int64_t unix;
};

TEST(NtpPacket, StampsReadByTheEraRule) {
    // A stamp with its top bit set counts from 1900, one without it from 2036. So 0x83AA7E80 =
    // 2,208,988,800 less the 2,208,988,800 s between 1900 and 1970 gives 0, while stamp 0 gets
    // 2^32 added first: 4,294,967,296 - 2,208,988,800 = 2,085,978,496.
    const EraCase cases[] = {
        {0x83AA'7E80u, 0, 0},              // 1970-01-01
        {0x83AA'7E80u, 0x7FFF'FFFFu, 0},   // just under half a second rounds down
        {0x83AA'7E80u, 0x8000'0000u, 1},   // half a second rounds up
        {0x8000'0000u, 0, -61'505'152},    // 1968-01-20, the start of era 0
        {0xF486'5700u, 0, 1'893'456'000},  // 2030-01-01
        {0xFFFF'FFFFu, 0, 2'085'978'495},  // 2036-02-07 06:28:15, the end of era 0
        {0x0000'0000u, 0, 2'085'978'496},  // one second later, era 1
        {0x03AA'7E7Fu, 0, 2'147'483'647},  // 2038-01-19 03:14:07
        {0x03AA'7E80u, 0, 2'147'483'648},  // one second past 32-bit Unix time
        {0x7FFF'FFFFu, 0, 4'233'462'143},  // 2104-02-07, the end of era 1
    };
    for (const EraCase& c : cases)
        EXPECT_EQ(K_SDK::Ntp::StampToUnixSeconds(c.seconds, c.fraction), c.unix)
            << std::hex << c.seconds << " " << c.fraction;
}

// The request carries a random-looking number as its transmit stamp, at bytes 40 to 47. A server
// copies that stamp into the originate field, at bytes 24 to 31, and an answer without the same
// number there is refused.
TEST(NtpPacket, OnlyAnEchoingServerAnswerIsRead) {
    constexpr std::uint64_t nonce = 0x0123'4567'89AB'CDEFull;
    const K_SDK::Ntp::Packet request = K_SDK::Ntp::BuildRequest(nonce);
    // 0x1B is 00 011 011 in bits: leap 0, version 3, mode 3, which is a client's request.
    EXPECT_EQ(request[0], 0x1B);
    EXPECT_EQ(K_SDK::Ntp::ReadStamp(request, 40), nonce);

    auto good = [&] {
        K_SDK::Ntp::Packet p{};
        p[0] = 0x24;  // leap 0, version 4, mode 4
        p[1] = 1;
        // Echoes the request's stamp as a real server does; without it none of the cases below
        // could be readable.
        for (int i = 0; i < 8; ++i)
            p[24 + static_cast<std::size_t>(i)] = request[40 + static_cast<std::size_t>(i)];
        p[40] = 0xE9;  // some time in 2024
        p[41] = 0x01;
        return p;
    };
    struct Case {
        const char* what;
        // Alters a fresh good packet in one respect, so a refusal can be put down to that field.
        std::function<void(K_SDK::Ntp::Packet&)> spoil;
        bool readable;
    };
    // The first byte holds leap in its top two bits and mode in its lowest three. 0xE4 is leap 3,
    // an unsynchronised clock, and is refused; 0x64 is leap 1, a mere notice, and passes. Strata 1
    // to 15 pass, 0 and 16 do not.
    const Case cases[] = {
        {"proper answer", [](auto&) {}, true},
        {"stratum 15", [](auto& p) { p[1] = 15; }, true},
        {"client mode", [](auto& p) { p[0] = 0x23; }, false},
        {"broadcast mode", [](auto& p) { p[0] = 0x25; }, false},
        {"stratum 0", [](auto& p) { p[1] = 0; }, false},
        {"leap alarm", [](auto& p) { p[0] = 0xE4; }, false},
        {"leap second ahead", [](auto& p) { p[0] = 0x64; }, true},
        {"stratum 16", [](auto& p) { p[1] = 16; }, false},
        {"wrong originate", [](auto& p) { p[31] ^= 1; }, false},
        {"zero transmit", [](auto& p) { p[40] = p[41] = 0; }, false},
    };
    for (const Case& c : cases) {
        K_SDK::Ntp::Packet p = good();
        c.spoil(p);
        const auto answer = K_SDK::Ntp::ReadAnswer(p, nonce);
        // An empty error text is the sign of an accepted answer.
        EXPECT_EQ(answer.error.empty(), c.readable) << c.what << ": " << answer.error;
    }
    // The same good packet cut by one byte has to fail, so the length is checked as well as the
    // contents.
    const K_SDK::Ntp::Packet whole = good();
    EXPECT_FALSE(
        K_SDK::Ntp::ReadAnswer(std::span(whole.data(), whole.size() - 1), nonce).error.empty());
}

TEST(NtpPacket, ServerEntriesNameHostAndPort) {
    using K_SDK::ServerNTPTimeClient;
    struct Case {
        const char* entry;
        const char* host;
        std::uint16_t port;
    };
    // A port is split off after a single colon or after a closing bracket. Several colons without
    // brackets make an IPv6 address, which takes the default of 123, and an entry whose port is no
    // number is kept whole as the host.
    const Case cases[] = {
        {"pool.ntp.org", "pool.ntp.org", 123}, {"127.0.0.1:4123", "127.0.0.1", 4123},
        {"[::1]:4123", "::1", 4123},           {"::1", "::1", 123},
        {"2001:db8::1", "2001:db8::1", 123},   {"host:notaport", "host:notaport", 123},
    };
    for (const Case& c : cases) {
        const auto hp = ServerNTPTimeClient::SplitEntry(c.entry, 123);
        EXPECT_EQ(hp.host, c.host) << c.entry;
        EXPECT_EQ(hp.port, c.port) << c.entry;
    }
}

// ---- HTTP answers ----

TEST(HttpTimeParsers, EachKindReadsTheFirstTenDigits) {
    struct Case {
        TimeParser parser;
        const char* text;
        std::int64_t seconds;
    };
    // The first ten characters are read as seconds, so 1700000000123 gives 1700000000 and nine
    // digits give 0. A minus sign counts as one of the ten: "-170000000" is read as a negative
    // number. A result of 0 means that no time could be read.
    const Case cases[] = {
        {TimeParser::QQVideo,
         "<?xml version=\"1.0\" encoding=\"utf-8\" ?><root><s>o</s><t>1700000000</t>"
         "<ip>1.2.3.4</ip></root>",
         1'700'000'000},
        {TimeParser::QQVideo, "<root>\n <!-- t --> <t a=\"1\">1700000000</t><t>1</t></root>",
         1'700'000'000},
        {TimeParser::QQVideo, "<root><x><t>1700000000</t></x></root>", 0},  // not a child
        {TimeParser::QQVideo, "<other><t>1700000000</t></other>", 0},
        {TimeParser::QQVideo, "<root><t>1700000000</t>", 0},  // unclosed
        {TimeParser::Suning, R"({"currentTime":1700000000123,"code":"1"})", 1'700'000'000},
        {TimeParser::Suning, R"({"currentTime":"1700000000"})", 1'700'000'000},
        {TimeParser::Suning, R"({"time":1700000000})", 0},
        {TimeParser::Korvane, R"({"time":1700000000})", 1'700'000'000},
        {TimeParser::Korvane, R"({"time":1700000000123})", 1'700'000'000},  // milliseconds
        {TimeParser::Korvane, R"({"time":170000000})", 0},                  // too short
        {TimeParser::Korvane, "{\"time\":", 0},                             // not JSON
        {TimeParser::Korvane, R"([1700000000])", 0},
        {TimeParser::Taobao, R"({"api":"x","data":{"t":"1700000000123"}})", 1'700'000'000},
        {TimeParser::Taobao, R"({"data":"1700000000"})", 0},
        {TimeParser::Akamai, "1700000000", 1'700'000'000},
        {TimeParser::Akamai, "2200000000", 2'200'000'000},  // past 2038
        {TimeParser::Akamai, "1700000000.25", 1'700'000'000},
        {TimeParser::Akamai, "170000000", 0},  // too short
        {TimeParser::Akamai, "", 0},
        {TimeParser::Akamai, "17000x0000", 0},
        {TimeParser::Google, "1700000000123", 1'700'000'000},
        {TimeParser::Google, "-170000000", -170'000'000},  // read, but never reported (< 1)
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServerHttpTimeClient::ParseText(c.parser, c.text), c.seconds) << c.text;
}

// The lookup goes by host and port: letter case and path do not matter, but port 82 finds nothing
// where 81 is listed. For an unlisted host the result is 0, even when the text is a plain time. No
// request is sent here.
TEST_F(ServerTimeTest, TheParserIsChosenByTheSourcesHost) {
    AddHttp("http://a.example:81/checktime", TimeParser::QQVideo);
    AddHttp("http://b.example/time_json.php", TimeParser::Korvane);
    EXPECT_EQ(ServerHttpTimeClient::ParseText("http://A.example:81/other",
                                              "<root><t>1700000000</t></root>"),
              1'700'000'000);
    EXPECT_EQ(ServerHttpTimeClient::ParseText("http://b.example/x", R"({"time":1700000001})"),
              1'700'000'001);
    EXPECT_EQ(ServerHttpTimeClient::ParseText("http://a.example:82/checktime",
                                              "<root><t>1700000000</t></root>"),
              0);
    EXPECT_EQ(ServerHttpTimeClient::ParseText("http://c.example/", "1700000000"), 0);
}

// ---- Agreement and acceptance ----

TEST_F(ServerTimeTest, TwoSourcesWithin99SecondsAgree) {
    struct Case {
        std::int64_t gap;
        bool accepted;
    };
    // Both signs are tried because the difference has to be taken as a distance: 99 s either way
    // agrees, 100 s either way does not.
    for (const Case c :
         {Case{0, true}, Case{99, true}, Case{-99, true}, Case{100, false}, Case{-100, false}}) {
        // An accepted time stays for the rest of the run, so each case needs a clean state.
        ServerTimeState::Get().Reset();
        ServerTimeUtil::Reset();
        // Reported first, yet its key sorts second. That lets the check below tell key order from
        // order of arrival. The last argument is the run time of the reading; at 0 the reported
        // time is itself the base.
        ServerTimeUtil::AddTime("b-source", kTrueNow + c.gap, 0);
        EXPECT_FALSE(GetServerTime::IsGetServerTime()) << "one source alone";
        ServerTimeUtil::AddTime("a-source", kTrueNow, 0);
        EXPECT_EQ(GetServerTime::IsGetServerTime(), c.accepted) << c.gap;
        // The first of the pair in key order gives the time.
        if (c.accepted) {
            EXPECT_EQ(GetServerTime::NTPServerTime(), kTrueNow) << c.gap;
        }
    }
}

// One source must not agree with itself, so the first report under a name stands. The later value
// for "b", just 1 s from "a", would agree if it were taken, but the map keeps the one 500 s off.
TEST_F(ServerTimeTest, ASourcesSecondReportIsIgnored) {
    ServerTimeUtil::AddTime("a", kTrueNow, 0);
    ServerTimeUtil::AddTime("a", kTrueNow, 0);
    EXPECT_FALSE(GetServerTime::IsGetServerTime());
    ServerTimeUtil::AddTime("b", kTrueNow + 500, 0);
    ServerTimeUtil::AddTime("b", kTrueNow + 1, 0);
    EXPECT_FALSE(GetServerTime::IsGetServerTime());
    EXPECT_EQ(ServerTimeUtil::timeDic().at("b"), kTrueNow + 500);
}

// The two reports lie 10 s apart and do agree; it is the limit that stops them. The limit itself
// is refused too, as the direct call with 1,000,000,000 shows, so a time has to be greater than
// that.
TEST_F(ServerTimeTest, AnAgreedTimeBefore2001IsRefused) {
    ServerTimeUtil::AddTime("a", 999'999'990, 0);
    ServerTimeUtil::AddTime("b", 1'000'000'000, 0);
    EXPECT_FALSE(GetServerTime::IsGetServerTime());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "SetServerTime Erorr:999999990"));
    GetServerTime::SetGetTime(1'000'000'000);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "SetServerTime Erorr:1000000000"));
    EXPECT_FALSE(GetServerTime::IsGetServerTime());
}

TEST_F(ServerTimeTest, ARefusedPairDoesNotBlockALaterAgreement) {
    // The broken pair comes first in key order, so it is met first at every later report.
    ServerTimeUtil::AddTime("a", 999'999'990, 0);
    ServerTimeUtil::AddTime("b", 999'999'995, 0);
    EXPECT_FALSE(GetServerTime::IsGetServerTime());
    // "c" has no partner yet: the earlier two are far from it. When "d" arrives, the search must
    // go on past the refused pair to reach "c" and "d", and the time of "c" is taken.
    ServerTimeUtil::AddTime("c", kTrueNow, 0);
    EXPECT_FALSE(GetServerTime::IsGetServerTime());
    ServerTimeUtil::AddTime("d", kTrueNow + 1, 0);
    ASSERT_TRUE(GetServerTime::IsGetServerTime());
    EXPECT_EQ(GetServerTime::NTPServerTime(), kTrueNow);
}

TEST_F(ServerTimeTest, ALateAcceptanceDoesNotShiftTheClock) {
    // Source a reads the time 10 s into the run, source b 40 s later; both are right.
    ASSERT_TRUE(StepUntil([this] { return Since() >= 10; }, 0.25f));
    const std::int64_t atA = Since();
    // With no run time given, the current one is used. The base is the reported time less the run
    // time at that moment: (true time + 10) - 10, the same as for "b" at about 50 s. Without that
    // subtraction the two would lie some 40 s apart.
    ServerTimeUtil::AddTime("a", kTrueNow + atA);
    ASSERT_TRUE(StepUntil([this] { return Since() >= 50; }, 0.25f));
    ServerTimeUtil::AddTime("b", kTrueNow + Since());
    ASSERT_TRUE(GetServerTime::IsGetServerTime());
    EXPECT_EQ(GetServerTime::NTPServerTime(), kTrueNow);
    // The present time is the base plus the seconds of the run, so the later agreement at 50 s
    // adds no shift.
    EXPECT_EQ(K_SDK::Tools::GetNowTimeStamp(), kTrueNow + Since());
}

TEST_F(ServerTimeTest, ATimeIsAcceptedAtMostOnce) {
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            const std::int64_t base = kTrueNow + t * 1000;
            for (int i = 0; i < 20; ++i) {
                // Each thread tries AcceptBase before its first AddTime, so some AcceptBase call
                // wins the race before a pair of reports can. That is why the counter must end at
                // exactly 1 and not at 0.
                accepted += ServerTimeUtil::AcceptBase(base + i, 0);
                ServerTimeUtil::AddTime("t" + std::to_string(t) + "-" + std::to_string(i), base, 0);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(accepted, 1);
    const std::int64_t base = GetServerTime::NTPServerTime();
    // The bases tried are the true time plus t * 1000 plus i, with i below 20. A remainder of 20
    // or more would mean a value that no thread offered, such as a torn write.
    EXPECT_EQ((base - kTrueNow) % 1000 < 20, true);
    // A later time is ignored without harm once one has been accepted.
    GetServerTime::SetGetTime(kTrueNow + 5'000'000);
    EXPECT_EQ(GetServerTime::NTPServerTime(), base);
}

TEST_F(ServerTimeTest, AcceptanceRecordsTheInstallDayOnTheMainThread) {
    GetServerTime::DataStandardTime();
    GetServerTime::SetGetTime(kTrueNow);
    // The day is not there when SetGetTime returns; frames have to pass first. Expected is
    // 1,700,000,000 / 86,400 = 19,675 whole days.
    ASSERT_TRUE(StepUntil([] { return Korvane::Core::StoredInt("korvaInstallDay") != 0; }));
    EXPECT_EQ(Korvane::Core::StoredInt("korvaInstallDay"), kTrueNow / 86'400);
}

// ---- Start-up ----

TEST_F(ServerTimeTest, StartUpRunsOnceOnTheDeviceClock) {
    engine.Step(2.0f);
    GetServerTime::DataStandardTime();
    EXPECT_TRUE(GetServerTime::isInit());
    // The device clock gives a usable time from the start, but it does not count as a server time.
    EXPECT_FALSE(GetServerTime::IsGetServerTime());
    EXPECT_EQ(GetServerTime::NTPServerTime(), kDeviceNow);
    // Moves the device clock, so that a second start-up would show as a changed base.
    engine.clock().Advance(1000);
    GetServerTime::DataStandardTime();
    EXPECT_EQ(GetServerTime::NTPServerTime(), kDeviceNow);
}

TEST(ServerTimeStartUp, UtcOffsetRules) {
    struct Case {
        bool stored;
        int storedValue;
        int zone;
        int expected;
    };
    // The zone is cut to whole hours towards zero: 5 h 45 min is 20,700 s and gives 18,000, and
    // minus 3 h 30 min gives -10,800 where rounding down would give -14,400.
    const Case cases[] = {
        {false, 0, 8 * 3600, 28'800},
        {true, 28'800, -5 * 3600, 28'800},  // a positive stored offset is kept
        {true, 0, -5 * 3600, -18'000},      // zero is worked out again
        {true, -18'000, 3 * 3600, 10'800},  // and so is a negative one
        {false, 0, 5 * 3600 + 45 * 60, 18'000},
        {false, 0, 5 * 3600 + 30 * 60, 18'000},
        {false, 0, -(3 * 3600 + 30 * 60), -10'800},
    };
    for (const Case& c : cases) {
        // A run of its own for each case: the start-up runs once per run.
        engine::Engine run;
        ServerTimeSettings& s = GetServerTime::Settings();
        s.httpSources.clear();
        s.ntpUrl_en.clear();
        s.ntpUrl_cn.clear();
        run.clock().SetUtcOffsetSeconds(c.zone);
        if (c.stored) Korvane::Core::SetStoredInt("utcOffset", c.storedValue);
        GetServerTime::DataStandardTime();
        EXPECT_EQ(GetServerTime::UTC_Offset(), c.expected) << c.zone;
        // The result is also written back, so a wrong stored value is replaced for the next run.
        EXPECT_EQ(Korvane::Core::StoredInt("utcOffset"), c.expected) << c.zone;
    }
    // These cases run without the fixture, so the defaults and the shared state are put back by
    // hand.
    GetServerTime::Settings() = ServerTimeSettings{};
    ServerTimeState::Get().Reset();
}

TEST_F(ServerTimeTest, AMiniGameChannelStaysOnTheLocalClock) {
    SntpServer a, b;
    ASSERT_TRUE(a.ok() && b.ok());
    AddNtp(a.entry());
    AddNtp(b.entry());
    K_SDK::Tools::SetChannelID(static_cast<int>(K_SDK::ChannelID::ByteMini));
    GetServerTime::DataStandardTime();
    // Five seconds of run time, longer than sources take to start, with two working servers on
    // offer. Zero requests then means that sampling was not begun at all.
    for (int i = 0; i < 100; ++i)
        engine.Step(0.05f);
    EXPECT_EQ(a.requests() + b.requests(), 0);
    EXPECT_FALSE(GetServerTime::IsGetServerTime());
    EXPECT_EQ(K_SDK::Tools::GetNowTimeStamp(), kDeviceNow + Since());
}

// ---- Sampling against loopback peers ----

TEST_F(ServerTimeTest, TwoSntpServersThatAgreeSetTheClockPast2038) {
    // Larger than 2,147,483,647, so a signed 32-bit number anywhere between packet and base would
    // spoil the result.
    constexpr std::int64_t k2040 = 2'210'000'000;
    SntpServer a, b;
    ASSERT_TRUE(a.ok() && b.ok());
    Follow(a, k2040);
    Follow(b, k2040 + 3);
    AddNtp(a.entry());
    AddNtp(b.entry());
    GetServerTime::DataStandardTime();
    ASSERT_TRUE(StepUntil([] { return GetServerTime::IsGetServerTime(); }));
    // The peers read their clocks a little before the report lands, in run time.
    EXPECT_GE(GetServerTime::NTPServerTime(), k2040 - Since());
    EXPECT_LE(GetServerTime::NTPServerTime(), k2040 + 3);
    // An accepted first answer ends the matter for a server; it is not asked again.
    EXPECT_EQ(a.requests(), 1);
    EXPECT_EQ(b.requests(), 1);
}

TEST_F(ServerTimeTest, SamplingWaitsForANetwork) {
    SntpServer a, b;
    ASSERT_TRUE(a.ok() && b.ok());
    Follow(a, kTrueNow);
    Follow(b, kTrueNow);
    AddNtp(a.entry());
    AddNtp(b.entry());
    // Atomic because the settings callback may be asked from a thread other than this one.
    std::atomic<bool> online{false};
    GetServerTime::Settings().haveNetwork = [&] { return online.load(); };
    GetServerTime::DataStandardTime();
    for (int i = 0; i < 100; ++i)
        engine.Step(0.05f);
    // Being offline delays the requests and does not use them up: the same sources are asked as
    // soon as the callback says true.
    EXPECT_EQ(a.requests() + b.requests(), 0);
    online = true;
    ASSERT_TRUE(StepUntil([] { return GetServerTime::IsGetServerTime(); }));
}

class ForgedAnswers : public ServerTimeTest,
                      public ::testing::WithParamInterface<SntpServer::Behaviour> {};

// Both servers misbehave in the same way, so a wrongly accepted answer would find a partner. The
// empty map is the stricter check: not even a single report may get through.
TEST_P(ForgedAnswers, AreNeverBelievedAndRetriesAreBounded) {
    SntpServer a, b;
    ASSERT_TRUE(a.ok() && b.ok());
    a.SetBehaviour(GetParam());
    b.SetBehaviour(GetParam());
    AddNtp(a.entry());
    AddNtp(b.entry());
    // With three attempts allowed, each server must see exactly three requests: a bad answer is
    // retried like a lost one, but not without end.
    GetServerTime::Settings().ntpMaxAttempts = 3;
    GetServerTime::Settings().ntpReceiveTimeoutMs = 100;
    GetServerTime::DataStandardTime();
    ASSERT_TRUE(SamplingOver());
    EXPECT_FALSE(GetServerTime::IsGetServerTime());
    EXPECT_TRUE(ServerTimeUtil::timeDic().empty());
    EXPECT_EQ(a.requests(), 3);
    EXPECT_EQ(b.requests(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Sntp, ForgedAnswers,
    ::testing::Values(SntpServer::Behaviour::WrongOriginate, SntpServer::Behaviour::Garbage,
                      SntpServer::Behaviour::ClientMode, SntpServer::Behaviour::Unsynchronised,
                      SntpServer::Behaviour::ZeroTransmit, SntpServer::Behaviour::LeapAlarm,
                      SntpServer::Behaviour::Short, SntpServer::Behaviour::Silent),
    test_support::PrintedName{});

TEST_F(ServerTimeTest, AServerThatFailsFirstIsAskedAgainAfterABackOff) {
    SntpServer a, b;
    ASSERT_TRUE(a.ok() && b.ok());
    Follow(a, kTrueNow);
    Follow(b, kTrueNow);
    a.SetBehaviour(SntpServer::Behaviour::Silent);
    AddNtp(a.entry());
    AddNtp(b.entry());
    GetServerTime::DataStandardTime();
    // The second request proves that the silent first one was given up and repeated. Server "b"
    // may have reported by now, but one source alone sets nothing.
    ASSERT_TRUE(StepUntil([&] { return a.requests() >= 2; }));
    EXPECT_FALSE(GetServerTime::IsGetServerTime());
    a.SetBehaviour(SntpServer::Behaviour::Answer);
    ASSERT_TRUE(StepUntil([] { return GetServerTime::IsGetServerTime(); }))
        << a.requests() << " " << b.requests() << " " << ServerTimeUtil::timeDic().size();
    // Waits for the threads to end before the servers, which are locals, are destroyed.
    ASSERT_TRUE(StepUntil([] { return GetServerTime::RunningWorkers() == 0; }));
}

TEST_F(ServerTimeTest, AnIpv6ServerCounts) {
    SntpServer v6(true), v4;
    // A machine without an IPv6 loopback skips the test, as it can say nothing about the code
    // there.
    if (!v6.ok()) GTEST_SKIP() << "no IPv6 loopback";
    ASSERT_TRUE(v4.ok());
    Follow(v6, kTrueNow);
    Follow(v4, kTrueNow + 1);
    AddNtp(v6.entry());
    AddNtp(v4.entry());
    GetServerTime::DataStandardTime();
    ASSERT_TRUE(StepUntil([] { return GetServerTime::IsGetServerTime(); }));
    EXPECT_EQ(v6.requests(), 1);
    // Reports are stored under the entry as configured, brackets and port included, so that text
    // is the key to look for.
    EXPECT_TRUE(StepUntil([] { return ServerTimeUtil::timeDic().size() == 2; }) ||
                ServerTimeUtil::timeDic().count(v6.entry()) == 1);
}

TEST_F(ServerTimeTest, HttpSourcesOfEachKindReportOnce) {
    TimeEndpoint xml("/checktime", "<?xml version=\"1.0\"?><root><s>o</s><t>{T}</t></root>",
                     kTrueNow, elapsed);
    // Milliseconds: the first ten digits are the seconds.
    TimeEndpoint json("/time_json.php", "{\"time\":{T}123}", kTrueNow + 2, elapsed);
    // Eight digits are too few for a time, so this source is asked but must not appear among the
    // reports.
    TimeEndpoint shortText("/", "17000000", 0, elapsed);
    AddHttp(xml.url(), TimeParser::QQVideo);
    AddHttp(json.url(), TimeParser::Korvane);
    AddHttp(shortText.url(), TimeParser::Akamai);
    GetServerTime::DataStandardTime();
    ASSERT_TRUE(SamplingOver());
    ASSERT_TRUE(GetServerTime::IsGetServerTime());
    // Takes a copy, so both checks look at one and the same set of reports.
    const auto reports = ServerTimeUtil::timeDic();
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.count(shortText.url()), 0u);
    // Once two sources agree the rest stop, so a slow third may not have asked at all.
    EXPECT_EQ(xml.requests(), 1);
    EXPECT_EQ(json.requests(), 1);
    EXPECT_LE(shortText.requests(), 1);
    // An endpoint may tell a time slightly older than the run time at which its answer is
    // recorded, so the base can fall short by a few seconds. The upper end is the larger of the
    // two offsets.
    EXPECT_GE(GetServerTime::NTPServerTime(), kTrueNow - Since());
    EXPECT_LE(GetServerTime::NTPServerTime(), kTrueNow + 2);
}

// Reports of both kinds go into one map, so sources of different kinds can confirm each other.
TEST_F(ServerTimeTest, AnHttpSourceAndAnSntpServerAgree) {
    TimeEndpoint text("/", "{T}", kTrueNow, elapsed);
    SntpServer ntp;
    ASSERT_TRUE(ntp.ok());
    Follow(ntp, kTrueNow + 1);
    AddHttp(text.url(), TimeParser::Akamai);
    AddNtp(ntp.entry());
    GetServerTime::DataStandardTime();
    ASSERT_TRUE(StepUntil([] { return GetServerTime::IsGetServerTime(); }));
    EXPECT_EQ(ServerTimeUtil::timeDic().size(), 2u);
}

TEST_F(ServerTimeTest, NamedSourcesAreReachedAtTheRemotePeerWithoutALookup) {
    // Names under .invalid never resolve: only the peer setting can make them answer.
    TimeEndpoint text("/", "{T}", kTrueNow, elapsed);
    SntpServer ntp;
    ASSERT_TRUE(ntp.ok());
    Follow(ntp, kTrueNow + 1);
    // Cuts at the last colon, as the first one belongs to the scheme. The piece keeps the colon,
    // the port and the path.
    const std::string httpPort = text.url().substr(text.url().rfind(':'));
    AddHttp("http://time.example.invalid" + httpPort, TimeParser::Akamai);
    AddNtp("ntp.example.invalid:" + std::to_string(ntp.port()));
    // Set before the run's web layer starts, as a launcher sets it for the game.
    const std::string before = web::RemotePeerFromEnvironment();
    ::setenv(web::kRemotePeerVariable, "127.0.0.1", 1);
    GetServerTime::DataStandardTime();
    // The outcome is kept in a variable because a failing ASSERT leaves the test at once, and the
    // environment variable has to be put back before that.
    const bool accepted = StepUntil([] { return GetServerTime::IsGetServerTime(); });
    ::setenv(web::kRemotePeerVariable, before.c_str(), 1);
    ASSERT_TRUE(accepted) << text.requests() << " " << ntp.requests();
    EXPECT_EQ(ServerTimeUtil::timeDic().size(), 2u);
}

// ---- Rounds of sampling ----

TEST_F(ServerTimeTest, AnOutageAtStartIsFollowedByAnotherRoundAfterABackOff) {
    SntpServer a, b;
    ASSERT_TRUE(a.ok() && b.ok());
    Follow(a, kTrueNow);
    Follow(b, kTrueNow);
    a.SetBehaviour(SntpServer::Behaviour::Silent);
    b.SetBehaviour(SntpServer::Behaviour::Silent);
    AddNtp(a.entry());
    AddNtp(b.entry());
    ServerTimeSettings& s = GetServerTime::Settings();
    // Two attempts of 50 ms end the first round quickly. The next may then start after 20 s of run
    // time.
    s.ntpMaxAttempts = 2;
    s.ntpReceiveTimeoutMs = 50;
    s.resampleDelaySeconds = 20;
    s.maxResampleDelaySeconds = 40;
    GetServerTime::DataStandardTime();
    // Run time stands still while a thread is out, so waiting for silent peers does not eat into
    // the 20 s measured below.
    ASSERT_TRUE(StepWhileIdle(
        [&] {
            return a.requests() == 2 && b.requests() == 2 && GetServerTime::RunningWorkers() == 0;
        },
        0.05f));
    // The first round gave up; the network comes back, and nothing is asked before the wait.
    a.SetBehaviour(SntpServer::Behaviour::Answer);
    b.SetBehaviour(SntpServer::Behaviour::Answer);
    const std::int64_t roundOver = Since();
    ASSERT_TRUE(StepWhileIdle([] { return GetServerTime::IsGetServerTime(); }, 0.05f));
    // The wait is 20 s with 5 s of room either way. An answer before 15 s would mean that the
    // round did not wait, although the servers could already answer.
    EXPECT_GE(Since() - roundOver, 15);
    EXPECT_LE(Since() - roundOver, 25);
    EXPECT_GE(GetServerTime::NTPServerTime(), kTrueNow - Since());
    EXPECT_LE(GetServerTime::NTPServerTime(), kTrueNow);
}

TEST_F(ServerTimeTest, TheWaitBetweenRoundsDoublesUpToItsCap) {
    SntpServer a;
    ASSERT_TRUE(a.ok());
    // Refused at once, so each round ends within a frame or two.
    a.SetBehaviour(SntpServer::Behaviour::Short);
    AddNtp(a.entry());
    ServerTimeSettings& s = GetServerTime::Settings();
    // With one attempt per round, a request marks the start of a round, which is what the
    // condition below records.
    s.ntpMaxAttempts = 1;
    s.resampleDelaySeconds = 10;
    s.maxResampleDelaySeconds = 40;
    GetServerTime::DataStandardTime();
    // Rounds start at about 0, 10, 30, 70, 110, 150 s.
    std::vector<std::int64_t> starts;
    int seen = 0;
    ASSERT_TRUE(StepWhileIdle(
        [&] {
            // Notes the run time when the request count grows. The condition doubles as a
            // recorder, which works because it is asked between frames.
            if (a.requests() > seen) {
                seen = a.requests();
                starts.push_back(Since());
            }
            return starts.size() >= 6;
        },
        0.1f));
    // Starting from 10 the wait doubles to 20 and 40; the next would be 80 and is held at the cap
    // of 40.
    const std::int64_t expected[] = {10, 20, 40, 40, 40};
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        // One second of room either way, since the starts are cut to whole seconds and frames are
        // 0.1 s long.
        EXPECT_GE(starts[i + 1] - starts[i], expected[i] - 1) << i;
        EXPECT_LE(starts[i + 1] - starts[i], expected[i] + 1) << i;
    }
}

TEST_F(ServerTimeTest, ComingBackFromAPauseSamplesAgainAtOnce) {
    SntpServer a, b;
    ASSERT_TRUE(a.ok() && b.ok());
    Follow(a, kTrueNow);
    Follow(b, kTrueNow);
    a.SetBehaviour(SntpServer::Behaviour::Silent);
    AddNtp(a.entry());
    AddNtp(b.entry());
    ServerTimeSettings& s = GetServerTime::Settings();
    s.ntpMaxAttempts = 1;
    s.ntpReceiveTimeoutMs = 50;
    // An hour between rounds, so an agreement within 5 s of the resume can only be owed to the
    // resume.
    s.resampleDelaySeconds = 3600;
    s.maxResampleDelaySeconds = 3600;
    GetServerTime::DataStandardTime();
    ASSERT_TRUE(SamplingOver());
    EXPECT_FALSE(GetServerTime::IsGetServerTime());
    a.SetBehaviour(SntpServer::Behaviour::Answer);
    engine.SetApplicationPaused(true);
    // A frame passes while paused, so that pause and resume are seen as two separate changes.
    engine.Step(0.01f);
    engine.SetApplicationPaused(false);
    const std::int64_t resumedAt = Since();
    ASSERT_TRUE(StepWhileIdle([] { return GetServerTime::IsGetServerTime(); }, 0.01f));
    EXPECT_LE(Since() - resumedAt, 5);
}

// ---- HTTP answers: only a small success is read ----

TEST_F(ServerTimeTest, AnHttpTimeIsTakenOnlyFromASuccessWithinTheCap) {
    GetServerTime::Settings().httpMaxBodyBytes = 64 * 1024;
    // Each source's time lies far from every other's, so no pair agrees and each source's
    // report (or its absence) stays in sight.
    struct Case {
        const char* what;
        fakes::HttpAnswer answer;
        bool reports;
    };
    // The times are 1000 s apart, more than the 99 s within which two sources agree. An agreement
    // would stop the sampling before all six had been asked.
    auto timeText = [](int k) { return std::to_string(kTrueNow + 1000 * k); };
    // The refused answers carry a time as well, so it is the status or the size that keeps them
    // out and not an unreadable text.
    const Case cases[] = {
        {"plain success", fakes::HttpAnswer::With(200, timeText(0)), true},
        {"compressed success", fakes::HttpAnswer::Gzipped(timeText(1)), true},
        {"server error with a time", fakes::HttpAnswer::With(500, timeText(2)), false},
        {"not found with a time", fakes::HttpAnswer::With(404, timeText(3)), false},
        {"endless body", fakes::HttpAnswer::Endless(timeText(4) + std::string(8192, ' ')), false},
        {"compressed bomb", fakes::HttpAnswer::Gzipped(fakes::Gzip(timeText(5), ' ', 64u << 20)),
         false},
    };
    // Held by pointer, so that growth of the vector does not move a server that is already
    // running.
    std::vector<std::unique_ptr<TimeEndpoint>> endpoints;
    for (const Case& c : cases) {
        endpoints.push_back(std::make_unique<TimeEndpoint>("/", c.answer));
        AddHttp(endpoints.back()->url(), TimeParser::Akamai);
    }
    GetServerTime::DataStandardTime();
    ASSERT_TRUE(SamplingOver());
    const auto reports = ServerTimeUtil::timeDic();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(endpoints[i]->requests(), 1) << cases[i].what;
        EXPECT_EQ(reports.count(endpoints[i]->url()), cases[i].reports ? 1u : 0u) << cases[i].what;
    }
    // What the kernel's socket buffers take in before the client hangs up is counted too.
    EXPECT_LT(endpoints[4]->bytesSent(), 256u << 20) << "the endless body was read on";
}

// ---- The end of a run ----

TEST(ServerTimeWorkers, TheEndOfARunNeverWaitsForAStuckThread) {
    // A thread that ignores its stop request stands for one stuck in a name lookup.
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<bool> lateWorkRan{false};
    std::atomic<bool> finished{false};
    auto run = std::make_unique<engine::Engine>();
    K_SDK::server_time::Host();
    // The stop token has no name because it is ignored on purpose. The lambda works on locals of
    // this test, which must not return before it has ended.
    K_SDK::server_time::StartWorker([&](std::stop_token) {
        {
            std::unique_lock lock(m);
            // Bounded, so that a run end that does wait fails the test rather than hangs it.
            cv.wait_for(lock, std::chrono::seconds(3), [&] { return release; });
        }
        // By this time the run has ended, so WhileLive must skip the function; running it would
        // set the flag.
        K_SDK::server_time::WhileLive([&] { lateWorkRan = true; });
        finished = true;
    });
    // Measures the destruction of the engine alone. The worker would hold for up to 3 s, so a run
    // end that joined it would go far beyond the 500 ms allowed.
    const auto before = std::chrono::steady_clock::now();
    run.reset();
    const auto took = std::chrono::steady_clock::now() - before;
    {
        // The flag is changed under the lock, so the waiting thread cannot check it and fall
        // asleep between the change and the notification.
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    EXPECT_LT(took, std::chrono::milliseconds(500));
    // The worker still refers to the mutex, the condition and the flags on this stack. They may go
    // only after it has set finished, its last use of them.
    while (!finished)
        std::this_thread::yield();
    EXPECT_FALSE(lateWorkRan) << "a thread of an ended run reached the shared state";
}

// ---- The loopback peers ----

TEST(LoopbackPeers, TheCertificateFolderGoesWithTheProcess) {
    // The folder is made in a child process, which sends its path through the pipe, because the
    // clean-up to be seen happens at process exit.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        const std::string folder = fakes::TestCertificates::Get().folder;
        const bool written =
            write(pipeFds[1], folder.data(), folder.size()) == static_cast<ssize_t>(folder.size());
        close(pipeFds[1]);
        // std::exit runs the destructors of static objects and the registered exit handlers; _exit
        // would skip them and leave the folder no chance to be removed.
        std::exit(written ? 0 : 1);
    }
    // The parent has to close its own writing end. While any copy stays open, read would block
    // instead of returning 0 at the end of the text.
    close(pipeFds[1]);
    std::string folder;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        folder.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    // The check of the folder must come after the child is gone, since the path is sent while the
    // folder still exists.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // An empty path would pass the last check without proving anything.
    ASSERT_FALSE(folder.empty());
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
}

}  // namespace
