// The version check against a loopback version table, and from the remote values on the
// English-store channels, and the remote-config reads the game's start-up wires to its
// neighbours.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ads/Pop_SelfADRequest.h"
#include "analytics/AnalyticsServices.h"
#include "feedback/CheckVersion.h"
#include "feedback/RemoteConfig.h"
#include "tests/fakes/version_table_peer.h"
#include "tests/feedback/feedback_fixture.h"

namespace feedback_test {
namespace {

using fakes::VersionTablePeer;
using K_SDK::CheckVersion;
using K_SDK::RemoteConfig;
using K_SDK::VersionInfo;

// What one caller was told.
struct Answers {
    std::vector<std::optional<VersionInfo>> got;
    CheckVersion::Action Callback() {
        // The lambda holds a pointer to this object, so an Answers must outlive the check it was
        // given to and must not be moved in the meantime.
        return [this](const std::optional<VersionInfo>& info) { got.push_back(info); };
    }
};

// Replaces the whole map, so values a test stored earlier are gone. The complete flag is set last,
// so that it never stands over the old values.
void CompleteFetch(const std::map<std::string, std::string>& values) {
    RemoteConfig::allValues() = values;
    RemoteConfig::isFetchComplete() = true;
}

// ---- the boolean reads ----

struct BooleanCase {
    const char* name;
    // A row that expects a raise must have a stored value, because the test quotes it in the
    // expected message.
    std::optional<std::string> stored;  // none: the key is absent
    std::optional<bool> expected;       // none: raises
};

void PrintTo(const BooleanCase& c, std::ostream* os) {
    *os << c.name;
}

class RemoteBoolean : public FeedbackRun, public ::testing::WithParamInterface<BooleanCase> {};

TEST_P(RemoteBoolean, ReadsThePatternsAfterTheFetch) {
    const BooleanCase& c = GetParam();
    Start(ChannelID::TapTap);
    // The unrelated key keeps the map from being empty in the absent-key case, so what is tested
    // is a missing key and not an empty config.
    std::map<std::string, std::string> values{{"other", "1"}};
    if (c.stored) values["flag"] = *c.stored;
    CompleteFetch(values);
    if (c.expected) {
        EXPECT_EQ(RemoteConfig::GetBoolean("flag"), *c.expected);
    } else {
        try {
            RemoteConfig::GetBoolean("flag");
            // Reached only if nothing was thrown. An exception of another type isn't caught here
            // and fails the test through GoogleTest.
            ADD_FAILURE() << "no error";
        } catch (const K_SDK::RemoteConfigFormatError& e) {
            EXPECT_STREQ(e.what(),
                         ("ConfigValue '" + *c.stored + "' is not a boolean value").c_str());
        }
    }
}

// The value must match as a whole and in any letter case: "YES" and "Y" are true, while "yess" and
// "yes " with its space raise. An absent key and an empty value both read as false, and a number
// other than 0 or 1, such as "2", raises.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoteBoolean,
    ::testing::Values(BooleanCase{"yes", "yes", true}, BooleanCase{"YES", "YES", true},
                      BooleanCase{"Yes", "Yes", true}, BooleanCase{"Y", "Y", true},
                      BooleanCase{"one", "1", true}, BooleanCase{"TRUE", "TRUE", true},
                      BooleanCase{"On", "On", true}, BooleanCase{"OFF", "OFF", false},
                      BooleanCase{"zero", "0", false}, BooleanCase{"f", "f", false},
                      BooleanCase{"empty", "", false},
                      BooleanCase{"absent key", std::nullopt, false},
                      BooleanCase{"two raises", "2", std::nullopt},
                      BooleanCase{"yes with a space raises", "yes ", std::nullopt},
                      BooleanCase{"yess raises", "yess", std::nullopt}),
    test_support::NamedBy<&BooleanCase::name>());

TEST_F(FeedbackRun, BeforeTheFetchEveryReadIsEmptyAndLogged) {
    Start(ChannelID::TapTap);
    // The value is stored but the fetch isn't marked complete, so the reads below must ignore it:
    // the flag reads false even though it says "yes".
    RemoteConfig::allValues()["flag"] = "yes";
    EXPECT_FALSE(RemoteConfig::GetBoolean("flag"));
    EXPECT_EQ(RemoteConfig::GetString("flag"), std::optional<std::string>(""));
    EXPECT_TRUE(Logged("FirebaseRemoteConfig is not FetchComplete"));
    // The numeric reads accept spaces around the number, so " 42 " gives 42, unlike the boolean
    // read. "4,5" raises, which keeps a decimal comma from being taken as 4 or 45.
    CompleteFetch({{"n", " 42 "}, {"d", "2.5"}, {"bad", "4,5"}});
    // After the fetch a missing key gives no value, whereas before it the same call gives an empty
    // string. The numeric read of a missing key raises.
    EXPECT_EQ(RemoteConfig::GetString("missing"), std::nullopt);
    EXPECT_EQ(RemoteConfig::LongValue("n"), 42);
    EXPECT_DOUBLE_EQ(RemoteConfig::DoubleValue("d"), 2.5);
    EXPECT_THROW(RemoteConfig::DoubleValue("bad"), K_SDK::RemoteConfigFormatError);
    EXPECT_THROW(RemoteConfig::LongValue("missing"), K_SDK::RemoteConfigFormatError);
}

TEST_F(FeedbackRun, TheStartUpHandsTheRemoteValuesToTheSelfPromotionAndReferrerServices) {
    // Start runs the start-up wiring; the test then reaches the values only through the
    // neighbours' hooks.
    Start(ChannelID::GooglePlay);
    const auto& selfAd = SelfADRequest::Services::Get();
    const auto& analytics = K_SDK::AnalyticsServices::Get();
    // Checks that the hooks are set before any of them is called.
    ASSERT_TRUE(selfAd.isFetchComplete && selfAd.remoteString && analytics.isFirebaseInitSuc);
    // The hooks read the current state on each call: false now and true after the fetch completes
    // below, with no new wiring in between.
    EXPECT_FALSE(selfAd.isFetchComplete());
    EXPECT_FALSE(analytics.isFirebaseInitSuc());
    CompleteFetch({{SelfADRequest::kRemoteKey, R"({"data":[]})"}});
    RemoteConfig::isFirebaseInitSuc() = true;
    EXPECT_TRUE(selfAd.isFetchComplete());
    EXPECT_EQ(selfAd.remoteString(SelfADRequest::kRemoteKey), R"({"data":[]})");
    // The self-promotion hook returns a plain string, so a missing key turns into "" here, where
    // GetString would give no value.
    EXPECT_EQ(selfAd.remoteString("absent"), "");
    EXPECT_TRUE(analytics.isFirebaseInitSuc());
}

// ---- the version table by address ----

using Row = VersionTablePeer::Row;

struct RowCase {
    const char* name;
    // Scripts the peer's reply before the check starts.
    std::function<void(VersionTablePeer&)> answer;
    std::optional<float> version;  // of the row handed over; none: none
    const char* logged;            // a line the reason leaves, or ""
};

void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.name;
}

