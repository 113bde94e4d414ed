/*
 * Runs the life of each ad unit: load, readiness, show, and the reload after a failure or a close.
 * Init subscribes to the SDK's reports and starts the first load; On brings every report to the
 * main thread and drops those for other units. A load's answer updates load_, the eCPM and
 * adInfoDic, from which MakeAdInfo later builds the records given to callbacks and events. The
 * rewarded and interstitial classes share this base and differ in the SDK calls they make and the
 * events they send. An interstitial can also stand in for a rewarded video and then reports as
 * one.
 */
#include "ads/MaxSdkPlacement.h"

#include <algorithm>
#include <any>
#include <charconv>

#include "ads/MaxSdkAdapter.h"
#include "core/DelayCallAction.h"
#include "core/EventCenter.h"
#include "core/MainThreadDispatcher.h"
#include "core/tools.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace {

using Korvane::Core::EventCenter;
using Korvane::Core::EventCenterName;

// The shortest text that reads back as the same number ("2", "0.5").
std::string Number(double value) {
    char buffer[32];
    // to_chars writes no terminating null, so the string is built from the start and the returned
    // end.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

std::string Format(std::string_view pattern, const std::string& a0, const std::string& a1 = {}) {
    std::string out(pattern);
    auto put = [&out](std::string_view mark, const std::string& value) {
        // Only the first occurrence of a mark is replaced, and a pattern without the mark is left
        // as it is.
        if (auto at = out.find(mark); at != std::string::npos) out.replace(at, mark.size(), value);
    };
    put("{0}", a0);
    put("{1}", a1);
    return out;
}

double MonotonicNow() {
    // Load starts and stall checks must read this same clock, since Stalled subtracts one from the
    // other.
    return engine::Engine::Get().time().realtimeSinceStartup;
}

constexpr const char* kReward = "reward";
constexpr const char* kInterstital = "interstital";

}  // namespace

// ---- load state ----

void MaxSdkLoadState::Started(double now) {
    pending = true;
    startedAt = now;
}

bool MaxSdkLoadState::Stalled(double now) const {
    // An answered load is not pending and so cannot stall, however long ago it began.
    return pending && now - startedAt > kStallSeconds;
}

void MaxSdkLoadState::Loaded() {
    pending = false;
    // The next failure after a success starts again from the shortest wait.
    failures = 0;
}

float MaxSdkLoadState::Failed() {
    pending = false;
    ++failures;
    float wait = kFirstRetrySeconds;
    // The wait doubles with each failure in a row: the third runs the loop twice and gives four
    // times the first wait, unless the cap is lower. Stopping at the cap keeps a long run of
    // failures from growing the number without bound.
    for (int i = 1; i < failures && wait < kMaxRetrySeconds; ++i)
        wait *= 2;
    return std::min(wait, kMaxRetrySeconds);
}

// ---- placement ----

MaxSdkPlacement::MaxSdkPlacement(MaxSdkAdapter& owner, std::shared_ptr<vendor::MediationSdk> sdk)
    : owner_(owner), sdk_(std::move(sdk)), mainThread_(std::this_thread::get_id()) {}

MaxSdkPlacement::~MaxSdkPlacement() {
    // Leaves the SDK's events. A report already queued for the main thread can still run
    // afterwards, but finds its weak pointer expired.
    for (auto& leave : unsubscribe_)
        leave();
}

template <class P, class... A>
std::function<void(const std::string&, const A&...)> MaxSdkPlacement::On(
    void (P::*fn)(const A&...)) {
    // weak_from_this works only once a shared_ptr owns the object, so handlers are made from Init,
    // after Make has returned, and not in the constructor.
    std::weak_ptr<MaxSdkPlacement> weak = weak_from_this();
    const std::thread::id mainThread = mainThread_;
    return [weak, fn, mainThread](const std::string& id, const A&... args) {
        // The id and arguments are copied, because a queued step runs after the SDK's call has
        // returned and its references may be gone.
        auto run = [weak, fn, id, args...] {
            auto self = weak.lock();
            // Reports are multicast: every placement of the kind hears every unit's.
            if (!self || id != self->adUnitId) return;
            (static_cast<P*>(self.get())->*fn)(args...);
        };
        if (std::this_thread::get_id() == mainThread)
            run();
        else
            Korvane::Core::MainThreadDispatcher::Enqueue(run);
    };
}

