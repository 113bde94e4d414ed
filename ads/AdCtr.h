// The ad plug-in registry: the plug-ins by network type, their start and per-frame hooks, and
// every request of the ad facade handed to the selection rules.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ads/ADTYPE.h"
#include "ads/AdBase.h"
#include "ads/AdMap.h"
#include "ads/IAdInterface.h"

namespace K_SDK {

// The network the weighted choice played last and how many times in a row.
struct LookCount {
    ADTYPE type = ADTYPE::A_Auto;
    std::int32_t count = 0;
};

class AdCtr : public IAdInterface {
  public:
    // What the registry's start asks of subsystems built above the ads (the attribution
    // tracker's start); an empty one is skipped.
    struct Hooks {
        std::function<void()> bdTrackInit;
        static Hooks& Get();
    };

    AdCtr() = default;
    AdCtr(const AdCtr&) = delete;
    AdCtr& operator=(const AdCtr&) = delete;

    LookCount lookCount;
    LookCount lookInterstitialCount;
    AdMap m_AdDic;

    void Init() override;
    // Keeps the plug-in under its adType; a second one for a taken type is refused with a
    // warning and dropped, the first stays.
    void RegisterAd(std::unique_ptr<AdBase> ad);
    void RetryInitSdk() override {}
    void Update();

    bool IsBannerReady(ADTYPE t) override;
    void ShowBannerAd(ADTYPE t) override;
    void HideBannerAd() override;
    bool IsCubeReady(ADTYPE t) override;
    void ShowClueAd(ADTYPE t) override;
    void HideClueAd() override;
    bool IsExpressFeedReady(ADTYPE t) override;
    void ShowExpressFeedAd(ADTYPE t) override;
    void HideExpressFeedAd() override;

    bool IsInterAdReady(ADTYPE t) override;
    void ShowInterstitialAd(ADTYPE t) override { RequestInterstitialAd(t); }
    void ShowInterstitialAdConfig();
    // The pacing gate lives in the facade: never ready here, and the request does nothing.
    bool IsInterAd_WaitTimeReady(ADTYPE) override { return false; }
    void ShowInterstitialAd_WaitTime(ADTYPE) override {}

    bool IsRewardAdReady(ADTYPE t) override;
    bool IsRewardAdOk2(ADTYPE t);
    void ShowRewardAd(ADTYPE t) override { RequestRewardAd(t); }
    void ShowRewardAdConfig() override { RequestRewardAd(ADTYPE::A_Auto); }
    void ShowRewardAd2() override { RequestRewardAd(ADTYPE::A_Auto); }

    bool IsFullScreenVideoAdReady() override { return false; }
    void ShowFullScreenVideoAd() override {}
    void OnExitGame() override;
    void LoginAccount();

    // The callback-style requests: the first plug-in in registration order that is ready.
    bool IsInterAdReady(std::string& errorMsg);
    bool IsRewardAdReady(std::string& errorMsg);
    AdBase* GetFirstReadyAd();
    // True when a plug-in was asked to show.
    bool ShowRewardAd(AdInfoAction receivedReward, AdInfoAction startShow, AdInfoAction closeAd);
    bool ShowInterstitialAd(AdInfoAction receivedReward, AdInfoAction startShow,
                            AdInfoAction closeAd);

    // The interface's shows, answering whether a plug-in was asked to show, so that the
    // facade knows which requests wait for a result.
    bool RequestInterstitialAd(ADTYPE t);
    bool RequestRewardAd(ADTYPE t);
};

}  // namespace K_SDK
