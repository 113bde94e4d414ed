/*
 * Feeds install-referrer answers into a running game through a simulated Java side and checks what
 * comes out: events on the event centre, analytics events, sink calls and log lines. Encrypted and
 * MetaAnswer build the sealed, nested text a Meta answer has, and Referrers subscribes before each
 * boot and gathers the published maps in meta and gp. A test sets keys and services first, then
 * boots, sends an answer or lets the simulated helper send one, and steps frames before it looks.
 * Game time moves with those frames, about 0.1 s each, so the step counts decide which delayed
 * work has run.
 */
#include <gtest/gtest.h>

#include <any>

#include "analytics/AnalyticsGA.h"
#include "analytics/InstallReferrer.h"
#include "core/EventCenter.h"
#include "core/Loom.h"
#include "core/json_util.h"
#include "platform/crypto/crypto.h"
#include "tests/analytics/analytics_fixture.h"

namespace analytics_test {
namespace {

using Korvane::Core::EventCenter;
using Korvane::Core::EventCenterName;
using Map = std::map<std::string, std::string>;

// Sixty-four hex digits make a 32-byte key, the AES-256 size, and the 24 digits of the nonce below
// make 12 bytes, the usual GCM length.
constexpr const char* kKeyHex = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
constexpr const char* kNonceHex = "a1a2a3a4a5a6a7a8a9aaabac";

// The hex of plain text encrypted under the test key and nonce, tag at the end.
std::string Encrypted(const std::string& plain, const char* keyHex = kKeyHex) {
    // The results are dereferenced unchecked, so keyHex has to be valid hex of a length the cipher
    // accepts; a bad literal breaks the test itself and not the code under test.
    auto key = crypto::HexDecode(keyHex);
    auto nonce = crypto::HexDecode(kNonceHex);
    auto sealed = crypto::AesGcmEncrypt(*key, *nonce, crypto::AsBytes(plain));
    return crypto::HexEncode(*sealed);
}

// The inner object is dumped to text and stored as a string, so the receiver has to parse twice:
// first the outer map, then the text under utm_content, where source holds data and nonce.
std::string MetaAnswer(const std::string& dataHex, const std::string& nonceHex = kNonceHex) {
    Korvane::Core::Json source = {{"source", {{"data", dataHex}, {"nonce", nonceHex}}}};
    return Korvane::Core::Json{{"utm_source", "x"}, {"utm_content", source.dump()}}.dump();
}

// Records calls in the order they come and answers nothing. The lists are vectors of pairs, not
// maps, so a name sent twice would show as two entries.
class FakeFirebase : public K_SDK::AnalyticsSink {
  public:
    void SetUserProperty(const std::string& name, const std::string& value) override {
        properties.emplace_back(name, value);
    }
    void LogEvent(const std::string& actionId, const Map& parameters) override {
        events.emplace_back(actionId, parameters);
    }
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<std::pair<std::string, Map>> events;
};

// The Google Play game, analytics ready, with the referrer events recorded.
class Referrers : public AnalyticsRun {
  protected:
    Referrers() {
        // Subscribing waits for the boot hook, so the handlers are in place before the game can
        // publish. Removing the owner first leaves one handler per event when the hook runs again
        // on a restart; otherwise a map would be recorded twice.
        beforeBoot = [this] {
            EventCenter::RemoveEvent(&owner);
            EventCenter::AddEvent(
                &owner, EventCenterName::InstallReferrer,
                [this](const std::any& a) { meta.push_back(std::any_cast<Map>(a)); });
            EventCenter::AddEvent(
                &owner, EventCenterName::InstallReferrer_gp,
                [this](const std::any& a) { gp.push_back(std::any_cast<Map>(a)); });
        };
    }
    // The handlers capture this fixture, so they have to be gone before meta and gp are destroyed.
    ~Referrers() override { EventCenter::RemoveEvent(&owner); }
    // Two frames are enough to settle the boot and still well short of the delay after which the
    // simulated helpers are asked.
    void Start() {
        Boot(ChannelID::GooglePlay);
        Steps(2);
    }
    // The Meta helper's answer, as it comes from Java.
    void MetaSays(const std::string& text) {
        FromJava("OnMetaInstallReferrer", text);
        Steps(3);
    }
    // Filters by event id, so events of other kinds do not disturb a test that counts its own.
    std::vector<java::SimTalkingDataClass::Event> Analytics(const std::string& id) const {
        std::vector<java::SimTalkingDataClass::Event> out;
        for (const auto& e : TalkingData()->events())
            if (e.eventId == id) out.push_back(e);
        return out;
    }