void MaxSdkPlacement::Init(const std::string& id) {
    adUnitId = id;
    // With no id the placement neither subscribes nor loads, and IsReady stays false.
    if (adUnitId.empty()) {
        engine::LogInfo(EmptyIdLine());
        return;
    }
    // Subscribing comes first, so that an answer given during the load call is not missed.
    Subscribe();
    Load();
}

void MaxSdkPlacement::StartLoad() {
    load_.Started(MonotonicNow());
}

bool MaxSdkPlacement::IsReady() {
    if (adUnitId.empty()) return false;
    // Asking for readiness can itself start a load: one that has gone unanswered past the stall
    // limit is requested again, and the answer is false for now.
    if (load_.Stalled(MonotonicNow())) {
        Load();
        return false;
    }
    return SdkReady();
}

double MaxSdkPlacement::Ecpm(double revenue) {
    // Revenue is per impression and eCPM per thousand, so 0.0125 becomes 12.5. A negative revenue
    // becomes 0, which keeps prices comparable with the values CurEcpm gives when no ad is ready.
    return std::max(revenue * 1000, 0.0);
}

Korvane::Core::AdInfo MaxSdkPlacement::MakeAdInfo(const std::string& adType) const {
    Korvane::Core::AdInfo info;
    info.ad_platform = "AppLovin";
    info.currency = "USD";
    info.adType = adType;
    // Before the first successful load there is no entry, and the record carries just the
    // platform, currency and ad type.
    if (auto it = adInfoDic.find(adUnitId); it != adInfoDic.end()) {
        info.ad_source = it->second.networkName;
        info.ad_unit_name = it->second.adUnitIdentifier;
        info.ad_format = it->second.adFormat;
        info.revenue = it->second.revenue;
        info.ecpm = Ecpm(it->second.revenue);
    }
    return info;
}

void MaxSdkPlacement::LoadedAnswer(const vendor::MediationAdInfo& info) {
    load_.Loaded();
    // The eCPM kept here is the one CurEcpm reports; a later revenue report changes adInfoDic but
    // not this value.
    m_ecpm = Ecpm(info.revenue);
    loadErrorMessage.clear();
    adInfoDic[adUnitId] = info;
}

void MaxSdkPlacement::FailedAnswer(const vendor::MediationErrorInfo& error) {
    loadErrorMessage = Format("errorCode:{0}  errorMessage:{1}",
                              vendor::MediationErrorCodeName(error.code), error.message);
    // Failed both ends the pending state and gives the wait, so each failure must pass through it
    // exactly once.
    ReloadAfter(load_.Failed());
}

void MaxSdkPlacement::ReloadAfter(float seconds) {
    auto* host = Korvane::Core::DelayCallAction::Instance();
    if (!host) return;
    // The delayed call holds the placement weakly, so a waiting reload does not keep it alive.
    std::weak_ptr<MaxSdkPlacement> weak = weak_from_this();
    host->DelayStart(seconds, [weak] {
        if (auto self = weak.lock()) self->Load();
    });
}

void MaxSdkPlacement::ReloadUnlessHeld() {
    // A display refused while another ad is on screen leaves this unit's ad loaded; asking
    // for it again would get no answer, and the stall rule would then call it not ready.
    if (SdkReady()) return;
    Load();
}

void MaxSdkPlacement::Displayed() {
    // The kind was set by ShowAd before the SDK was asked to show. The plug-in is optional and may
    // have been cleared by then.
    if (AdBase* plugin = owner_.plugin()) plugin->OnAdDisplayed(showKind_);
}

// ---- rewarded ----

