// The generic Java ad bridge: one network whose SDK lives in Java, driven through static
// methods of its Java class, its results coming back as messages to "NativeCallBack". Also
// the 4399 network's plug-in, which this game leaves empty.
#pragma once

#include <memory>
#include <string>

#include "ads/AdBase.h"
#include "ads/AdMap.h"
#include "ads/IAdInterface.h"

class AdAndroid : public IAdInterface {
  public:
    // Keeps the class name and, on Android, hands Java the configuration text; none when the
    // app does not run on Android.
    static std::shared_ptr<AdAndroid> Init(const std::string& jsonConfig,
                                           const std::string& androidJavaClass);

    std::string javaClass;

    void Init() override {}
    void RetryInitSdk() override;
    bool IsBannerReady(K_SDK::ADTYPE t) override;
    void ShowBannerAd(K_SDK::ADTYPE t) override;
    void HideBannerAd() override;
    bool IsCubeReady(K_SDK::ADTYPE t) override;
    void ShowClueAd(K_SDK::ADTYPE t) override;
    void HideClueAd() override;
    bool IsInterAdReady(K_SDK::ADTYPE t) override;
    bool IsInterAd_WaitTimeReady(K_SDK::ADTYPE t) override;
    void ShowInterstitialAd_WaitTime(K_SDK::ADTYPE t) override;
    void ShowInterstitialAd(K_SDK::ADTYPE t) override;
    bool IsRewardAdReady(K_SDK::ADTYPE t) override;
    void ShowRewardAd(K_SDK::ADTYPE t) override;
    void ShowRewardAdConfig() override;
    void ShowRewardAd2() override;
    bool IsFullScreenVideoAdReady() override;
    void ShowFullScreenVideoAd() override;
    void ShowExpressFeedAd(K_SDK::ADTYPE t) override;
    void HideExpressFeedAd() override;
    bool IsExpressFeedReady(K_SDK::ADTYPE t) override;
    void OnExitGame() override;

  private:
    bool Query(const char* method);
    void Call(const char* method);
    // Shows go to Java in a later frame, on the main thread.
    void CallLater(const char* method);
};

class M4399Ads : public AdBase {
  public:
    static M4399Ads* Instance;
    static void Create(K_SDK::ADTYPE adType, K_SDK::AdMap& map);
    void Init() override {}
};