    // Only the address is used, as the identity under which the handlers are added and removed.
    int owner = 0;
    std::vector<Map> meta, gp;
};

// One row of the Meta table. An error without a value means the map must not hold
// InstallReferrerError at all. The fields are checked one by one, so further entries in the map
// are allowed, and a null analytics means no MetaInstallReferrer event may be reported.
struct MetaCase {
    const char* name;
    std::string answer;
    std::string key;  // the build's decryption key
    bool published;   // the InstallReferrer event
    std::optional<std::string> error;
    Map fields;             // decrypted fields expected in the map
    const char* analytics;  // the analytics parameter reported, if any
};

TEST_F(Referrers, MetaAnswersArePublishedWithTheirErrorOrFields) {
    // The number 7 is there to show that decrypted values which are not text arrive as text: the
    // valid row expects "7".
    const std::string valid = MetaAnswer(Encrypted(R"({"ad_id":"1","campaign_name":"c","n":7})"));
    // Well-formed hex and JSON sealed under another key, so the only thing that can fail is the
    // GCM tag check.
    const std::string otherKey = MetaAnswer(Encrypted(
        R"({"ad_id":"1"})", "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"));
    // A failed answer is still published, with the reason under InstallReferrerError; text that is
    // not JSON becomes the reason itself, as with "abc". The exception is {"a":1}: the outer map
    // takes text values only, so nothing is published, while numbers inside the decrypted part are
    // converted.
    const std::vector<MetaCase> cases = {
        {"empty", "", kKeyHex, true, "referrer is null", {}, nullptr},
        {"not JSON", "abc", kKeyHex, true, "abc", {}, nullptr},
        {"not a text map", R"({"a":1})", kKeyHex, false, {}, {}, nullptr},
        {"no utm_content", "{}", kKeyHex, true, "utm_content is null", {}, "not_utm_content"},
        {"utm_content not JSON",
         R"({"utm_content":"zz"})",
         kKeyHex,
         true,
         "cipher or nonce is null",
         {},
         nullptr},
        {"source without nonce",
         R"({"utm_content":"{\"source\":{\"data\":\"00\"}}"})",
         kKeyHex,
         true,
         "cipher or nonce is null",
         {},
         nullptr},
        {"no key", valid, "", true, "未配置 FB_Install_Referrer_Decryption_Key", {}, nullptr},
        {"wrong tag", otherKey, kKeyHex, true, "Decrypt Error 2", {}, "DecryptError"},
        {"valid",
         valid,
         kKeyHex,
         true,
         {},
         {{"ad_id", "1"}, {"campaign_name", "c"}, {"n", "7"}},
         nullptr},
        {"odd hex",
         MetaAnswer("abc"),
         kKeyHex,
         true,
         "Hex string must have an even length.  string length:3",
         {},
         nullptr},
        {"not hex",
         MetaAnswer("zz"),
         kKeyHex,
         true,
         "Hex string holds a character that is no hex digit",
         {},
         nullptr},
    };
    for (const MetaCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The key is set and meta emptied before the restart, not after it, so the row runs under
        // its own key and a map published during the boot would spoil the count.
        K_SDK::AnalyticsSettings::Get().fbInstallReferrerKey = c.key;
        meta.clear();
        Restart(ChannelID::GooglePlay);
        // Work queued for the same frame still runs after a hostile answer.
        bool laterWorkRan = false;
        FromJava("OnMetaInstallReferrer", c.answer);
        FromJava("OnGooglePlayInstallReferrer", "{}");
        Steps(3);
        // The one map comes from the "{}" sent above, since these few frames end before the
        // simulated helper is asked.
        EXPECT_EQ(gp.size(), 1u);
        gp.clear();
        // The lambda writes to a local of this iteration, so the frame that runs it has to come
        // before the iteration ends.
        Korvane::Core::Loom::QueueOnMainThread([&](const std::any&) { laterWorkRan = true; });
        Steps(1);
        EXPECT_TRUE(laterWorkRan);
        ASSERT_EQ(meta.size(), c.published ? 1u : 0u);
        // A row that publishes nothing stops here, so its error, fields and analytics columns are
        // not compared.
        if (!c.published) continue;
        const Map& map = meta[0];
        auto error = map.find("InstallReferrerError");
        if (c.error) {
            ASSERT_NE(error, map.end());
            EXPECT_EQ(error->second, *c.error);
        } else {
            EXPECT_EQ(error, map.end());
        }
        for (const auto& [name, value] : c.fields) {
            ASSERT_TRUE(map.count(name)) << name;
            EXPECT_EQ(map.at(name), value);
        }
        const auto reported = Analytics("MetaInstallReferrer");
        if (c.analytics) {
            ASSERT_EQ(reported.size(), 1u);
            // Whole maps are compared, so a second parameter beside the expected one would fail
            // too.
            EXPECT_EQ(reported[0].parameters, (Map{{c.analytics, "String:1"}}));
        } else {
            EXPECT_TRUE(reported.empty());
        }
        EXPECT_FALSE(log.Contains(kKeyHex));  // the key is never written to the log
    }
}

TEST_F(Referrers, ASecondMetaAnswerStartsFromAnEmptyMap) {
    K_SDK::AnalyticsSettings::Get().fbInstallReferrerKey = kKeyHex;
    Start();
    MetaSays("{}");
    MetaSays(MetaAnswer(Encrypted(R"({"ad_id":"9"})")));
    ASSERT_EQ(meta.size(), 2u);
    // The first answer, "{}", left a map with InstallReferrerError; comparing the whole second map
    // shows that nothing of it was carried over.
    EXPECT_EQ(meta[1], (Map{{"ad_id", "9"}}));
}

TEST_F(Referrers, GooglePlayAnswersBecomeTextMaps) {
    // The answers below take 12 frames on top of the two here, which passes the helper's delay of
    // about 1 s, so its own answer has to be switched off before the loop.
    Start();
    // Only the answers below: the simulated helper's own stays unsent.
    java::Runtime::Get()
        .FindAs<java::SimInstallReferrerClass>(java::SimInstallReferrerClass::kGooglePlay)
        ->SetReferrer(std::nullopt);
    // Text that is not JSON still publishes, as an empty map. In the last row five members become
    // three: 12 turns into "12", false into "false", and the null and the member with an empty
    // name are dropped.
    const std::vector<std::pair<const char*, Map>> cases = {
        {"{}", {}},
        {"not json", {}},
        {R"({"install_referrer":"utm_source=a","ts":12,"instant":false,"nil":null,"":"x"})",
         {{"install_referrer", "utm_source=a"}, {"ts", "12"}, {"instant", "false"}}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        gp.clear();
        FromJava("OnGooglePlayInstallReferrer", text);
        Steps(3);
        ASSERT_EQ(gp.size(), 1u);
        EXPECT_EQ(gp[0], expected);
    }
    FromJava("OnGooglePlayInstallReferrer", "");
    Steps(3);
    // gp was not cleared after the last row, so the count of 1 is that row's map.
    EXPECT_EQ(gp.size(), 1u);  // an empty answer publishes nothing
}

TEST_F(Referrers, TheHelpersAreAskedAfterTheirDelaysOnGooglePlayOnly) {
    K_SDK::AnalyticsServices::Get().fbAppId = [] { return std::string("fb-123"); };
    Boot(ChannelID::GooglePlay);
    auto gpHelper = java::Runtime::Get().Find(java::SimInstallReferrerClass::kGooglePlay);
    auto metaHelper = java::Runtime::Get().Find(java::SimInstallReferrerClass::kMeta);
    EXPECT_TRUE(gpHelper->CallsOf("Init").empty());
    Steps(8);  // 0.9 s of game time
    EXPECT_TRUE(gpHelper->CallsOf("Init").empty());
    // These frames bring the time to about 1.1 s, where the Google Play helper has been asked and
    // the Meta helper has not; two more reach 1.3 s and the Meta helper follows.
    Steps(2);
    EXPECT_EQ(gpHelper->CallsOf("Init").size(), 1u);
    EXPECT_TRUE(metaHelper->CallsOf("Init").empty());
    Steps(2);
    ASSERT_EQ(metaHelper->CallsOf("Init").size(), 1u);
    EXPECT_EQ(std::get<std::string>(metaHelper->CallsOf("Init")[0].args[0]), "fb-123");
    EXPECT_EQ(gpHelper->HeldObjects(), 0u);
    Steps(3);
    EXPECT_EQ(gp.size(), 1u);  // the simulated helper's answer
    EXPECT_EQ(gp[0].at("install_referrer"), "utm_source=google-play&utm_medium=organic");
}

TEST_F(Referrers, WithoutAFacebookIdTheMetaHelperIsNotAsked) {
    Start();
    Steps(20);
    EXPECT_TRUE(
        log.Contains(engine::LogType::Warning, "FbId Is Null Skip Init MetaInstallReferrer"));
    // Looks at calls of every name, not just Init, after the 20 frames have passed the delay.
    EXPECT_TRUE(java::Runtime::Get().Find(java::SimInstallReferrerClass::kMeta)->Calls().empty());
    // The Google Play helper was due in the first half, so the empty list expected below depends
    // on the restart beginning with a fresh record of calls.
    Restart(ChannelID::TapTap);
    Steps(20);
    EXPECT_TRUE(
        java::Runtime::Get().Find(java::SimInstallReferrerClass::kGooglePlay)->Calls().empty());
}

TEST_F(Referrers, TheMetaMapIsForwardedToTheAnalyticsLibraryWithCutNames) {
    auto firebase = std::make_shared<FakeFirebase>();
    K_SDK::AnalyticsSinks::Register(K_SDK::AnalyticsSinks::kFirebase, firebase);
    bool firebaseReady = false;
    // Captured by reference, so the test can report the library as started in mid-run.
    K_SDK::AnalyticsServices::Get().isFirebaseInitSuc = [&] { return firebaseReady; };
    K_SDK::AnalyticsSettings::Get().fbInstallReferrerKey = kKeyHex;
    Start();
    // Both are longer than Firebase allows for a user property, 24 characters for the name and 36
    // for the value. The name is sent with "at_" in front, which leaves 21 of the 28 characters.
    const std::string longKey(28, 'k');
    const std::string longValue(40, 'v');
    MetaSays(MetaAnswer(Encrypted(R"({"a":"1",")" + longKey + R"(":")" + longValue + R"("})")));
    // The event is delayed: the frames inside MetaSays are not enough, and the 30 below are.
    EXPECT_TRUE(firebase->events.empty());
    Steps(30);  // 3 s of game time
    ASSERT_EQ(firebase->events.size(), 1u);
    EXPECT_EQ(firebase->events[0].first, "install_referrer");
    EXPECT_EQ(firebase->events[0].second.size(), 2u);
    EXPECT_TRUE(log.Contains("Successfully called LogEvent using reflection."));
    Steps(20);
    EXPECT_TRUE(firebase->properties.empty());  // until the library has started

    firebaseReady = true;
    // The properties go out one at a time with a pause between them: two frames bring the first,
    // and the second needs some of the six that follow.
    Steps(2);
    ASSERT_EQ(firebase->properties.size(), 1u);
    EXPECT_EQ(firebase->properties[0], std::make_pair(std::string("at_a"), std::string("1")));
    Steps(6);
    ASSERT_EQ(firebase->properties.size(), 2u);
    EXPECT_EQ(firebase->properties[1].first, "at_" + longKey.substr(0, 21));
    EXPECT_EQ(firebase->properties[1].second, longValue.substr(0, 36));
}

TEST_F(Referrers, WithoutTheAnalyticsLibraryForwardingOnlyLogs) {
    K_SDK::AnalyticsSettings::Get().fbInstallReferrerKey = kKeyHex;
    Start();
    MetaSays(MetaAnswer(Encrypted(R"({"a":"1"})")));
    // No sink is registered in this test, and the wait is longer than the delay before the event
    // is sent, so the attempt has been made by the time the log is read.
    Steps(35);
    EXPECT_TRUE(
        log.Contains(engine::LogType::Error, "FirebaseAnalytics or Parameter type not found."));
}

}  // namespace
}  // namespace analytics_test