std::shared_ptr<MaxSdkReward> MaxSdkReward::Make(MaxSdkAdapter& owner,
                                                 std::shared_ptr<vendor::MediationSdk> sdk) {
    return std::shared_ptr<MaxSdkReward>(new MaxSdkReward(owner, std::move(sdk)));
}

void MaxSdkReward::Subscribe() {
    vendor::RewardedAdEvents& e = sdk_->Rewarded;
    Listen(e.OnAdLoaded, On(&MaxSdkReward::OnLoaded));
    Listen(e.OnAdLoadFailed, On(&MaxSdkReward::OnLoadFailed));
    Listen(e.OnAdDisplayFailed, On(&MaxSdkReward::OnDisplayFailed));
    Listen(e.OnAdDisplayed, On(&MaxSdkReward::OnDisplayed));
    Listen(e.OnAdClicked, On(&MaxSdkReward::OnClicked));
    Listen(e.OnAdHidden, On(&MaxSdkReward::OnHidden));
    Listen(e.OnAdReceivedReward, On(&MaxSdkReward::OnReward));
    Listen(e.OnAdRevenuePaid, On(&MaxSdkReward::OnRevenuePaid));
}

bool MaxSdkReward::SdkReady() {
    return sdk_->IsRewardedAdReady(adUnitId);
}

void MaxSdkReward::LoadReward() {
    if (adUnitId.empty()) {
        engine::LogInfo("==AppLovin 激励广告ID为空 跳过加载");
        return;
    }
    loadTime = K_SDK::Tools::GetServerTime();
    // Marked as started before the SDK is called: if the answer came during the call, starting
    // afterwards would leave the load pending and later count it as stalled.
    StartLoad();
    engine::LogInfo("==AppLovin 激励广告开始加载:" + adUnitId);
    sdk_->LoadRewardedAd(adUnitId);
}

double MaxSdkReward::CurEcpm() {
    // Goes through IsReady, so asking for the price can also restart a stalled load.
    return IsReady() ? m_ecpm : 0;
}

void MaxSdkReward::ShowAd(AdInfoAction receivedRewardAction, AdInfoAction startShowAction,
                          AdInfoAction closeAdAction) {
    receivedReward = std::move(receivedRewardAction);
    startShow = std::move(startShowAction);
    closeAd = std::move(closeAdAction);
    if (!IsReady()) {
        engine::LogInfo("==AppLovin  激励广告还未准备好");
        return;
    }
    // Set only once the show goes ahead, because Displayed passes it on to the plug-in.
    showKind_ = AdShowKind::Reward;
    // Runs before the SDK shows the ad, so its record holds the figures from the load, not the
    // revenue finally paid.
    if (startShow) startShow(MakeAdInfo(kReward));
    sdk_->ShowRewardedAd(adUnitId);
}

void MaxSdkReward::OnLoaded(const vendor::MediationAdInfo& info) {
    isLoadCall = true;
    LoadedAnswer(info);
    engine::LogInfo(Format("==AppLovin 激励广告加载成功:{0} Ecpm:{1}", adUnitId, Number(m_ecpm)));
    engine::LogInfo(Format("MaxAd 激励广告 Ecpm:{0}", Number(m_ecpm)));
}

void MaxSdkReward::OnLoadFailed(const vendor::MediationErrorInfo& error) {
    isLoadCall = true;
    engine::LogInfo(Format("==AppLovin  激励广告加载失败:{0}  errorCode:{1}", adUnitId,
                           vendor::MediationErrorCodeName(error.code)));
    // Must precede the event, which carries the loadErrorMessage that this call fills in.
    FailedAnswer(error);
    EventCenter::SendEvent("AppLovinLoadFailed", loadErrorMessage);
}

void MaxSdkReward::OnDisplayFailed(const vendor::MediationErrorInfo& error,
                                   const vendor::MediationAdInfo&) {
    isLoadCall = true;
    engine::LogInfo(Format("==AppLovin 激励广告展示失败:{0}  errorCode:{1}", adUnitId,
                           vendor::MediationErrorCodeName(error.code)));
    EventCenter::SendEvent(EventCenterName::RewardFail, false);
    // Reloads only if the SDK no longer holds a ready ad for this unit.
    ReloadUnlessHeld();
}