class VersionRows : public FeedbackRun, public ::testing::WithParamInterface<RowCase> {};

// Runs one check against one scripted table. The caller must be answered exactly once whatever the
// peer replies, including replies that can't be parsed.
TEST_P(VersionRows, GiveTheChannelsRowOrNone) {
    const RowCase& c = GetParam();
    VersionTablePeer peer;
    c.answer(peer);
    Start(ChannelID::TapTap);
    Answers a;
    CheckVersion::Instance()->StartCheck(a.Callback(), peer.Url());
    // The request runs over loopback, so frames are pumped until the first answer; the further 2
    // seconds leave room for a second one, which the size check would catch.
    ASSERT_TRUE(PumpUntil([&] { return !a.got.empty(); }));
    Advance(2);
    ASSERT_EQ(a.got.size(), 1u);
    // One request per check, so a bad reply or an error status isn't retried.
    EXPECT_EQ(peer.Count(), 1);
    if (c.version) {
        ASSERT_TRUE(a.got[0].has_value());
        EXPECT_EQ(a.got[0]->name, "TapTap");
        EXPECT_FLOAT_EQ(a.got[0]->version, *c.version);
    } else {
        EXPECT_FALSE(a.got[0].has_value());
    }
    // An empty string means that the row expects no particular log line, so the first character is
    // tested before searching.
    if (*c.logged) {
        EXPECT_TRUE(Logged(c.logged)) << c.logged;
    }
}

