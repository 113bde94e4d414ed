/*
 * Forwards ad requests to a network's bridges: plain calls go to m_IAd, callback-style calls to
 * m_INewAd. Counting a show takes two steps that meet in expectedShows_: the request marks its
 * kind as waiting, and OnAdDisplayed later clears the mark, counts the show and may announce it.
 * The remaining helpers find a plug-in's configuration text and report setup mistakes through the
 * native alert.
 */
#include "ads/AdBase.h"

#include "core/EventCenter.h"
#include "core/tools.h"
#include "facade/KSDK.h"
#include "net/UserData.h"
#include "platform/engine/asset.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"

using K_SDK::ADTYPE;

namespace {

constexpr const char* kNoNewAd = "== m_INewAd is null";

void Alert(const std::string& message) {
    K_SDK::Tools::ShowNativeAlert("警告", message, "确定", "", nullptr, nullptr);
}

}  // namespace

// The requested type is dropped and the bridge is asked with A_Auto; the banner and cube calls and
// the plain interstitial readiness query all do this.
bool AdBase::IsBannerReady(ADTYPE) {
    return m_IAd && m_IAd->IsBannerReady(ADTYPE::A_Auto);
}
void AdBase::ShowBannerAd(ADTYPE) {
    if (m_IAd) m_IAd->ShowBannerAd(ADTYPE::A_Auto);
}
void AdBase::HideBannerAd() {
    if (m_IAd) m_IAd->HideBannerAd();
}
bool AdBase::IsCubeReady(ADTYPE) {
    return m_IAd && m_IAd->IsCubeReady(ADTYPE::A_Auto);
}
void AdBase::ShowClueAd(ADTYPE) {
    if (m_IAd) m_IAd->ShowClueAd(ADTYPE::A_Auto);
}
void AdBase::HideClueAd() {
    if (m_IAd) m_IAd->HideClueAd();
}
bool AdBase::IsInterAdReady(ADTYPE) {
    return m_IAd && m_IAd->IsInterAdReady(ADTYPE::A_Auto);
}
bool AdBase::IsInterAd_WaitTimeReady(ADTYPE adtype) {
    return m_IAd && m_IAd->IsInterAd_WaitTimeReady(adtype);
}
// Does not call ExpectDisplay, so this request by itself gives OnAdDisplayed nothing to count; the
// same holds for ShowRewardAdConfig and ShowRewardAd2.
void AdBase::ShowInterstitialAd_WaitTime(ADTYPE adtype) {
    if (m_IAd) m_IAd->ShowInterstitialAd_WaitTime(adtype);
}
void AdBase::ShowInterstitialAd(ADTYPE adtype) {
    if (!m_IAd) return;
    // Marked before the bridge is called, so that a display reported from inside that call is
    // still counted.
    ExpectDisplay(AdShowKind::Interstitial, true);
    m_IAd->ShowInterstitialAd(adtype);
}
bool AdBase::IsRewardAdReady(ADTYPE adtype) {
    return m_IAd && m_IAd->IsRewardAdReady(adtype);
}
void AdBase::ShowRewardAd(ADTYPE adtype) {
    if (!m_IAd) return;
    ExpectDisplay(AdShowKind::Reward, true);
    m_IAd->ShowRewardAd(adtype);
}
void AdBase::ShowRewardAdConfig() {
    if (m_IAd) m_IAd->ShowRewardAdConfig();
}
void AdBase::ShowRewardAd2() {
    if (m_IAd) m_IAd->ShowRewardAd2();
}
bool AdBase::IsFullScreenVideoAdReady() {
    return m_IAd && m_IAd->IsFullScreenVideoAdReady();
}
void AdBase::ShowFullScreenVideoAd() {
    if (!m_IAd) return;
    ExpectDisplay(AdShowKind::FullScreenVideo, true);
    m_IAd->ShowFullScreenVideoAd();
}
bool AdBase::IsExpressFeedReady(ADTYPE adtype) {
    return m_IAd && m_IAd->IsExpressFeedReady(adtype);
}
void AdBase::ShowExpressFeedAd(ADTYPE adtype) {
    if (m_IAd) m_IAd->ShowExpressFeedAd(adtype);
}
void AdBase::HideExpressFeedAd() {
    if (m_IAd) m_IAd->HideExpressFeedAd();
}
void AdBase::OnExitGame() {
    if (m_IAd) m_IAd->OnExitGame();
}

bool AdBase::IsInterAdReady(std::string& errorMsg) {
    // Cleared first so that a missing bridge leaves no stale text from an earlier query; that
    // reason goes to the log only.
    errorMsg.clear();
    if (!m_INewAd) {
        engine::LogError(kNoNewAd);
        return false;
    }
    return m_INewAd->IsInterstitialAdReady(errorMsg);
}

