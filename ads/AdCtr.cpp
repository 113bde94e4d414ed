/*
 * Owns the registered ad plug-ins in m_AdDic and spreads the game's ad calls over them. Choosing a
 * plug-in is mostly left to AdBanner, AdInterstitial and AdReward, which receive the map, and for
 * some shows also the look counters that Init clears. Update, exit and login go to every plug-in
 * in turn. Register plug-ins before Init, since it runs RegisterInit only on those in the map at
 * that moment.
 */
#include "ads/AdCtr.h"

#include "ads/AdSelection.h"
#include "core/log.h"
#include "platform/engine/log.h"

namespace K_SDK {

// One shared set, made on first use. bdTrackInit has to be set before AdCtr::Init to be run by it;
// an empty hook is skipped.
AdCtr::Hooks& AdCtr::Hooks::Get() {
    static Hooks hooks;
    return hooks;
}

void AdCtr::Init() {
    lookCount = {};
    lookInterstitialCount = {};
    // The 4399 network's plug-in creates nothing in this game, so its creation is left out.
    if (const auto& bdTrackInit = Hooks::Get().bdTrackInit) bdTrackInit();
    for (AdBase* ad : m_AdDic.Values())
        ad->RegisterInit();
}

void AdCtr::RegisterAd(std::unique_ptr<AdBase> ad) {
    if (!ad) return;
    // Read before the move below, after which ad is null.
    const ADTYPE type = ad->adType;
    // The first plug-in of a type stays; the refused one is destroyed when its unique_ptr goes out
    // of scope.
    if (m_AdDic.ContainsKey(type)) {
        engine::LogWarning("===已经创建过了:" + ToString(type));
        return;
    }
    m_AdDic.Add(type, std::move(ad));
    engine::LogInfo("===RegisterAd:" + ToString(type));
}

void AdCtr::Update() {
    for (AdBase* ad : m_AdDic.Values())
        ad->Update();
}

namespace {

bool Report(const AdReadiness& r, const char* line) {
    // The line is logged only when something is ready and the list names it; the returned answer
    // does not depend on the list.
    if (r.ready && !r.list.empty()) Log::i(line + r.list);
    return r.ready;
}

}  // namespace

bool AdCtr::IsBannerReady(ADTYPE t) {
    return Report(AdBanner::IsBannerReady(m_AdDic, t), "===准备好了的Banner广告===:");
}
void AdCtr::ShowBannerAd(ADTYPE t) {
    // Checks through this class's own query, so each show request also logs the ready list. The
    // cube and feed shows pass straight on without this check.
    if (IsBannerReady(t)) AdBanner::ShowBannerAd(m_AdDic, t);
}
void AdCtr::HideBannerAd() {
    AdBanner::HideBannerAd(m_AdDic);
}
bool AdCtr::IsCubeReady(ADTYPE t) {
    return Report(AdBanner::IsCubeBannerReady(m_AdDic, t), "===准备好了的 中间方形 Banner广告===:");
}
void AdCtr::ShowClueAd(ADTYPE t) {
    AdBanner::ShowCubeBannerAd(m_AdDic, t);
}
void AdCtr::HideClueAd() {
    AdBanner::HideCubeBannerAd(m_AdDic);
}
bool AdCtr::IsExpressFeedReady(ADTYPE t) {
    return Report(AdBanner::IsExpressFeedReady(m_AdDic, t), "===准备好了的 信息流广告===:");
}
void AdCtr::ShowExpressFeedAd(ADTYPE t) {
    AdBanner::ShowExpressFeedAd(t, m_AdDic);
}
void AdCtr::HideExpressFeedAd() {
    AdBanner::HideExpressFeedAd(m_AdDic);
}

bool AdCtr::IsInterAdReady(ADTYPE t) {
    return Report(AdInterstitial::IsInterAdReady(t, m_AdDic), "===准备好了的插页广告===:");
}
bool AdCtr::RequestInterstitialAd(ADTYPE t) {
    // Only A_Config goes through the configured show with lookInterstitialCount; other types are
    // requested without the counters.
    if (t == ADTYPE::A_Config)
        return AdInterstitial::ShowInterstitialAdConfig(lookInterstitialCount, m_AdDic);
    return AdInterstitial::ShowInterstitialAd(t, m_AdDic);
}
void AdCtr::ShowInterstitialAdConfig() {
    AdInterstitial::ShowInterstitialAdConfig(lookInterstitialCount, m_AdDic);
}

bool AdCtr::IsRewardAdReady(ADTYPE t) {
    return Report(AdReward::IsRewardAdReady(t, m_AdDic), "===准备好了的激励广告===:");
}
bool AdCtr::IsRewardAdOk2(ADTYPE t) {
    // The same answer as IsRewardAdReady, without its log line.
    return AdReward::IsRewardAdReady(t, m_AdDic).ready;
}
bool AdCtr::RequestRewardAd(ADTYPE t) {
    return AdReward::ShowRewardAd(lookCount, t, m_AdDic);
}

void AdCtr::OnExitGame() {
    for (AdBase* ad : m_AdDic.Values())
        ad->OnExitGame();
}
void AdCtr::LoginAccount() {
    for (AdBase* ad : m_AdDic.Values())
        ad->LoginAccount();
}

// Stops at the first ready plug-in. Each one clears errorMsg before answering, so after a failure
// it holds only the last plug-in's text, and it is empty when none is registered.
bool AdCtr::IsInterAdReady(std::string& errorMsg) {
    errorMsg.clear();
    for (AdBase* ad : m_AdDic.Values())
        if (ad->IsInterAdReady(errorMsg)) return true;
    return false;
}
bool AdCtr::IsRewardAdReady(std::string& errorMsg) {
    errorMsg.clear();
    for (AdBase* ad : m_AdDic.Values())
        if (ad->IsRewardAdReady(errorMsg)) return true;
    return false;
}
AdBase* AdCtr::GetFirstReadyAd() {
    return AdReward::GetFirstReadyAd(m_AdDic);
}
bool AdCtr::ShowRewardAd(AdInfoAction receivedReward, AdInfoAction startShow,
                         AdInfoAction closeAd) {
    return AdReward::ShowRewardAd(std::move(receivedReward), std::move(startShow),
                                  std::move(closeAd), GetFirstReadyAd());
}
bool AdCtr::ShowInterstitialAd(AdInfoAction receivedReward, AdInfoAction startShow,
                               AdInfoAction closeAd) {
    std::string errorMsg;
    for (AdBase* ad : m_AdDic.Values()) {
        // The callbacks can be moved inside the loop because the first ready plug-in ends it. If
        // that show returns false, no other plug-in is tried; the error texts gathered on the way
        // are dropped.
        if (ad->IsInterAdReady(errorMsg))
            return AdInterstitial::ShowInterstitialAd(std::move(receivedReward),
                                                      std::move(startShow), std::move(closeAd), ad);
    }
    return false;
}

}  // namespace K_SDK