// Sets only what the lookup and the table cases need; the other fields keep Row's defaults.
Row Named(const char* name, double version) {
    Row r;
    r.name = name;
    r.version = version;
    return r;
}

// The channel name must match exactly, case included: "taptap" is no row for TapTap. Among
// duplicates the first wins, 2 over 3. A table without data and a table without the channel's row
// leave different log lines, so the two can be told apart.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionRows,
    ::testing::Values(
        RowCase{"exact match",
                [](VersionTablePeer& p) {
                    p.AnswerTable({Named("Baidu", 9), Named("TapTap", 1.5)});
                },
                1.5f, ""},
        RowCase{"case differs", [](VersionTablePeer& p) { p.AnswerTable({Named("taptap", 1.5)}); },
                std::nullopt, "未获取到渠道:TapTap的版本信息"},
        RowCase{"two rows give the first",
                [](VersionTablePeer& p) {
                    p.AnswerTable({Named("TapTap", 2), Named("TapTap", 3)});
                },
                2.0f, ""},
        RowCase{"no data", [](VersionTablePeer& p) { p.AnswerText("{}"); }, std::nullopt,
                "未获取到版本信息"},
        RowCase{"empty data", [](VersionTablePeer& p) { p.AnswerText(R"({"data":[]})"); },
                std::nullopt, "未获取到版本信息"},
        RowCase{"no row", [](VersionTablePeer& p) { p.AnswerTable({Named("Baidu", 1)}); },
                std::nullopt, "未获取到渠道:TapTap的版本信息"},
        RowCase{"malformed", [](VersionTablePeer& p) { p.AnswerText(R"({"data":[{"name":)"); },
                std::nullopt, ""},
        RowCase{"wrong kind", [](VersionTablePeer& p) { p.AnswerText(R"({"data":"TapTap"})"); },
                std::nullopt, ""},
        RowCase{"not found", [](VersionTablePeer& p) { p.AnswerStatus(404); }, std::nullopt,
                "Version Url Request Error"}),
    test_support::NamedBy<&RowCase::name>());

TEST_F(FeedbackRun, TheRowIsHandedOverAsItStands) {
    VersionTablePeer peer;
    Row row = Named("TapTap", 1.25);
    row.forced = true;
    row.title = "新版本";
    row.content = "修复";
    row.url = "https://store.example/x";
    row.splash = 7;
    // This number is too large for 32 bits and ends in 123, so it arrives unchanged only if it is
    // carried as a 64-bit integer; a float would round it.
    row.expirationTime = 4102444800123;
    row.showReview = true;
    row.excludeReviewVersion = 1.1;
    peer.AnswerTable({row});
    Start(ChannelID::TapTap);
    Answers a;
    CheckVersion::Instance()->StartCheck(a.Callback(), peer.Url());
    ASSERT_TRUE(PumpUntil([&] { return !a.got.empty(); }));
    ASSERT_TRUE(a.got[0].has_value());
    const VersionInfo& got = *a.got[0];
    EXPECT_TRUE(got.update);
    EXPECT_TRUE(got.forced);
    EXPECT_EQ(got.title, "新版本");
    EXPECT_EQ(got.content, "修复");
    EXPECT_EQ(got.url, "https://store.example/x");
    EXPECT_EQ(got.splash, 7);
    EXPECT_EQ(got.expirationTime, 4102444800123);
    EXPECT_TRUE(got.showReview);
    // The row holds 1.1 as a double and VersionInfo as a float, so the comparison is made in
    // float.
    EXPECT_FLOAT_EQ(got.excludeReviewVersion, 1.1f);
}

