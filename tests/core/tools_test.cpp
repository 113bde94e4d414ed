/*
 * Checks the static helpers of Tools against known answers: clock and calendar, install day,
 * device id, hashing, text, colours, and the calls that go out to the Java bridge. Each test
 * builds on the ToolsTest fixture, which points the storage hooks at a temporary folder and clears
 * the shared server time. A test then sets the clock or replaces hooks in CoreHooks, calls Tools,
 * and compares the answer along with what was stored, written or logged. CoreHooks and
 * ServerTimeState are global, so hooks and server time must be in place before the call under
 * test, and TearDown resets both.
 */
#include "core/tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/hooks.h"
#include "core/server_time_state.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unix_time.h"

namespace K_SDK {
namespace {

namespace fs = std::filesystem;
using Korvane::Core::CoreHooks;
using Korvane::Core::ServerTimeState;

constexpr int kPlus8 = 8 * 3600;
// 19,800 s. The half hour matters: the rows that use this zone pair it with a server offset of 5 *
// 3600, so device-zone and offset-based results differ by 30 minutes and a mix-up of the two
// shows.
constexpr int kPlus530 = 5 * 3600 + 1800;

using test_support::UnixSeconds;

// One engine with a fixed wall clock and zone, a server-time base, and the persistent and
// internal folders in a fresh temporary folder.
class ToolsTest : public test_support::EngineTest {
  protected:
    // Both folders must exist before a test runs, because Put opens its file without creating
    // parent folders.
    void SetUp() override {
        fs::create_directories(root + "/data");
        fs::create_directories(root + "/internal");
        // The hooks build the path at each call from this fixture's root, so they are valid only
        // while the fixture lives.
        CoreHooks::Get().persistentDataPath = [this] { return root + "/data"; };
        CoreHooks::Get().java.GetInternalPath = [this] { return root + "/internal"; };
        ServerTimeState::Get().Reset();
    }
    void TearDown() override {
        // Hooks may hold lambdas that capture this fixture or locals of a test body that has
        // already returned. Replacing the whole struct drops them all, so a test can override any
        // hook without restoring it.
        CoreHooks::Get() = {};
        ServerTimeState::Get().Reset();
    }
    // The device clock and zone, and a server clock that reads `now` at this moment.
    void SetNow(std::int64_t now, int deviceZone, int utcOffset) {
        // The manual clock counts milliseconds while now is in seconds.
        engine.clock().SetManual(now * 1000);
        engine.clock().SetUtcOffsetSeconds(deviceZone);
        // Tools adds the whole seconds since start-up to this base, so the same whole seconds come
        // off here. With 2.7 s elapsed and now = 1000 the base is 998, and the server clock reads
        // 998 + 2 = 1000. Stepping the engine afterwards moves the reading on.
        ServerTimeState::Get().NTPServerTime =
            now - static_cast<std::int64_t>(engine.time().realtimeSinceStartup);
        ServerTimeState::Get().UTC_Offset = utcOffset;
    }
    // A missing file gives a marker rather than an empty string, so a test can tell "not written"
    // from "written empty". The want lambda in the device id test returns the same marker.
    std::string Read(const std::string& path) const {
        if (!fs::exists(path)) return "<missing>";
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and
    // Tools can read it at once. Existing content is replaced.
    void Put(const std::string& path, const std::string& text) const {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string AppFile() const { return root + "/data/device"; }
    std::string InternalFile() const { return root + "/internal/device"; }

    // Must stay declared before root: members are initialised in declaration order, and root is
    // built from this folder's path.
    test_support::TempDir dir{"tools"};
    const std::string root = dir.string();
};

// regex_match covers the whole string, so a longer text that contains 32 hex digits fails, and so
// do upper-case digits.
bool IsId(const std::string& id) {
    return std::regex_match(id, std::regex("[0-9a-f]{32}"));
}

// ---- Clock and calendar ----

TEST_F(ToolsTest, NowIsTheServerBasePlusWholeSecondsSinceStartUp) {
    // The extra 400 ms make the rounding visible: after 2.7 s the device clock stands at
    // 1'600'000'003'100 ms, which reads as second ...003, while the server clock gains only the 2
    // whole seconds since start-up.
    engine.clock().SetManual(1'600'000'000'400);
    ServerTimeState::Get().NTPServerTime = 1'700'000'000;
    for (int i = 0; i < 27; ++i)
        engine.Step(0.1f);  // 2.7 s
    EXPECT_EQ(Tools::GetNowTimeStamp(), 1'700'000'002);
    EXPECT_EQ(Tools::GetServerTime(), 1'700'000'002);
    // The argument counts hours: 2 gives 7200 s.
    EXPECT_EQ(Tools::GetAfterTime(2), 1'700'000'002 + 7200);
    EXPECT_EQ(Tools::GetLocalTimestamp(), 1'600'000'003);  // the device clock moved too

    // Without a base the device clock stands in.
    ServerTimeState::Get().NTPServerTime = 0;
    EXPECT_EQ(Tools::GetNowTimeStamp(), 1'600'000'003);
}

TEST_F(ToolsTest, ServerTimeIsKnownOnceAcceptedOrOnHardCoreChannels) {
    EXPECT_FALSE(Tools::IsGetServerTime());
    ServerTimeState::Get().IsGetServerTime = true;
    EXPECT_TRUE(Tools::IsGetServerTime());
}

// Each row gives one moment and the answers expected from it. The rows sit near midnight and the
// turn of the week, where the device zone, the server offset and UTC can disagree about the date.
TEST_F(ToolsTest, CalendarHelpersAtAFixedNow) {
    struct Row {
        const char* name;
        std::int64_t now;
        int deviceZone, utcOffset;
        int totalDayLocal, totalDayUtc;
        // The two next24 values are one second past the next midnight, the first by the server
        // offset and the second by the device zone. nextMonday is midnight exactly, by the server
        // offset.
        std::int64_t next24Offset, next24Device, nextMonday;
    };
    // Day number 19,737 since the epoch. The other expected days are written relative to it, so
    // day15 - 1 means 14 January.
    const std::int64_t day15 = UnixSeconds(2024, 1, 15, 0, 0, 0, 0) / 86'400;
    // Worked case for +05:30 Monday 00:10: that is 18:40 UTC on Sunday, and 23:40 on Sunday at +5,
    // so both day numbers are day15 - 1. The midnight at +5 is then 20 minutes ahead, and so is
    // next Monday, whereas the device-zone midnight is almost a full day away.
    const Row rows[] = {
        {"+8 Monday 10:00", UnixSeconds(2024, 1, 15, 10, 0, 0, kPlus8), kPlus8, kPlus8,
         static_cast<int>(day15), static_cast<int>(day15),
         UnixSeconds(2024, 1, 16, 0, 0, 1, kPlus8), UnixSeconds(2024, 1, 16, 0, 0, 1, kPlus8),
         UnixSeconds(2024, 1, 22, 0, 0, 0, kPlus8)},
        // Still Sunday in UTC: the device-zone midnight is tomorrow's, not one in the past.
        {"+8 Monday 03:00", UnixSeconds(2024, 1, 15, 3, 0, 0, kPlus8), kPlus8, kPlus8,
         static_cast<int>(day15), static_cast<int>(day15 - 1),
         UnixSeconds(2024, 1, 16, 0, 0, 1, kPlus8), UnixSeconds(2024, 1, 16, 0, 0, 1, kPlus8),
         UnixSeconds(2024, 1, 22, 0, 0, 0, kPlus8)},
        {"+8 Sunday 23:59:59", UnixSeconds(2024, 1, 21, 23, 59, 59, kPlus8), kPlus8, kPlus8,
         static_cast<int>(day15 + 6), static_cast<int>(day15 + 6),
         UnixSeconds(2024, 1, 22, 0, 0, 1, kPlus8), UnixSeconds(2024, 1, 22, 0, 0, 1, kPlus8),
         UnixSeconds(2024, 1, 22, 0, 0, 0, kPlus8)},
        // +05:30 keeps a whole-hour offset of +5: the day, its midnight and the week all
        // turn in that one zone.
        {"+05:30 Monday 00:10", UnixSeconds(2024, 1, 15, 0, 10, 0, kPlus530), kPlus530, 5 * 3600,
         static_cast<int>(day15 - 1), static_cast<int>(day15 - 1),
         UnixSeconds(2024, 1, 15, 0, 0, 1, 5 * 3600), UnixSeconds(2024, 1, 16, 0, 0, 1, kPlus530),
         UnixSeconds(2024, 1, 15, 0, 0, 0, 5 * 3600)},
        {"+05:30 Monday 12:00", UnixSeconds(2024, 1, 15, 12, 0, 0, kPlus530), kPlus530, 5 * 3600,
         static_cast<int>(day15), static_cast<int>(day15),
         UnixSeconds(2024, 1, 16, 0, 0, 1, 5 * 3600), UnixSeconds(2024, 1, 16, 0, 0, 1, kPlus530),
         UnixSeconds(2024, 1, 22, 0, 0, 0, 5 * 3600)},
        {"+05:30 Sunday 23:50", UnixSeconds(2024, 1, 14, 23, 50, 0, kPlus530), kPlus530, 5 * 3600,
         static_cast<int>(day15 - 1), static_cast<int>(day15 - 1),
         UnixSeconds(2024, 1, 15, 0, 0, 1, 5 * 3600), UnixSeconds(2024, 1, 15, 0, 0, 1, kPlus530),
         UnixSeconds(2024, 1, 15, 0, 0, 0, 5 * 3600)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetNow(r.now, r.deviceZone, r.utcOffset);
        EXPECT_EQ(Tools::GetTotalDay(true), r.totalDayLocal);
        EXPECT_EQ(Tools::GetTotalDay(false), r.totalDayUtc);
        // The day of a given timestamp is counted in UTC, so it matches GetTotalDay(false) and not
        // the local count.
        EXPECT_EQ(Tools::GetDayFormTimeStamp(r.now), r.totalDayUtc);
        EXPECT_EQ(Tools::GetNow24TimeStamp(true), r.next24Offset);
        EXPECT_EQ(Tools::GetNow24TimeStamp(false), r.next24Device);
        EXPECT_EQ(Tools::GetNow24OverTimeStamp(), r.next24Offset - r.now);
        EXPECT_GT(Tools::GetNow24OverTimeStamp(), 0);
        // The limit is a day plus one second because the target lies at 00:00:01: asked exactly at
        // midnight, the wait is 86'401 s. At 23:59:59 it is 2 s.
        EXPECT_LE(Tools::GetNow24OverTimeStamp(), 86'401);
        EXPECT_EQ(Tools::GetNextWeekMondayTime(), r.nextMonday);
        EXPECT_GT(Tools::GetNextWeekMondayTime(), r.now);
    }
}

TEST_F(ToolsTest, StringTimeAddsTheStoredOffset) {
    // The device zone and the server offset are both non-zero here, yet the first expected text is
    // plain UTC. That shows the text depends on neither, just on the stored "utcOffset" and the
    // argument.
    SetNow(UnixSeconds(2024, 1, 15, 0, 30, 5, 0), kPlus530, 5 * 3600);
    EXPECT_EQ(Tools::GetStringTime(0), "2024-01-15 00:30:05");  // no "utcOffset" stored
    Korvane::Core::SetStoredInt("utcOffset", 28'800);
    EXPECT_EQ(Tools::GetStringTime(0), "2024-01-15 08:30:05");
    // The argument is added on top of the stored offset: 28'800 - 3600 = 25'200 s, so 00:30:05
    // becomes 07:30:05.
    EXPECT_EQ(Tools::GetStringTime(-3600), "2024-01-15 07:30:05");
    EXPECT_EQ(Tools::GetStringTime(std::string("yyyyMMddHHmmss")), "20240115083005");
}

TEST_F(ToolsTest, DateTimeAndTimeStampUseTheDeviceZone) {
    // The current time plays no part in these conversions, so it is set to 0; the call is made for
    // the device zone.
    SetNow(0, kPlus8, kPlus8);
    const std::int64_t t = UnixSeconds(2024, 1, 15, 10, 0, 0, kPlus8);
    EXPECT_EQ(Tools::GetDateTime(t, true).ToString("yyyy-MM-dd HH:mm"), "2024-01-15 10:00");
    EXPECT_EQ(Tools::GetDateTime(t, false).ToString("yyyy-MM-dd HH:mm"), "2024-01-15 02:00");
    // GetTimeStamp reads the date as device-zone time, so it undoes GetDateTime with true. The UTC
    // form, made with false, would come back 8 hours early.
    EXPECT_EQ(Tools::GetTimeStamp(Tools::GetDateTime(t, true)), t);
    EXPECT_EQ(Tools::GetTimeStamp(*Korvane::Core::DateTime::FromParts(2024, 1, 15, 10)), t);
}

// ---- Install day ----

TEST_F(ToolsTest, InstallDayFirstRunLaterDaysAndAClockGoneBack) {
    const std::int64_t start = UnixSeconds(2024, 1, 15, 10, 0, 0, kPlus8);
    SetNow(start, kPlus8, kPlus8);
    const int today = Tools::GetTotalDay(true);

    // The first call has nothing stored, so it saves today's day number and the current time, and
    // counts zero days. The calls below measure against that saved day.
    EXPECT_EQ(Tools::InstallDay(), 0);
    EXPECT_EQ(Korvane::Core::StoredInt("korvaInstallDay"), today);
    EXPECT_EQ(Tools::InstallTime(), start);

    SetNow(start + 3 * 86'400, kPlus8, kPlus8);
    EXPECT_EQ(Tools::InstallDay(), 3);
    EXPECT_EQ(Tools::InstallTime(), start);  // the record keeps its first value

    // The clock goes back: a negative count, kept as it is.
    SetNow(start - 2 * 86'400, kPlus8, kPlus8);
    EXPECT_EQ(Tools::InstallDay(), -2);
}

// The install day lives in two places, a stored day number and a recorded time. Here both are
// plain local variables behind hooks, so either can be wiped alone to see how InstallDay restores
// it from what is left.
TEST_F(ToolsTest, InstallDayRepairsTheRecordOrTheSetting) {
    std::map<std::string, int> ints;
    int recordTime = 0;
    CoreHooks::Get().getStoredInt = [&](std::string_view key, int def) {
        auto it = ints.find(std::string(key));
        return it == ints.end() ? def : it->second;
    };
    CoreHooks::Get().setStoredInt = [&](std::string_view key, int v) {
        ints[std::string(key)] = v;
    };
    CoreHooks::Get().installTime = [&] { return recordTime; };
    CoreHooks::Get().setInstallTime = [&](int t) {
        // Accepts a time once and ignores later ones while a record exists, which is why the test
        // clears or sets recordTime directly.
        if (t > 0 && recordTime == 0) recordTime = t;
    };

    // The record lost its time: today's date at device midnight, shifted by the offset.
    SetNow(UnixSeconds(2024, 1, 15, 10, 0, 0, kPlus530), kPlus530, 5 * 3600);
    const int today = Tools::GetTotalDay(true);
    // The setting survives and decides the count: today - (today - 4) = 4. The missing time is
    // filled in from today, not from the day four days back.
    ints["korvaInstallDay"] = today - 4;
    EXPECT_EQ(Tools::InstallDay(), 4);
    EXPECT_EQ(recordTime, UnixSeconds(2024, 1, 15, 0, 0, 0, kPlus530) + 5 * 3600);

    // The setting was lost: the install date in the device zone (still the 14th in UTC).
    ints.clear();
    // 02:00 at +05:30 on the 15th is 20:30 UTC on the 14th. Counting that in UTC would store the
    // 14th and make InstallDay return 1, so the expected 0 pins the device zone.
    recordTime = static_cast<int>(UnixSeconds(2024, 1, 15, 2, 0, 0, kPlus530));
    EXPECT_EQ(Tools::InstallDay(), 0);
    EXPECT_EQ(ints["korvaInstallDay"], UnixSeconds(2024, 1, 15, 0, 0, 0, 0) / 86'400);
}

// ---- Device id ----

TEST_F(ToolsTest, DeviceIdAcrossTheThreeStores) {
    // "" missing, "A" the stored id, "B" another id, "*" the new id.
    struct Row {
        const char* setting;
        const char* app;
        const char* internal;
        const char* wantSetting;
        const char* wantApp;
        const char* wantInternal;
    };
    // The 18 rows pair a missing or present setting with the three states of each file. Without a
    // setting the id is made anew and written to all three. With one, a matching app file settles
    // it and the internal file is left alone, even if it differs. With no app file, a matching
    // internal file keeps the id, a differing one renews it, and if both are missing the id is
    // written back to both.
    const Row rows[] = {
        {"", "", "", "*", "*", "*"},    {"", "", "A", "*", "*", "*"},
        {"", "", "B", "*", "*", "*"},   {"", "A", "", "*", "*", "*"},
        {"", "A", "A", "*", "*", "*"},  {"", "A", "B", "*", "*", "*"},
        {"", "B", "", "*", "*", "*"},   {"", "B", "A", "*", "*", "*"},
        {"", "B", "B", "*", "*", "*"},  {"A", "", "", "A", "A", "A"},
        {"A", "", "A", "A", "", "A"},   {"A", "", "B", "*", "*", "*"},
        {"A", "A", "", "A", "A", ""},   {"A", "A", "A", "A", "A", "A"},
        {"A", "A", "B", "A", "A", "B"}, {"A", "B", "", "*", "*", "*"},
        {"A", "B", "A", "*", "*", "*"}, {"A", "B", "B", "*", "*", "*"},
    };
    const std::map<std::string, std::string> ids = {{"A", "0123456789abcdef0123456789abcdef"},
                                                    {"B", "fedcba9876543210fedcba9876543210"}};
    auto text = [&](const char* token) { return *token ? ids.at(token) : std::string(); };
    std::set<std::string> made;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.setting) + "/" + r.app + "/" + r.internal);
        Korvane::Core::SetStoredString("korvane_device", text(r.setting));
        // Removing a file that is not there is no error, so the rows need no cleanup after them
        // and each starts from exactly its own state.
        fs::remove(AppFile());
        fs::remove(InternalFile());
        if (*r.app) Put(AppFile(), text(r.app));
        if (*r.internal) Put(InternalFile(), text(r.internal));

        const std::string id = Tools::GetDeviceID();
        // The setting column alone tells whether a new id is due: the rows that expect "*" there
        // expect it in all three columns.
        const bool renewed = *r.wantSetting == '*';
        EXPECT_TRUE(IsId(id)) << id;
        if (renewed) {
            // The set lives across all rows, so a renewed id must differ from every one made
            // earlier, not just from the stored id.
            EXPECT_TRUE(made.insert(id).second) << "an id came twice";
            EXPECT_NE(id, ids.at("A"));
        } else {
            EXPECT_EQ(id, ids.at(r.wantSetting));
        }
        // Turns a token into the expected content. "*" can only be resolved after the call, since
        // the new id is not known before it.
        auto want = [&](const char* token) {
            return *token == '*' ? id : *token ? ids.at(token) : std::string("<missing>");
        };
        EXPECT_EQ(Korvane::Core::StoredString("korvane_device"), want(r.wantSetting));
        EXPECT_EQ(Read(AppFile()), want(r.wantApp));
        EXPECT_EQ(Read(InternalFile()), want(r.wantInternal));
        // Asked again, the id holds and nothing is rewritten.
        EXPECT_EQ(Tools::GetDeviceID(), id);
    }
}

TEST_F(ToolsTest, DeviceIdWithoutAnInternalFolderWritesNothingAtTheRoot) {
    // With an empty folder, joining the path would give "/device" at the root of the file system.
    // A machine may already have such a file, and then the check below is skipped, as it would
    // prove nothing.
    const bool rootFileBefore = fs::exists("/device");
    CoreHooks::Get().java.GetInternalPath = [] { return std::string(); };
    const std::string id = Tools::GetDeviceID();
    EXPECT_TRUE(IsId(id));
    EXPECT_EQ(Read(AppFile()), id);
    EXPECT_EQ(Korvane::Core::StoredString("korvane_device"), id);
    if (!rootFileBefore) {
        EXPECT_FALSE(fs::exists("/device"));
    }

    // The app copy alone is enough to keep the id.
    EXPECT_EQ(Tools::GetDeviceID(), id);
    // Drops the whole bridge, so there is no internal path hook at all. The setting and the app
    // file still agree, and the id must hold.
    CoreHooks::Get().java = {};
    EXPECT_EQ(Tools::GetDeviceID(), id);
}

TEST_F(ToolsTest, TwoIdsMadeInOneTickDiffer) {
    // The manual clock stands still between the calls, so the ids cannot differ because of time
    // alone.
    engine.clock().SetManual(1'700'000'000'000);
    const std::string first = Tools::GetDeviceID();
    // Clearing the setting is what forces a new id: the files left by the first call do not bring
    // the old one back.
    Korvane::Core::SetStoredString("korvane_device", "");
    const std::string second = Tools::GetDeviceID();
    EXPECT_NE(first, second);
    EXPECT_NE(Tools::RandomString(24, true), Tools::RandomString(24, true));
}

// ---- Hashing and text ----

TEST_F(ToolsTest, HashesAndEncodingsKnownAnswers) {
    EXPECT_EQ(Tools::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Tools::md5("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
    // The warning must be absent before the empty text is hashed; otherwise the check after it
    // could pass on a message from an earlier call.
    EXPECT_FALSE(log.Contains("需要 MD5 的字符串为空"));
    // Empty text gives an empty string and a warning, not the MD5 digest of zero bytes.
    EXPECT_EQ(Tools::md5(""), "");
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "需要 MD5 的字符串为空"));

    Put(root + "/abc.bin", "abc");
    EXPECT_EQ(Tools::md5file(root + "/abc.bin"), "900150983cd24fb0d6963f7d28e17f72");
    try {
        Tools::md5file(root + "/none.bin");
        ADD_FAILURE() << "no error for a missing file";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 tests for a prefix: only the start of the message is fixed, the
        // rest can vary with the system.
        EXPECT_EQ(std::string(e.what()).rfind("md5file() fail, error:", 0), 0u) << e.what();
    }

    EXPECT_EQ(Tools::Base64Encode("中文"), "5Lit5paH");
    EXPECT_EQ(Tools::Base64Decode("5Lit5paH"), "中文");
    // Seven characters, not a multiple of four: malformed Base64 gives an empty string, not a
    // partly decoded one.
    EXPECT_EQ(Tools::Base64Decode("5Lit5pa"), "");

    // Cross-checked once with: openssl enc -aes-128-ecb -K <hex of the key> -base64
    using Mode = Tools::CipherMode;
    // The key text has 16 bytes, as AES-128 needs. The five bytes of "hello" are padded to one
    // 16-byte block, which makes 24 Base64 characters.
    EXPECT_EQ(Tools::AesEncrypt("hello", "1234567890123456", Mode::ECB),
              "67fHA+Z12z2jlwOLTBeCPA==");
    EXPECT_EQ(Tools::AesDecrypt("67fHA+Z12z2jlwOLTBeCPA==", "1234567890123456", Mode::ECB),
              "hello");
    // Refusals come back as a result that tests false, not as an exception: empty text, an empty
    // key, a 5-byte key, CBC mode, empty ciphertext, and a key that does not fit the ciphertext.
    EXPECT_FALSE(Tools::AesEncrypt("", "1234567890123456", Mode::ECB));
    EXPECT_FALSE(Tools::AesEncrypt("hello", "", Mode::ECB));
    EXPECT_FALSE(Tools::AesEncrypt("hello", "short", Mode::ECB));
    EXPECT_FALSE(Tools::AesEncrypt("hello", "1234567890123456", Mode::CBC));
    EXPECT_FALSE(Tools::AesDecrypt("", "1234567890123456", Mode::ECB));
    EXPECT_FALSE(Tools::AesDecrypt("67fHA+Z12z2jlwOLTBeCPA==", "6543210987654321", Mode::ECB));
}

TEST_F(ToolsTest, RandomStringsAndNumbers) {
    EXPECT_TRUE(std::regex_match(Tools::RandomString(24, true), std::regex("[a-z]{24}")));
    EXPECT_TRUE(std::regex_match(Tools::RandomString(10, false), std::regex("[A-Z]{10}")));
    // Zero and negative lengths both give an empty string.
    EXPECT_EQ(Tools::RandomString(0, true), "");
    EXPECT_EQ(Tools::RandomString(-3, true), "");
    std::set<char> seen;
    for (int i = 0; i < 200; ++i)
        for (char c : Tools::RandomString(24, true))
            seen.insert(c);
    // 200 strings of 24 letters are 4800 draws, so the chance that an evenly drawn letter stays
    // unseen is negligible.
    EXPECT_EQ(seen.size(), 26u);  // both ends of the alphabet come up

    struct Row {
        const char* text;
        int value;
    };
    // The whole text must be an integer, with a sign and surrounding spaces allowed. Trailing
    // letters, a fraction and a value beyond int all give 0 rather than a partial or wrapped
    // number, so 0 can also mean "not readable".
    const Row rows[] = {{"42", 42}, {" -7 ", -7}, {"+3", 3},          {"x", 0},
                        {"1.5", 0}, {"", 0},      {"99999999999", 0}, {"12abc", 0}};
    for (const Row& r : rows)
        EXPECT_EQ(Tools::Str2Int(r.text), r.value) << r.text;
}

TEST_F(ToolsTest, ShufflesKeepTheElementsAndReachEveryOrderEvenly) {
    const std::vector<int> source = {1, 2, 3};
    std::map<std::vector<int>, int> sortCounts, listCounts;
    constexpr int kTrials = 6000;
    for (int i = 0; i < kTrials; ++i) {
        ++sortCounts[Tools::RandomSort(source)];
        ++listCounts[Tools::RandomSortList(source)];
    }
    for (auto* counts : {&sortCounts, &listCounts}) {
        // Three different elements have 3! = 6 orders, and each must turn up.
        EXPECT_EQ(counts->size(), 6u);
        for (const auto& [order, count] : *counts) {
            EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), source.begin()));
            // An even shuffle gives about 1000 of each order with a standard deviation near 29, so
            // a margin of 200 is about seven deviations. The test is random but should practically
            // never fail by chance; fewer trials or a tighter margin would change that.
            EXPECT_GT(count, kTrials / 6 - 200);
            EXPECT_LT(count, kTrials / 6 + 200);
        }
    }
    EXPECT_EQ(source, (std::vector<int>{1, 2, 3}));  // the source stays as it was
    // The element type is spelled out because nullptr gives nothing to deduce it from. A null list
    // counts as an empty one.
    EXPECT_TRUE(Tools::RandomSortList<int>(nullptr).empty());
    EXPECT_TRUE(Tools::RandomSort(std::vector<int>{}).empty());
}

TEST_F(ToolsTest, ColoursFromTextsAndNumbers) {
    struct Row {
        const char* text;
        engine::Color color;
    };
    // Hex text needs the "#" and six or eight digits; the last pair is alpha, which is 1 when left
    // out. Names match in any case shown here, "red" or "White". Text that cannot be read gives
    // all zeros, which is fully transparent rather than opaque black.
    const Row rows[] = {
        {"#FF000080", {1, 0, 0, 128 / 255.f}},
        {"#00ff00", {0, 1, 0, 1}},
        {"red", {1, 0, 0, 1}},
        {"White", {1, 1, 1, 1}},
        {"#12345", {0, 0, 0, 0}},
        {"#GG0000", {0, 0, 0, 0}},
        {"FF0000", {0, 0, 0, 0}},
        {"nope", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Tools::GetColorHex(r.text), r.color) << r.text;
    // Channels are divided by 255: 51 / 255 = 0.2.
    EXPECT_EQ(Tools::GetColor255(255, 0, 51, 255), (engine::Color{1, 0, 0.2f, 1}));
    EXPECT_EQ(Korvane::SDK::Tools::GetColor(0, 255, 0, 0), (engine::Color{0, 1, 0, 0}));
    // Float channels pass through without clamping, so 2 and -1 stay as they are.
    EXPECT_EQ(Tools::GetColorFloat(2, -1, 0.5f, 0), (engine::Color{2, -1, 0.5f, 0}));
}

TEST_F(ToolsTest, DurationTexts) {
    struct Row {
        int value;
        bool flag;
        const char* formatTime;
        const char* formatTime1;
    };
    // In FormatTime the flag pads each part to two digits, and leading parts that are zero are
    // left out: 65 gives "01:05" or "1:5". Hours do not roll over into days: 90'061 = 25 * 3600 +
    // 61 gives "25:01:01".
    const Row rows[] = {
        {0, true, "00", "00:00:00"},
        {0, false, "0", "00:00"},
        {5, true, "05", "00:00:05"},
        {5, false, "5", "00:05"},
        {59, false, "59", "00:59"},
        {60, true, "01:00", "00:01:00"},
        {65, true, "01:05", "00:01:05"},
        {65, false, "1:5", "01:05"},
        {3600, true, "01:00:00", "1:00:00"},
        {3605, false, "1:0:5", "1:05"},
        {3725, true, "01:02:05", "1:02:05"},
        {3725, false, "1:2:5", "1:02:05"},
        {90'061, true, "25:01:01", "25:01:01"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Tools::FormatTime(r.value, r.flag), r.formatTime) << r.value << r.flag;
        EXPECT_EQ(Tools::FormatTime1(r.value, r.flag), r.formatTime1) << r.value << r.flag;
    }
}

TEST_F(ToolsTest, ChineseSystemLanguages) {
    const std::pair<engine::SystemLanguage, bool> rows[] = {
        {engine::SystemLanguage::Chinese, true},
        {engine::SystemLanguage::ChineseSimplified, true},
        {engine::SystemLanguage::ChineseTraditional, true},
        {engine::SystemLanguage::English, false},
        {engine::SystemLanguage::Japanese, false},
    };
    for (auto [language, chinese] : rows) {
        engine::Application::set_systemLanguage(language);
        EXPECT_EQ(Tools::IsChinese(), chinese) << engine::SystemLanguageName(language);
    }
}

// ---- App information and the Java bridge ----

TEST_F(ToolsTest, PlatformNames) {
    using engine::RuntimePlatform;
    const std::pair<RuntimePlatform, const char*> rows[] = {
        {RuntimePlatform::Android, "Android"},
        {RuntimePlatform::IPhonePlayer, "IOS"},
        {RuntimePlatform::WindowsPlayer, "Windows"},
        {RuntimePlatform::WebGL, "WebGL"},
        {RuntimePlatform::Editor, ""},
        {RuntimePlatform::LinuxPlayer, ""},
    };
    for (auto [platform, name] : rows) {
        engine::Application::set_platform(platform);
        EXPECT_EQ(Tools::GetPlatformName(), name);
    }
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Editor 不在打包范围内"));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "LinuxPlayer 不在打包范围内"));
}

TEST_F(ToolsTest, VersionsAndPermissionsAreAskedOncePerRun) {
    EXPECT_EQ(Tools::GetAppVersion(), engine::Application::version());
    EXPECT_EQ(Tools::GetAppVersionCode(), std::to_string(engine::Application::versionCode()));
    // The version is changed after the first question, so an answer that still differs from
    // "9.9.9" must come from the cache.
    engine::Application::set_version("9.9.9");
    EXPECT_NE(Tools::GetAppVersion(), "9.9.9");  // cached

    int asks = 0;
    // The counter shows that the second answer did not reach the bridge; equal texts alone would
    // not prove it.
    CoreHooks::Get().java.GetPermisions = [&] {
        ++asks;
        return std::string("camera");
    };
    EXPECT_EQ(Tools::GetPermisions(), "camera");
    EXPECT_EQ(Tools::GetPermisions(), "camera");
    EXPECT_EQ(asks, 1);
}

TEST_F(ToolsTest, ConfigVersionStamp) {
    SetNow(0, kPlus8, kPlus8);
    std::string shipped;
    CoreHooks::Get().loadTextResource = [&](std::string_view path) -> std::optional<std::string> {
        // An empty shipped text stands for a resource that does not exist, and so does a request
        // for another path.
        if (path != "cfg_data/configfiles" || shipped.empty()) return std::nullopt;
        return shipped;
    };
    // The "_time" field is in milliseconds, so the seconds are multiplied by 1000.
    const std::int64_t early = UnixSeconds(2024, 3, 7, 9, 5, 0, kPlus8) * 1000;
    const std::int64_t late = UnixSeconds(2024, 12, 25, 18, 30, 0, kPlus8) * 1000;
    const std::string downloadedPath = root + "/data/config/configfiles.json";
    struct Row {
        std::string shipped, downloaded, stamp;
    };
    // The stamp is a letter, the month and day, then the hour and minute: L when the shipped
    // config is used, R when a newer downloaded one is. An older or unreadable download falls back
    // to the shipped one. Without a shipped time the stamp is empty, even if the download has a
    // valid time.
    const Row rows[] = {
        {"", "", ""},
        {"{\"_time\":" + std::to_string(early) + "}", "", "L.0307.0905"},
        {"{\"_time\":" + std::to_string(early) + "}", "{\"_time\":" + std::to_string(late) + "}",
         "R.1225.1830"},
        {"{\"_time\":" + std::to_string(late) + "}", "{\"_time\":" + std::to_string(early) + "}",
         "L.1225.1830"},
        {"{\"_time\":" + std::to_string(late) + "}", "not json", "L.1225.1830"},
        {"{\"other\":1}", "{\"_time\":" + std::to_string(late) + "}", ""},
        {"[1]", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shipped + " | " + r.downloaded);
        shipped = r.shipped;
        // Clears the previous row's download. The last row has none, so the cache checks after the
        // loop depend on the shipped text alone.
        fs::remove_all(root + "/data/config");
        if (!r.downloaded.empty()) {
            fs::create_directories(root + "/data/config");
            Put(downloadedPath, r.downloaded);
        }
        EXPECT_EQ(Tools::GetConfigVersion(true), r.stamp);
    }
    // Cached until asked with update.
    shipped.clear();
    EXPECT_EQ(Tools::GetConfigVersion(false), "");
    shipped = "{\"_time\":" + std::to_string(early) + "}";
    // An empty stamp is not held as a cached answer: once a shipped time appears, asking without
    // update finds it. A stamp that is not empty does stay, even after its source is gone, until
    // asked with update.
    EXPECT_EQ(Tools::GetConfigVersion(false), "L.0307.0905");
    shipped.clear();
    EXPECT_EQ(Tools::GetConfigVersion(false), "L.0307.0905");
    EXPECT_EQ(Tools::GetConfigVersion(true), "");
}

TEST_F(ToolsTest, NativeAlertRoutesTheAnswerToItsButton) {
    // Holds the callback that ShowNativeAlert registers, so the test can play the part of the
    // native side and send answers back.
    std::function<void(const std::string&)> handler;
    std::vector<std::string> shown;
    CoreHooks::Get().setOnAlertCallBack = [&](std::function<void(const std::string&)> h) {
        handler = std::move(h);
    };
    CoreHooks::Get().java.ShowAlert = [&](const std::string& t, const std::string& m,
                                          const std::string& one, const std::string& two) {
        shown = {t, m, one, two};
    };
    int ones = 0, twos = 0;
    Tools::ShowNativeAlert(
        "T", "M", "Yes", "No", [&] { ++ones; }, [&] { ++twos; });
    EXPECT_EQ(shown, (std::vector<std::string>{"T", "M", "Yes", "No"}));
    // A fatal check, because calling an empty std::function would throw.
    ASSERT_TRUE(handler);
    handler("1");
    // The handler stays usable after an answer: "2" sent twice runs the second action twice. An
    // unknown answer such as "3" runs neither.
    handler("2");
    handler("2");
    handler("3");
    EXPECT_EQ(ones, 1);
    EXPECT_EQ(twos, 2);

    Tools::ShowNativeAlert(
        "T", "M", "Yes", "", [&] { ++ones; }, nullptr);
    // The second alert registered a new handler with a null second action, so "2" must be ignored
    // rather than call through null.
    handler("2");  // no second button: nothing
    handler("1");
    EXPECT_EQ(ones, 2);
}

TEST_F(ToolsTest, BridgeForwardsAndTheirAnswersWithoutABridge) {
    // With no Java hooks set, each question has a fixed answer: notifications count as open, free
    // space is 100, and the rest are false, 0 or empty.
    EXPECT_TRUE(Tools::IsNotificationOpen());
    EXPECT_EQ(Tools::GetDiskFreeSpace(), 100);
    EXPECT_FALSE(Tools::isAppInstalled("com.x.y"));
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "未安装com.x.y"));
    EXPECT_EQ(Tools::GetAppStartTime(), 0);
    EXPECT_EQ(Tools::GetIdfa(), "");
    EXPECT_FALSE(Tools::IsDev());
    Tools::RequestPermissions("p");  // nothing there: nothing happens
    Tools::ExitGame();

    std::vector<std::string> calls;
    auto& java = CoreHooks::Get().java;
    java.RequestPermissions = [&](const std::string& p) { calls.push_back("perm:" + p); };
    java.CopyTextToClipboard = [&](const std::string& s) { calls.push_back("copy:" + s); };
    java.isAppInstalled = [&](const std::string& p) { return p == "com.a"; };
    // An empty permission is dropped before it reaches the bridge, which is why the list below
    // starts with "perm:camera".
    Tools::RequestPermissions("");
    Tools::RequestPermissions("camera");
    Tools::CopyToClipboard("hi");
    EXPECT_EQ(calls, (std::vector<std::string>{"perm:camera", "copy:hi"}));
    EXPECT_TRUE(Tools::isAppInstalled("com.a"));
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "安装了com.a"));

    struct Row {
        const char* text;
        int value;
    };
    // Unlike Str2Int, a fraction is accepted here and cut off, so "12.7" gives 12. The hook
    // changes for each row and the answer follows it, so the value is not cached between calls.
    for (const Row& r : std::initializer_list<Row>{
             {"2048", 2048}, {"12.7", 12}, {"1.2.3", 0}, {"", 0}, {"abc", 0}}) {
        java.GetFreeSpace = [&] { return std::string(r.text); };
        EXPECT_EQ(Tools::GetDiskFreeSpace(), r.value) << r.text;
    }
}

TEST_F(ToolsTest, AnalyticsIdHash) {
    CoreHooks::Get().analyticsDeviceId = [] { return std::string("abc"); };
    EXPECT_EQ(Tools::GetTkID(), "900150983cd24fb0d6963f7d28e17f72");
    CoreHooks::Get().analyticsDeviceId = nullptr;
    engine::Application::set_deviceUniqueIdentifier("abc");
    // Without the analytics hook the engine's device identifier is hashed twice: the MD5 of "abc"
    // as hex text, then the MD5 of that text. An analytics id is hashed once.
    EXPECT_EQ(Tools::GetTkID(), Tools::md5("900150983cd24fb0d6963f7d28e17f72"));
}

}  // namespace
}  // namespace K_SDK