void MaxSdkReward::OnDisplayed(const vendor::MediationAdInfo&) {
    isLoadCall = true;
    engine::LogInfo("==AppLovin OnRewardedAdDisplayed");
    Displayed();
    Korvane::Core::AdInfo info = MakeAdInfo(kReward);
    engine::LogInfo(Format("==AppLovin SendAdShow 激励广告价值回调:{0}  ecpm:{1}", adUnitId,
                           Number(info.ecpm)));
    EventCenter::SendEvent(EventCenterName::AdPlayInfo, info);
}

void MaxSdkReward::OnClicked(const vendor::MediationAdInfo&) {
    isLoadCall = true;
    engine::LogInfo("==AppLovin OnRewardedAdClicked");
}

void MaxSdkReward::OnHidden(const vendor::MediationAdInfo&) {
    isLoadCall = true;
    engine::LogInfo("==AppLovin 奖励广告关闭");
    // Sent on every close, whether or not a reward was earned; the reward has its own report,
    // handled in OnReward.
    EventCenter::SendEvent(EventCenterName::RewardClose);
    if (closeAd) closeAd(MakeAdInfo(kReward));
    ReloadAfter(1);
}

void MaxSdkReward::OnReward(const vendor::MediationReward&, const vendor::MediationAdInfo&) {
    isLoadCall = true;
    engine::LogInfo("==AppLovin  激励广告发放奖励:" + adUnitId);
    EventCenter::SendEvent(EventCenterName::RewardComplete);
    if (receivedReward) receivedReward(MakeAdInfo(kReward));
}

void MaxSdkReward::OnRevenuePaid(const vendor::MediationAdInfo& info) {
    isLoadCall = true;
    // Replaces the figures from the load, so the AdRevenue record carries the revenue in this
    // report.
    adInfoDic[adUnitId] = info;
    Korvane::Core::AdInfo record = MakeAdInfo(kReward);
    engine::LogInfo(
        Format("==AppLovin 激励广告价值回调:{0}  ecpm:{1}", adUnitId, Number(record.ecpm)));
    EventCenter::SendEvent(EventCenterName::AdRevenue, record);
}

// ---- interstitial ----

std::shared_ptr<MaxSdkInterstital> MaxSdkInterstital::Make(
    MaxSdkAdapter& owner, std::shared_ptr<vendor::MediationSdk> sdk) {
    return std::shared_ptr<MaxSdkInterstital>(new MaxSdkInterstital(owner, std::move(sdk)));
}

void MaxSdkInterstital::Subscribe() {
    vendor::FullscreenAdEvents& e = sdk_->Interstitial;
    Listen(e.OnAdLoaded, On(&MaxSdkInterstital::OnLoaded));
    Listen(e.OnAdLoadFailed, On(&MaxSdkInterstital::OnLoadFailed));
    Listen(e.OnAdDisplayFailed, On(&MaxSdkInterstital::OnDisplayFailed));
    Listen(e.OnAdDisplayed, On(&MaxSdkInterstital::OnDisplayed));
    Listen(e.OnAdHidden, On(&MaxSdkInterstital::OnHidden));
    Listen(e.OnAdRevenuePaid, On(&MaxSdkInterstital::OnRevenuePaid));
}

bool MaxSdkInterstital::SdkReady() {
    return sdk_->IsInterstitialReady(adUnitId);
}

void MaxSdkInterstital::LoadInterstitial() {
    if (adUnitId.empty()) {
        engine::LogInfo("MaxAd 插页广告ID为空 跳过加载");
        return;
    }
    StartLoad();
    sdk_->LoadInterstitial(adUnitId);
}

double MaxSdkInterstital::CurEcpm() {
    // Prices of loaded ads are never below 0, so -99 makes an unready interstitial lose every
    // comparison with the rewarded ad, even one priced at 0.
    return IsReady() ? m_ecpm : -99;
}

