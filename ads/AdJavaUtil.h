// An older ad component kept for callers of its interface: it forwards to the ad facade and
// runs its own interstitial timer. Nothing in the game makes it.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene_object.h"

class AdUtil : public engine::Component {
    ENGINE_TYPE(AdUtil, engine::Component)
  public:
    // Added to the game manager's object on first use; none while there is no such object.
    static AdUtil* Instance();
    static std::map<std::string, std::string>& m_AdSettingDic();

    std::deque<std::function<void()>> callbackQueue;
    float interWaitTime = 0;
    float attackTimer = 0;
    bool interstitialOK = false;
    bool m_MobRectLoaded = false, isLoadAdmobVideoAd = false, IsBottomBannerInitOk = false,
         IsCenterBannerInitOk = false, IsAdmobRewardAdInitOk = false, isBannerShow = false,
         isCubeBannerShow = false;

    void Update() override;
    void Init();
    void RestInterstitialTime();
    bool IsBannerAdReady() { return true; }
    bool IsCubeAdReady() { return true; }
    bool IsRewardAdOk() { return true; }
    bool IsinterstitialReady() { return false; }
    void ShowInterstitialAd_WaitTime();
    void ShowInterstitialAd();
    void ShowRewardAd(std::function<void(bool)> Finished);
    void InitAdBuyData() {}
    void ShowRectBanner() {}
    void ShowBannerAd() {}
    void HiddenBottomBanner() {}
    void ShowCenterRectBanner() {}
    void ShowCubeAd() {}
    void HiddenCenterBanner() {}
    void ShowInterAd() {}
    void ShowRewardAd2() {}

  private:
    std::mutex queueLock_;
};