bool AdBase::IsRewardAdReady(std::string& errorMsg) {
    errorMsg.clear();
    if (!m_INewAd) {
        engine::LogError(kNoNewAd);
        return false;
    }
    return m_INewAd->IsRewardAdReady(errorMsg);
}

void AdBase::ShowInterstitialAd(AdInfoAction receivedReward, AdInfoAction startShow,
                                AdInfoAction closeAd) {
    if (!m_INewAd) {
        engine::LogError(kNoNewAd);
        return;
    }
    // With announce false the display is still counted in the user record, but no event is sent.
    ExpectDisplay(AdShowKind::Interstitial, false);
    m_INewAd->ShowInterstitialAd(std::move(receivedReward), std::move(startShow),
                                 std::move(closeAd));
}

void AdBase::ShowRewardAd(AdInfoAction receivedReward, AdInfoAction startShow,
                          AdInfoAction closeAd) {
    if (!m_INewAd) {
        engine::LogError(kNoNewAd);
        return;
    }
    ExpectDisplay(AdShowKind::Reward, false);
    m_INewAd->ShowRewardAd(std::move(receivedReward), std::move(startShow), std::move(closeAd));
}

// Overwrites the entry instead of adding to it. Two requests of one kind before a display count as
// one, and the later announce flag wins: a plain request followed by a callback-style one gives
// one count and no event.
void AdBase::ExpectDisplay(AdShowKind kind, bool announce) {
    // The enum value is the array index, so a new AdShowKind also needs a larger expectedShows_.
    expectedShows_[static_cast<std::size_t>(kind)] = {true, announce};
}

void AdBase::OnAdDisplayed(AdShowKind kind) {
    ExpectedShow& expected = expectedShows_[static_cast<std::size_t>(kind)];
    if (!expected.waiting) return;
    // Cleared before the event goes out, so a listener that requests another show of this kind
    // sets a fresh mark that is not wiped afterwards.
    expected.waiting = false;
    using Korvane::Core::EventCenter;
    using Korvane::Core::EventCenterName;
    switch (kind) {
        case AdShowKind::Reward:
            if (expected.announce)
                EventCenter::SendEvent(EventCenterName::PlayVideoName, K_SDK::ToString(adType));
            K_SDK::UserData::GetData().AddAdRewardCount();
            break;
        case AdShowKind::Interstitial:
            if (expected.announce)
                EventCenter::SendEvent(EventCenterName::PlayInterstitialName,
                                       K_SDK::ToString(adType));
            K_SDK::UserData::GetData().AddAdInterCount();
            break;
        // Shares the interstitial event but adds to neither user record counter.
        case AdShowKind::FullScreenVideo:
            if (expected.announce)
                EventCenter::SendEvent(EventCenterName::PlayInterstitialName,
                                       K_SDK::ToString(adType));
            break;
    }
}

void AdBase::WarnCreatedTwice(ADTYPE type) {
    engine::LogWarning("== 已经创建过了:" + K_SDK::ToString(type));
}

// Stops at the first empty id, so several missing ids raise one alert; an empty list raises none.
void AdBase::CheckID(ADTYPE type, const std::vector<std::string>& appID) {
    for (const std::string& id : appID) {
        if (id.empty()) {
            Alert("未配置 " + K_SDK::ToString(type) + " 相关ID");
            return;
        }
    }
}

std::optional<std::string> AdBase::LoadConfigText(std::string_view typeName,
                                                  const std::string& assetName) {
    const std::string channel = K_SDK::KSDK::ChannelName();
    const std::string path =
        "KSDK/" + K_SDK::Tools::GetPlatformName() + "/" + channel + "/" + assetName;
    // The channel is a folder in the path, so an empty or "IOS" name is refused before any load,
    // even if a root asset exists.
    if (channel.empty()) {
        Alert("未发现" + std::string(typeName) + "配置 对应的渠道名称");
        return std::nullopt;
    }
    if (channel == "IOS") {
        Alert("渠道选择错误,当前为安卓渠道,但是你选择的是IOS渠道配置");
        return std::nullopt;
    }
    auto text = engine::Resources::Load<engine::TextAsset>(path);
    // The root asset is a fallback shared by channels without a folder of their own. When both
    // loads fail, the alert names only the channel path.
    if (!text) text = engine::Resources::Load<engine::TextAsset>(assetName);
    if (!text) {
        Alert("没找到广告配置文件: Resources/" + path);
        return std::nullopt;
    }
    return std::string(text->text());
}