void MaxSdkInterstital::ShowAd(AdInfoAction receivedRewardAction, AdInfoAction startShowAction,
                               AdInfoAction closeAdAction, bool isReceivedRewardShow,
                               AdShowKind kind) {
    isReceivedReward = isReceivedRewardShow;
    receivedReward = std::move(receivedRewardAction);
    startShow = std::move(startShowAction);
    closeAd = std::move(closeAdAction);
    if (!IsReady()) {
        engine::LogInfo("==AppLovin  插页广告还未准备好");
        return;
    }
    showKind_ = isReceivedReward ? AdShowKind::Reward : kind;
    if (startShow) startShow(MakeAdInfo(kInterstital));
    sdk_->ShowInterstitial(adUnitId);
}

void MaxSdkInterstital::OnLoaded(const vendor::MediationAdInfo& info) {
    LoadedAnswer(info);
    engine::LogInfo(Format("==AppLovin 插页广告加载成功:{0} Ecpm:{1}", adUnitId, Number(m_ecpm)));
}

void MaxSdkInterstital::OnLoadFailed(const vendor::MediationErrorInfo& error) {
    engine::LogInfo(Format("==AppLovin  插页广告加载失败:{0}  errorCode:{1}", adUnitId,
                           vendor::MediationErrorCodeName(error.code)));
    // Stores the error text that the adapter returns from its readiness query, then schedules the
    // retry.
    FailedAnswer(error);
}

void MaxSdkInterstital::OnDisplayFailed(const vendor::MediationErrorInfo& error,
                                        const vendor::MediationAdInfo&) {
    engine::LogInfo(Format("==AppLovin  插页广告展示失败:{0}  errorCode:{1}", adUnitId,
                           vendor::MediationErrorCodeName(error.code)));
    // A rewarded request that this show stood in for must still hear that it failed.
    if (isReceivedReward) {
        isReceivedReward = false;
        EventCenter::SendEvent(EventCenterName::RewardFail, false);
    }
    ReloadUnlessHeld();
}

void MaxSdkInterstital::OnDisplayed(const vendor::MediationAdInfo&) {
    engine::LogInfo("==AppLovin 插页广告展示成功");
    Displayed();
    Korvane::Core::AdInfo info = MakeAdInfo(kInterstital);
    engine::LogInfo(Format("==AppLovin SendAdShow 插页广告价值回调:{0}  ecpm:{1}", adUnitId,
                           Number(info.ecpm)));
    EventCenter::SendEvent(EventCenterName::AdPlayInfo, info);
}

void MaxSdkInterstital::OnHidden(const vendor::MediationAdInfo&) {
    // The flag is copied and cleared before any event or callback runs, so a show started from one
    // of them can set it afresh without it being wiped here.
    const bool standIn = isReceivedReward;
    isReceivedReward = false;
    if (standIn) {
        engine::LogInfo("==AppLovin  插页广告发放奖励:" + adUnitId);
        EventCenter::SendEvent(EventCenterName::RewardComplete);
        if (receivedReward) receivedReward(MakeAdInfo(kReward));
    }
    engine::LogInfo("==AppLovin 插页广告关闭:" + adUnitId);
    // Standing in, the close ends the rewarded request, not an interstitial one.
    EventCenter::SendEvent(standIn ? EventCenterName::RewardClose
                                   : EventCenterName::InterstitialClose);
    // Follows both kinds of close, so a listener that only needs to know that the ad is gone can
    // use this one event.
    EventCenter::SendEvent(EventCenterName::AdClose);
    if (standIn && closeAd) closeAd(MakeAdInfo(kReward));
    ReloadAfter(1);
}

void MaxSdkInterstital::OnRevenuePaid(const vendor::MediationAdInfo& info) {
    // Stored first because MakeAdInfo reads its figures from this entry.
    adInfoDic[adUnitId] = info;
    Korvane::Core::AdInfo record = MakeAdInfo(kInterstital);
    engine::LogInfo(
        Format("==AppLovin 插页广告价值回调:{0}  ecpm:{1}", adUnitId, Number(record.ecpm)));
    EventCenter::SendEvent(EventCenterName::AdRevenue, record);
}
