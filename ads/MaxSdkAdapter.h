// The process's adapter over the ad-mediation SDK: it starts the SDK with the key from the
// configuration asset, makes the rewarded placement and one or two interstitial placements
// once the SDK reports its start, and serves the plug-in's requests from them.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ads/AdBase.h"
#include "ads/IAdInterface.h"
#include "ads/MaxSdkAsset.h"
#include "ads/MaxSdkPlacement.h"
#include "platform/vendor/mediation_sdk.h"

class MaxSdkAdapter : public IAdInterface, public INewAdInterface {
  public:
    // The adapter of this run, made (and its Init run) on the first call.
    static std::shared_ptr<MaxSdkAdapter> Create();
    // The adapter of this run, if made.
    static std::shared_ptr<MaxSdkAdapter> Adapter();

    explicit MaxSdkAdapter(std::shared_ptr<vendor::MediationSdk> sdk);
    ~MaxSdkAdapter() override;

    bool isLoadReward = false;
    std::optional<MaxSdkAsset> maxSdkAsset;
    std::shared_ptr<MaxSdkReward> _reward;
    std::shared_ptr<MaxSdkInterstital> _interstital;
    std::shared_ptr<MaxSdkInterstital> _interstital2;

    // The plug-in told when the network puts an ad on screen; none when it is gone.
    void SetPlugin(AdBase* plugin) { plugin_ = plugin; }
    AdBase* plugin() const { return plugin_; }
    vendor::MediationSdk& sdk() { return *sdk_; }

    void OnInitCallBack(const vendor::MediationSdkConfiguration& configuration);
    void InitAd();
    void ShowMediationDebugger();
    void ShowCreativeDebugger();

    // ---- IAdInterface ----
    void Init() override;
    void RetryInitSdk() override {}
    bool IsBannerReady(K_SDK::ADTYPE) override { return false; }
    void ShowBannerAd(K_SDK::ADTYPE) override {}
    void HideBannerAd() override {}
    bool IsCubeReady(K_SDK::ADTYPE) override { return false; }
    void ShowClueAd(K_SDK::ADTYPE) override {}
    void HideClueAd() override {}
    bool IsInterAdReady(K_SDK::ADTYPE adtype) override;
    bool IsInterAd_WaitTimeReady(K_SDK::ADTYPE) override { return false; }
    void ShowInterstitialAd_WaitTime(K_SDK::ADTYPE adtype) override;
    void ShowInterstitialAd(K_SDK::ADTYPE adtype) override;
    bool IsRewardAdReady(K_SDK::ADTYPE adtype) override;
    void ShowRewardAd(K_SDK::ADTYPE adtype) override;
    void ShowRewardAdConfig() override;
    void ShowRewardAd2() override;
    bool IsFullScreenVideoAdReady() override;
    void ShowFullScreenVideoAd() override;
    void ShowExpressFeedAd(K_SDK::ADTYPE) override {}
    void HideExpressFeedAd() override {}
    bool IsExpressFeedReady(K_SDK::ADTYPE) override { return false; }
    void OnExitGame() override {}

    // ---- INewAdInterface ----
    bool IsRewardAdReady(std::string& errorMsg) override;
    void ShowRewardAd(AdInfoAction receivedReward, AdInfoAction startShow,
                      AdInfoAction closeAd) override;
    bool IsInterstitialAdReady(std::string& errorMsg) override;
    void ShowInterstitialAd(AdInfoAction receivedReward, AdInfoAction startShow,
                            AdInfoAction closeAd) override;

    // The draw that decides, when the second interstitial pays more, whether it stands in
    // for the rewarded video: an integer 0..99, below 50 means yes. Tests replace it.
    std::function<int()> random0To99;

  private:
    std::shared_ptr<vendor::MediationSdk> sdk_;
    AdBase* plugin_ = nullptr;
    int initSubscription_ = 0;
    bool initSubscribed_ = false;
};