TEST_F(FeedbackRun, WithoutAnAddressTheCallerGetsNoneAtOnce) {
    Start(ChannelID::TapTap);
    Answers a;
    CheckVersion::Instance()->StartCheck(a.Callback(), "");
    // No frame is run between the call and this check: the answer has to come from within
    // StartCheck.
    ASSERT_EQ(a.got.size(), 1u);
    EXPECT_FALSE(a.got[0].has_value());
}

TEST_F(FeedbackRun, AHardCoreBuildAnswersOnceWithNoneAndAsksNobody) {
    VersionTablePeer peer;
    // The table does hold a row for this channel, so an answer of none can't come from a failed
    // lookup.
    peer.AnswerTable({Named("HuaWei", 1)});
    RemoteConfig::allValues();
    Start(ChannelID::HuaWei);
    Answers a;
    CheckVersion::Instance()->StartCheck(a.Callback(), peer.Url());
    // 40 seconds is longer than the 30-second time-out of the remote-config checks, so a late
    // second answer would show.
    Advance(40);
    ASSERT_EQ(a.got.size(), 1u);
    EXPECT_FALSE(a.got[0].has_value());
    EXPECT_EQ(peer.Count(), 0);
}

// Checks share one CheckVersion instance, so each must keep its own callback. The first half pairs
// a pending request with a check that ends at once; the second half runs two requests side by
// side.
TEST_F(FeedbackRun, TwoChecksInFlightEachAnswerTheirOwnCallerOnce) {
    VersionTablePeer peer;
    peer.AnswerTable({Named("TapTap", 1)});
    Start(ChannelID::TapTap);
    Answers first, second;
    CheckVersion::Instance()->StartCheck(first.Callback(), peer.Url());
    CheckVersion::Instance()->StartCheck(second.Callback(), "");
    // The second check is answered within its own call while the first is still waiting, and must
    // not use up or overwrite the first caller's callback.
    ASSERT_EQ(second.got.size(), 1u);
    EXPECT_FALSE(second.got[0].has_value()) << "the second check had no address";
    ASSERT_TRUE(PumpUntil([&] { return !first.got.empty(); }));
    Advance(2);
    ASSERT_EQ(first.got.size(), 1u);
    ASSERT_TRUE(first.got[0].has_value());
    EXPECT_EQ(second.got.size(), 1u);

    Answers third, fourth;
    CheckVersion::Instance()->StartCheck(third.Callback(), peer.Url());
    CheckVersion::Instance()->StartCheck(fourth.Callback(), peer.Url());
    // Waits on the sum, since the two replies may come in either order; the separate size checks
    // then rule out one caller getting both.
    ASSERT_TRUE(PumpUntil([&] { return third.got.size() + fourth.got.size() >= 2; }));
    Advance(2);
    EXPECT_EQ(third.got.size(), 1u);
    EXPECT_EQ(fourth.got.size(), 1u);
}

// ---- the English-store channels ----

TEST_F(FeedbackRun, AnEnglishStoreCheckTimesOutAfterThirtySecondsOfGameTime) {
    Start(ChannelID::GooglePlay);
    Answers a;
    CheckVersion::Instance()->StartCheck(a.Callback(), "http://127.0.0.1:9/unused");
    // With the time scale at 0, the 400 frames of 0.1 add up to 40 seconds of unscaled time, past
    // the limit, yet no answer may come because the time-out counts game time.
    engine::Time::set_timeScale(0);
    for (int i = 0; i < 400; ++i)
        run->Step(0.1f);
    EXPECT_TRUE(a.got.empty()) << "held while game time stands";
    engine::Time::set_timeScale(1);
    // Brackets the limit: nothing after 29.8 seconds, an answer after 30.3. The frozen 40 seconds
    // before must not have counted.
    Advance(29.8);
    EXPECT_TRUE(a.got.empty());
    Advance(0.5);
    ASSERT_EQ(a.got.size(), 1u);
    EXPECT_FALSE(a.got[0].has_value());
    EXPECT_TRUE(Logged("RemoteConfig Version Time Out"));
    Advance(40);
    EXPECT_EQ(a.got.size(), 1u);
}

