// The two bridge contracts of an ad network: IAdInterface, the request-and-event bridge every
// plug-in holds, and INewAdInterface, the bridge of networks that answer each request through
// its own callbacks.
#pragma once

#include <functional>
#include <string>

#include "ads/ADTYPE.h"
#include "ads/AdInfo.h"

using AdInfoAction = std::function<void(const Korvane::Core::AdInfo&)>;

class IAdInterface {
  public:
    virtual ~IAdInterface() = default;

    virtual void Init() = 0;
    virtual void RetryInitSdk() = 0;
    virtual bool IsBannerReady(K_SDK::ADTYPE adtype) = 0;
    virtual void ShowBannerAd(K_SDK::ADTYPE adtype) = 0;
    virtual void HideBannerAd() = 0;
    // Cube and clue both name the centre square ad.
    virtual bool IsCubeReady(K_SDK::ADTYPE adtype) = 0;
    virtual void ShowClueAd(K_SDK::ADTYPE adtype) = 0;
    virtual void HideClueAd() = 0;
    virtual bool IsInterAdReady(K_SDK::ADTYPE adtype) = 0;
    virtual bool IsInterAd_WaitTimeReady(K_SDK::ADTYPE adtype) = 0;
    virtual void ShowInterstitialAd_WaitTime(K_SDK::ADTYPE adtype) = 0;
    virtual void ShowInterstitialAd(K_SDK::ADTYPE adtype) = 0;
    virtual bool IsRewardAdReady(K_SDK::ADTYPE adtype) = 0;
    virtual void ShowRewardAd(K_SDK::ADTYPE adtype) = 0;
    virtual void ShowRewardAdConfig() = 0;
    virtual void ShowRewardAd2() = 0;
    virtual bool IsFullScreenVideoAdReady() = 0;
    virtual void ShowFullScreenVideoAd() = 0;
    // The express feed is the native feed ad.
    virtual void ShowExpressFeedAd(K_SDK::ADTYPE adtype) = 0;
    virtual void HideExpressFeedAd() = 0;
    virtual bool IsExpressFeedReady(K_SDK::ADTYPE adtype) = 0;
    virtual void OnExitGame() = 0;
};

// startShow runs when the ad is about to be shown, receivedReward when the reward is earned,
// closeAd when the ad is closed; each gets the impression's record.
class INewAdInterface {
  public:
    virtual ~INewAdInterface() = default;

    virtual bool IsRewardAdReady(std::string& errorMsg) = 0;
    virtual void ShowRewardAd(AdInfoAction receivedReward, AdInfoAction startShow,
                              AdInfoAction closeAd) = 0;
    virtual bool IsInterstitialAdReady(std::string& errorMsg) = 0;
    virtual void ShowInterstitialAd(AdInfoAction receivedReward, AdInfoAction startShow,
                                    AdInfoAction closeAd) = 0;
};
