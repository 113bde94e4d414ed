/*
 * Passes analytics events to TalkingDataGA and to a per-run list of reporters, and switches scene
 * objects off by channel. The shorter OnEvent overloads build a one-entry parameter map and go
 * through the map overload, which is where TalkingDataGA and the reporters are called. The level,
 * ad and tip events call TalkingDataGA directly, so registered reporters do not receive them. A
 * reporter gets events only from its registration on; earlier ones are not replayed.
 */
#include "analytics/AnalyticsGA.h"

#include "analytics/TalkingDataGA.h"
#include "core/RunLocal.h"
#include "core/hooks.h"
#include "core/tools.h"
#include "platform/engine/log.h"

namespace K_SDK {

namespace {

// The reporters and the start flags belong to the same run. regList() and AnalyticsState::Get()
// hand out references into this object, so a change made through them is seen by later callers.
struct State {
    std::vector<std::shared_ptr<IAnalytics>> regList;
    AnalyticsState flags;
};

State& Run() {
    static Korvane::Core::RunLocal<State> perRun;
    return perRun.get();
}

}  // namespace

// One function for the whole process, unlike the per-run State. It is returned by reference so
// that it can be assigned, and it starts empty, so test it before calling.
std::function<void()>& INewAnalytics::OnInitComplete() {
    static std::function<void()> onInitComplete;
    return onInitComplete;
}

AnalyticsState& AnalyticsState::Get() {
    return Run().flags;
}

void AnalyticsGA::OnEvent(const std::string& actionId, const AnalyticsParameters& parameters) {
    TalkingDataGA::OnEvent(actionId, parameters);
    // RegisterAnalytics stores what it is given, null included, so the pointer is tested before
    // use.
    for (const auto& reporter : regList())
        if (reporter) reporter->OnEvent(actionId, parameters);
}

// TalkingDataGA gets the event once, with "1" under kTrigger. A registered reporter gets two
// calls: the map form through the overload above, then the form with the name alone.
void AnalyticsGA::OnEvent(const std::string& eventId) {
    OnEvent(eventId, AnalyticsParameters{{kTrigger, std::string("1")}});
    for (const auto& reporter : regList())
        if (reporter) reporter->OnEvent(eventId);
}

// Same two steps as the overload above, with the caller's value under kTrigger in place of "1".
void AnalyticsGA::OnEvent(const std::string& eventId, const std::string& value) {
    OnEvent(eventId, AnalyticsParameters{{kTrigger, value}});
    for (const auto& reporter : regList())
        if (reporter) reporter->OnEvent(eventId, value);
}

void AnalyticsGA::Event(const std::string& eventId, const std::string& value) {
    OnEvent(eventId, value);
}

void AnalyticsGA::OnEvent(const std::string& eventId, const std::string& parameterKey,
                          const AnalyticsValue& parameterVal) {
    OnEvent(eventId, AnalyticsParameters{{parameterKey, parameterVal}});
}

// Adds without looking for duplicates, so a reporter registered twice is called twice, and does
// not call its Init. Don't register from inside a reporter's OnEvent: push_back may move the
// vector that the sending loop is walking.
void AnalyticsGA::RegisterAnalytics(std::shared_ptr<IAnalytics> analytics) {
    regList().push_back(std::move(analytics));
}

std::vector<std::shared_ptr<IAnalytics>>& AnalyticsGA::regList() {
    return Run().regList;
}

void AnalyticsGA::SetLevel(int level) {
    // An equal level is dropped as well. With 5 stored, 5 sends nothing, while 6 is sent and
    // becomes the stored level. With nothing stored the comparison is against 0, so the first
    // level sent is 1 or higher.
    if (Korvane::Core::StoredInt(kLevelKey, 0) >= level) {
        engine::LogInfo("当前统计等级小于旧等级,放弃上报");
        return;
    }
    TalkingDataGA::OnEvent("等级", {{"Level", level}});
    Korvane::Core::SetStoredInt(kLevelKey, level);
}

// An empty text sends nothing, here and in BuyTip, OnEventReward and ChapterCompleted. SkipGame
// and BuyTip share one event name and are told apart by the parameter key.
void AnalyticsGA::SkipGame(const std::string& eventID) {
    if (!eventID.empty()) TalkingDataGA::OnEvent("看广告", {{"跳过小游戏", eventID}});
}

void AnalyticsGA::BuyTip(const std::string& eventID) {
    if (!eventID.empty()) TalkingDataGA::OnEvent("看广告", {{"购买提示", eventID}});
}

void AnalyticsGA::OnEventReward(const std::string& parameter) {
    if (!parameter.empty()) TalkingDataGA::OnEvent("广告统计", {{"激励广告", parameter}});
}

void AnalyticsGA::ChapterCompleted(const std::string& chapterID) {
    // The chapter becomes part of the event name: "3" gives "Chapter3_Completed". This goes
    // through OnEvent, so registered reporters receive it too.
    if (!chapterID.empty()) OnEvent("Chapter" + chapterID + "_Completed");
}

void AnalyticsGA::OnWatchIntAds() {
    TalkingDataGA::OnEvent("onWatchIntAds", {{"插页广告", 1}});
}

// The caller chooses the parameter key as well as its value; only the event name is fixed, as in
// OnWatchRewardAds.
void AnalyticsGA::OnStartWatchRewardAds(const std::string& key, const std::string& val) {
    TalkingDataGA::OnEvent("onStartWatchRewardAds", {{key, val}});
}

void AnalyticsGA::OnWatchRewardAds(const std::string& key, const std::string& val) {
    TalkingDataGA::OnEvent("onWatchRewardAds", {{key, val}});
}

// Sent through the facade, so registered reporters see these failures as well as TalkingDataGA.
void CosAnalytics::CosExc(const std::string& key, const std::string& value) {
    AnalyticsGA::OnEvent("cos_exc", key, value);
}

// ---- ChannelActive ----

void ChannelActive::Describe(engine::ClassBuilder<ChannelActive>& c) {
    // Each switch is registered under its member's name. A new channel needs the member, a line
    // here and a case in Awake.
    c.field("Oppo", &ChannelActive::Oppo);
    c.field("Vivo", &ChannelActive::Vivo);
    c.field("HuaWei", &ChannelActive::HuaWei);
    c.field("Xiaomi", &ChannelActive::Xiaomi);
    c.field("M4399", &ChannelActive::M4399);
    c.field("TapTap", &ChannelActive::TapTap);
    c.field("HYKB", &ChannelActive::HYKB);
    c.field("IOS_EN", &ChannelActive::IOS_EN);
    c.field("IOS_CN", &ChannelActive::IOS_CN);
    c.field("GooglePlay", &ChannelActive::GooglePlay);
    c.field("QMV", &ChannelActive::QMV);
    c.field("TX", &ChannelActive::TX);
    c.field("UC", &ChannelActive::UC);
    c.field("MZ", &ChannelActive::MZ);
    c.field("Samsung", &ChannelActive::Samsung);
    c.field("Baidu", &ChannelActive::Baidu);
    c.field("Nubia", &ChannelActive::Nubia);
    c.field("Qihoo360", &ChannelActive::Qihoo360);
    c.field("YYH", &ChannelActive::YYH);
    c.field("YLH", &ChannelActive::YLH);
}

void ChannelActive::Awake() {
    bool active = false;
    switch (Tools::Channel()) {
        case ChannelID::Oppo:
            active = Oppo;
            break;
        case ChannelID::Vivo:
            active = Vivo;
            break;
        case ChannelID::HuaWei:
            active = HuaWei;
            break;
        case ChannelID::Xiaomi:
            active = Xiaomi;
            break;
        case ChannelID::M4399:
            active = M4399;
            break;
        case ChannelID::TapTap:
            active = TapTap;
            break;
        case ChannelID::HYKB:
            active = HYKB;
            break;
        case ChannelID::IOS_EN:
            active = IOS_EN;
            break;
        case ChannelID::IOS_CN:
            active = IOS_CN;
            break;
        case ChannelID::GooglePlay:
            active = GooglePlay;
            break;
        // A channel without a case leaves active false, so the object is switched off there.
        default:
            break;
    }
    // Awake only ever switches the object off; it does not activate one.
    if (!active) gameObject()->SetActive(false);
}

}  // namespace K_SDK