TEST_F(FeedbackRun, AnEnglishStoreCheckReadsTheRemoteTableOnceFetched) {
    for (ChannelID channel : {ChannelID::GooglePlay, ChannelID::IOS_EN, ChannelID::Infinix}) {
        const std::string name = K_SDK::ChannelIDName(channel);
        SCOPED_TRACE(name);
        Start(channel);
        Answers now, later;
        CompleteFetch({{"Version", VersionTablePeer::TableJson({Named(name.c_str(), 4)})}});
        // The fetch is already complete, so the answer comes within the call, and an empty address
        // doesn't matter on these channels.
        CheckVersion::Instance()->StartCheck(now.Callback(), "");
        ASSERT_EQ(now.got.size(), 1u);
        ASSERT_TRUE(now.got[0].has_value());
        EXPECT_FLOAT_EQ(now.got[0]->version, 4);

        // The values stay in place and only the flag is withdrawn, so the second check has to wait
        // for the flag. Nothing calls RemoteFetchCallBack here: the check must notice the change
        // itself, within a second of game time.
        RemoteConfig::isFetchComplete() = false;
        CheckVersion::Instance()->StartCheck(later.Callback(), "");
        Advance(5.5);
        EXPECT_TRUE(later.got.empty());
        RemoteConfig::isFetchComplete() = true;
        Advance(1);
        ASSERT_EQ(later.got.size(), 1u);
        EXPECT_TRUE(later.got[0].has_value());
        // Start is called once per channel, so each round ends with a fresh engine to keep one
        // channel's state out of the next.
        NewEngine();
    }
}

TEST_F(FeedbackRun, AnEmptyRemoteTableAnswersNone) {
    Start(ChannelID::GooglePlay);
    CompleteFetch({{"Version", ""}});
    Answers a;
    CheckVersion::Instance()->StartCheck(a.Callback(), "");
    // A completed fetch with an empty table ends the check at once and doesn't wait for the
    // time-out.
    ASSERT_EQ(a.got.size(), 1u);
    EXPECT_FALSE(a.got[0].has_value());
}

TEST_F(FeedbackRun, TwoEnglishStoreChecksEachAnswerTheirOwnCallerOnce) {
    Start(ChannelID::GooglePlay);
    Answers first, second;
    // The checks start 3 seconds apart and the fetch completes at 6 seconds, so both are waiting
    // at that point and both must be answered by 7.5.
    CheckVersion::Instance()->StartCheck(first.Callback(), "");
    Advance(3);
    CheckVersion::Instance()->StartCheck(second.Callback(), "");
    Advance(3);
    CompleteFetch({{"Version", VersionTablePeer::TableJson({Named("GooglePlay", 2)})}});
    Advance(1.5);
    ASSERT_EQ(first.got.size(), 1u);
    ASSERT_EQ(second.got.size(), 1u);
    EXPECT_TRUE(first.got[0].has_value());
    EXPECT_TRUE(second.got[0].has_value());
    // A fetcher that also reports the fetch answers nobody a second time.
    CheckVersion::Instance()->RemoteFetchCallBack();
    // Runs past both checks' 30-second limits, so a time-out left running after the answer would
    // add a second entry.
    Advance(40);
    EXPECT_EQ(first.got.size(), 1u);
    EXPECT_EQ(second.got.size(), 1u);
}

TEST_F(FeedbackRun, TwoEnglishStoreChecksThatTimeOutEachAnswerTheirOwnCallerOnce) {
    Start(ChannelID::GooglePlay);
    Answers first, second;
    CheckVersion::Instance()->StartCheck(first.Callback(), "");
    Advance(10);
    CheckVersion::Instance()->StartCheck(second.Callback(), "");
    // Each check has its own clock. The first started at 0 and the second at 10, so at 31 seconds
    // the first has timed out while the second has waited only 21.
    Advance(21);
    ASSERT_EQ(first.got.size(), 1u);
    EXPECT_TRUE(second.got.empty());
    // Now at 41 seconds: the second check reached its own limit at 40, and the first must not be
    // answered again.
    Advance(10);
    ASSERT_EQ(second.got.size(), 1u);
    EXPECT_EQ(first.got.size(), 1u);
}

}  // namespace
}  // namespace feedback_test
