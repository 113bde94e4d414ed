/*
 * Follows analytics events from the AnalyticsGA facade through TalkingDataGA to the simulated Java
 * class, where the tests read back what arrived. Two things must happen before an event is sent:
 * the SDK is started for the channel, and its ready message comes in. Until then events wait in
 * eventCache, which is drained in order. The channel's record, isAuth and beforeBoot have to be
 * set before Boot, because Boot runs KSDK.Init. Received values are compared as text with their
 * Java type in front, such as String:5 or Double:0.5.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ads/Pop_SelfAD.h"
#include "analytics/AnalyticsGA.h"
#include "analytics/TalkingDataGA.h"
#include "tests/analytics/analytics_fixture.h"

namespace analytics_test {
namespace {

using K_SDK::AnalyticsGA;
using K_SDK::AnalyticsParameters;
using Params = std::map<std::string, std::string>;

// A channel with the real-name step passed: the SDK starts at KSDK.Init and reports ready.
class Events : public AnalyticsRun {
  protected:
    // Puts the record and the passed real-name state in place first, since the start inside Boot
    // depends on them. With the one frame Boot runs itself, three frames pass for the ready
    // message to arrive.
    void StartReady(ChannelID channel = ChannelID::TapTap) {
        SetAnalyzeAsset(K_SDK::ChannelIDName(channel), AnalyzeJson("td-app-1"));
        K_SDK::AnalyticsServices::Get().isAuth = [] { return true; };
        Boot(channel);
        Steps(2);
    }
    // Returns a copy, so a list taken earlier does not grow when more events are sent.
    std::vector<java::SimTalkingDataClass::Event> Sent() const { return TalkingData()->events(); }
};

struct RouteCase {
    const char* name;
    ChannelID channel;
    AnalyticsParameters parameters;
    std::optional<Params> sent;  // none: nothing reaches Java
};

TEST_F(Events, EventsReachJavaAsHashMapsOfStringsAndDoubles) {
    // An int travels as a Java String and a float as a Double, with infinity in Java's spelling.
    // An empty map is not sent at all, and Honor and HuaWei send nothing even with a valid
    // parameter.
    const std::vector<RouteCase> cases = {
        {"empty map", ChannelID::TapTap, {}, std::nullopt},
        {"int", ChannelID::TapTap, {{"Level", 5}}, Params{{"Level", "String:5"}}},
        {"float", ChannelID::TapTap, {{"ratio", 0.5f}}, Params{{"ratio", "Double:0.5"}}},
        {"small float", ChannelID::TapTap, {{"v", 1e-7f}}, Params{{"v", "Double:1e-07"}}},
        {"infinite float",
         ChannelID::TapTap,
         {{"v", -HUGE_VALF}},
         Params{{"v", "Double:-Infinity"}}},
        {"string",
         ChannelID::TapTap,
         {{"看广告", std::string("答案")}},
         Params{{"看广告", "String:答案"}}},
        {"Honor", ChannelID::Honor, {{"a", std::string("b")}}, std::nullopt},
        {"HuaWei", ChannelID::HuaWei, {{"a", std::string("b")}}, std::nullopt},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartReady(c.channel);
        // The silent channels never start the SDK; their ready message is sent by hand.
        FromJava("onTalkingDataIntSuc");
        Steps(2);
        // Ready is required on the silent channels too, so a missing event there is due to the
        // channel and not to an event still waiting in the cache.
        ASSERT_TRUE(K_SDK::TalkingDataGA::isInit());
        // Drops the calls made during the start, so the checks below see only what OnEvent causes.
        TalkingData()->ClearCalls();
        AnalyticsGA::OnEvent("ev", c.parameters);
        if (c.sent) {
            ASSERT_EQ(Sent().size(), 1u);
            EXPECT_EQ(Sent()[0].eventId, "ev");
            EXPECT_EQ(Sent()[0].parameters, *c.sent);
        } else {
            EXPECT_TRUE(Sent().empty());
        }
        // On these channels not even a helper call may reach the Java class, which is stricter
        // than having no event.
        if (c.channel == ChannelID::Honor || c.channel == ChannelID::HuaWei) {
            EXPECT_TRUE(TalkingData()->Calls().empty());
        }
        // Every Java object made for the call is released after it.
        for (const char* cls : {"java.util.HashMap", "java.lang.String", "java.lang.Double"}) {
            EXPECT_EQ(java::Runtime::Get().Find(cls)->HeldObjects(), 0u) << cls;
        }
        // Boot makes an engine only when there is none, so without this the next case would boot
        // on top of the current one.
        NewEngine();
    }
}

// Covers the three sources in turn: the id the wrapper reports, a channel where Java is not asked,
// and a wrapper that answers with an empty id.
TEST_F(Events, TheDeviceIdIsTheWrappersElseTheMd5OfTheEnginesId) {
    StartReady(ChannelID::TapTap);
    engine::Application::set_deviceUniqueIdentifier("device-42");
    EXPECT_EQ(K_SDK::TalkingDataGA::GetDeviceId(), "sim-td-device-0001");
    // GetTkID hashes whatever GetDeviceId returns, so on a channel without the wrapper's id the
    // result would be an MD5 of an MD5.
    EXPECT_EQ(K_SDK::Tools::GetTkID(), K_SDK::Tools::md5("sim-td-device-0001"));

    Restart(ChannelID::Honor);
    // Set again after each Restart, because Restart builds a new engine.
    engine::Application::set_deviceUniqueIdentifier("device-42");
    EXPECT_EQ(K_SDK::TalkingDataGA::GetDeviceId(), K_SDK::Tools::md5("device-42"));
    EXPECT_TRUE(TalkingData()->Calls().empty());

    Restart(ChannelID::TapTap);
    engine::Application::set_deviceUniqueIdentifier("device-42");
    // An empty answer counts as no id, so the hash of the engine's id is used even though the
    // channel has the SDK.
    TalkingData()->SetDeviceId("");
    EXPECT_EQ(K_SDK::TalkingDataGA::GetDeviceId(), K_SDK::Tools::md5("device-42"));
}

TEST_F(Events, EventsBeforeReadyAreReplayedOnceInOrder) {
    SetAnalyzeAsset("TapTap", AnalyzeJson("td-app-1"));
    K_SDK::AnalyticsServices::Get().isAuth = [] { return true; };
    // Runs inside Boot just before the first scene, so the simulated SDK is kept from reporting
    // ready before KSDK.Init starts it.
    beforeBoot = [] { TalkingData()->SetReportsReady(false); };
    Boot(ChannelID::TapTap);
    AnalyticsGA::OnEvent("first", "k", 1);
    AnalyticsGA::OnEvent("empty", AnalyticsParameters{});
    K_SDK::TalkingDataGA::OnEvent("second", {{"k", std::string("2")}});
    Steps(3);
    EXPECT_TRUE(Sent().empty());
    // The empty event is cached like the others and dropped only when the cache is drained, so
    // three wait but two are sent.
    EXPECT_EQ(K_SDK::TalkingDataGA::eventCache().size(), 3u);

    FromJava("onTalkingDataIntSuc");
    Steps(2);
    ASSERT_EQ(Sent().size(), 2u);  // the empty map is dropped at send
    EXPECT_EQ(Sent()[0].eventId, "first");
    EXPECT_EQ(Sent()[1].eventId, "second");
    EXPECT_TRUE(K_SDK::TalkingDataGA::eventCache().empty());
    EXPECT_TRUE(K_SDK::AnalyticsState::Get().IsTalkingDataAnalyticsInit);

    // A repeated ready message sends nothing again; later events go straight through.
    FromJava("onTalkingDataIntSuc");
    Steps(2);
    EXPECT_EQ(Sent().size(), 2u);
    AnalyticsGA::OnEvent("third", "k", std::string("3"));
    ASSERT_EQ(Sent().size(), 3u);
    EXPECT_EQ(Sent()[2].eventId, "third");
}

TEST_F(Events, TheCacheKeepsTheNewestEventsWithOneWarning) {
    beforeBoot = [] { TalkingData()->SetReportsReady(false); };
    Boot(ChannelID::Other);
    // Twenty events too many: e0 to e19 are pushed out, which leaves e20 at the front and the last
    // one raised at the back.
    const int total = static_cast<int>(K_SDK::TalkingDataGA::kMaxCachedEvents) + 20;
    for (int i = 0; i < total; ++i)
        AnalyticsGA::OnEvent("e" + std::to_string(i), "n", i);
    const auto& cache = K_SDK::TalkingDataGA::eventCache();
    ASSERT_EQ(cache.size(), K_SDK::TalkingDataGA::kMaxCachedEvents);
    EXPECT_EQ(cache.front().eventID, "e20");
    EXPECT_EQ(cache.back().eventID, "e" + std::to_string(total - 1));
    // Twenty events are dropped but the warning is logged once, so a long wait does not flood the
    // log.
    EXPECT_EQ(LoggedCount("events waiting, the oldest are dropped"), 1);
}

// The level sent last is kept in the stored settings. After 5, both 3 and a second 5 are refused,
// so an equal level is treated like a lower one and two refusals are logged.
TEST_F(Events, ALevelIsSentOnlyAboveTheStoredOne) {
    StartReady();
    AnalyticsGA::SetLevel(5);
    AnalyticsGA::SetLevel(3);
    AnalyticsGA::SetLevel(5);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].eventId, "等级");
    EXPECT_EQ(Sent()[0].parameters, (Params{{"Level", "String:5"}}));
    EXPECT_EQ(engine::StoredSettings::GetInt(AnalyticsGA::kLevelKey, 0), 5);
    EXPECT_EQ(LoggedCount("当前统计等级小于旧等级,放弃上报"), 2);
}

// Eight calls give six events, because ChapterCompleted and SkipGame send nothing for an empty
// name. An event raised without a value carries "1" under the default key, and the chapter number
// goes into the event id and not into the parameters.
TEST_F(Events, TheFacadeFormsWrapTheirValues) {
    StartReady();
    AnalyticsGA::OnEvent("one");
    AnalyticsGA::OnEvent("two", std::string("v"));
    AnalyticsGA::ChapterCompleted("3");
    AnalyticsGA::ChapterCompleted("");
    AnalyticsGA::SkipGame("");
    AnalyticsGA::BuyTip("tip");
    AnalyticsGA::OnWatchIntAds();
    K_SDK::CosAnalytics::CosExc("CosHead", "403");
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0].parameters, (Params{{"触发条件", "String:1"}}));
    EXPECT_EQ(sent[1].parameters, (Params{{"触发条件", "String:v"}}));
    EXPECT_EQ(sent[2].eventId, "Chapter3_Completed");
    EXPECT_EQ(sent[3].parameters, (Params{{"购买提示", "String:tip"}}));
    EXPECT_EQ(sent[4].parameters, (Params{{"插页广告", "String:1"}}));
    EXPECT_EQ(sent[5].eventId, "cos_exc");
    EXPECT_EQ(sent[5].parameters, (Params{{"CosHead", "String:403"}}));
}

TEST_F(Events, GlobalValuesAreStringsOrDoublesAndNoneIsRefused) {
    StartReady();
    // Calls the Java wrapper directly, without the facade or the event cache in between.
    auto* td = K_SDK::TalkingDataGA::td_android();
    td->SetGlobalKV("name", K_SDK::AnalyticsValue(std::string("x")));
    td->SetGlobalKV("ratio", K_SDK::AnalyticsValue(0.25f));
    // An empty optional is logged as a warning and never reaches Java, so the globals below hold
    // two entries and not three.
    td->SetGlobalKV("none", std::nullopt);
    EXPECT_EQ(TalkingData()->globals(), (Params{{"name", "String:x"}, {"ratio", "Double:0.25"}}));
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "setGlobalKV none: no value"));
    td->RemoveGlobalKV("name");
    EXPECT_EQ(TalkingData()->globals(), (Params{{"ratio", "Double:0.25"}}));
}

TEST_F(Events, TheQvmChannelStartsWithThePackagesChannel) {
    SetAnalyzeAsset("QVM", AnalyzeJson("td-qvm"));
    Boot(ChannelID::QVM);
    const auto inits = TalkingData()->CallsOf("init");
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(std::get<std::string>(inits[0].args[0]), "td-qvm");
    // The second argument is the channel. For QVM it is not the plain channel name but that name,
    // an underscore and the channel read from the package.
    EXPECT_EQ(std::get<std::string>(inits[0].args[1]), "QVM_" + K_SDK::Tools::GetQVMChannel());
    EXPECT_TRUE(log.Contains("==TalkingDataSDK Init:td-qvm  ChannelQVM_"));
}

TEST_F(Events, OnAChineseChannelTheSdkWaitsForTheRealNamePass) {
    bool passed = false;
    SetAnalyzeAsset("TapTap", AnalyzeJson("td-app-1"));
    // Captures the flag by reference, so changing it later in the test changes the answer without
    // installing the function again.
    K_SDK::AnalyticsServices::Get().isAuth = [&] { return passed; };
    Boot(ChannelID::TapTap);
    Steps(2);
    // Booting alone must not touch the SDK while the pass is missing; the start is left to the
    // explicit call below.
    EXPECT_TRUE(TalkingData()->CallsOf("init").empty());
    EXPECT_FALSE(K_SDK::TalkingDataInit::isInita());

    // The real-name step stores its identity and starts the SDK; a second start does nothing.
    passed = true;
    // Called twice on purpose: the first call starts the SDK and the second must leave the init
    // count at one.
    K_SDK::TalkingDataInit::a(K_SDK::KSDK::ChannelName());
    K_SDK::TalkingDataInit::a(K_SDK::KSDK::ChannelName());
    EXPECT_EQ(TalkingData()->CallsOf("init").size(), 1u);
    Steps(2);
    EXPECT_TRUE(K_SDK::TalkingDataGA::isInit());

    // Google Play starts at once, whatever the real-name state.
    passed = false;
    SetAnalyzeAsset("GooglePlay", AnalyzeJson("td-gp"));
    // The new engine starts with an empty call record, so the single init counted next belongs to
    // Google Play and not to the earlier channel.
    Restart(ChannelID::GooglePlay);
    EXPECT_EQ(TalkingData()->CallsOf("init").size(), 1u);
}

TEST_F(Events, WithoutAnAppIdTheSdkIsSkippedAndEventsWait) {
    // The record goes to the plain AnalyzeAsset path and not to the channel's own folder, which
    // SetAnalyzeAsset would use. Its app id is empty, which is treated as not configured.
    files["AnalyzeAsset"] = AnalyzeJson("");
    K_SDK::AnalyticsServices::Get().isAuth = [] { return true; };
    Boot(ChannelID::Samsung);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                             "渠道 [Samsung] ===AnalyzeAsset 中未发现 TalkingData 未配置跳过加载"));
    EXPECT_TRUE(TalkingData()->Calls().empty());
    AnalyticsGA::OnEvent("ev", "k", 1);
    Steps(2);
    // No ready message ever comes without a start, so the event stays in the cache instead of
    // being lost or sent.
    EXPECT_EQ(K_SDK::TalkingDataGA::eventCache().size(), 1u);
}

TEST_F(Events, TheShippedGameSendsThroughTheSimulatedSdk) {
    // The shipped record of the default channel names an app id: the SDK starts once the
    // real-name step has passed (the default channel is exempt) and drains.
    K_SDK::KSDK::Services::Get().realNameInit = realNameStep;
    Boot(ChannelID::Other);
    AnalyticsGA::OnEvent("reg", "看广告", std::string("答案"));
    // The self-promotion popup's events go through the facade the game's service set names.
    ASSERT_TRUE(Pop_SelfAD::Services::Get().onEvent);
    Pop_SelfAD::Services::Get().onEvent("onSelfAdShow", {{"参数", "1"}});
    Steps(3);
    ASSERT_EQ(TalkingData()->CallsOf("init").size(), 1u);
    ASSERT_EQ(TalkingData()->events().size(), 2u);
    EXPECT_EQ(TalkingData()->events()[0].eventId, "reg");
    // The popup's event arrives second, so events from the facade and from the popup's service
    // keep the order in which they were raised.
    EXPECT_EQ(TalkingData()->events()[1].eventId, "onSelfAdShow");
    EXPECT_EQ(TalkingData()->events()[1].parameters, (Params{{"参数", "String:1"}}));
}

}  // namespace
}  // namespace analytics_test
