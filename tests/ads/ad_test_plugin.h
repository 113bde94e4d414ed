// A scripted ad network for the ad tests: readiness per kind set by the test, every show
// counted, and a switch for whether the network confirms the display.
#pragma once

#include <memory>
#include <string>

#include "ads/AdBase.h"
#include "ads/AdCtr.h"

namespace ads_test {

using K_SDK::ADTYPE;

struct FakeNetwork : IAdInterface, INewAdInterface {
    bool banner = false, cube = false, feed = false, inter = false, fullScreen = false,
         reward = false;
    // The network puts every shown ad on screen (reports the display to its plug-in).
    bool displays = true;
    std::string errorText;
    int bannerShows = 0, bannerHides = 0, cubeShows = 0, cubeHides = 0, feedShows = 0,
        interShows = 0, fullScreenShows = 0, rewardShows = 0, callbackShows = 0, exits = 0;
    AdInfoAction receivedReward, startShow, closeAd;

    void Init() override {}
    void RetryInitSdk() override {}
    bool IsBannerReady(ADTYPE) override { return banner; }
    void ShowBannerAd(ADTYPE) override { ++bannerShows; }
    void HideBannerAd() override { ++bannerHides; }
    bool IsCubeReady(ADTYPE) override { return cube; }
    void ShowClueAd(ADTYPE) override { ++cubeShows; }
    void HideClueAd() override { ++cubeHides; }
    bool IsInterAdReady(ADTYPE) override { return inter; }
    bool IsInterAd_WaitTimeReady(ADTYPE) override { return inter; }
    void ShowInterstitialAd_WaitTime(ADTYPE) override { ++interShows; }
    void ShowInterstitialAd(ADTYPE) override { ++interShows; }
    bool IsRewardAdReady(ADTYPE) override { return reward; }
    void ShowRewardAd(ADTYPE) override { ++rewardShows; }
    void ShowRewardAdConfig() override { ++rewardShows; }
    void ShowRewardAd2() override { ++rewardShows; }
    bool IsFullScreenVideoAdReady() override { return fullScreen; }
    void ShowFullScreenVideoAd() override { ++fullScreenShows; }
    void ShowExpressFeedAd(ADTYPE) override { ++feedShows; }
    void HideExpressFeedAd() override {}
    bool IsExpressFeedReady(ADTYPE) override { return feed; }
    void OnExitGame() override { ++exits; }

    bool IsRewardAdReady(std::string& errorMsg) override {
        if (!reward) errorMsg = errorText;
        return reward;
    }
    void ShowRewardAd(AdInfoAction r, AdInfoAction s, AdInfoAction c) override {
        ++callbackShows;
        receivedReward = std::move(r), startShow = std::move(s), closeAd = std::move(c);
    }
    bool IsInterstitialAdReady(std::string& errorMsg) override {
        if (!inter) errorMsg = errorText;
        return inter;
    }
    void ShowInterstitialAd(AdInfoAction r, AdInfoAction s, AdInfoAction c) override {
        ++callbackShows;
        receivedReward = std::move(r), startShow = std::move(s), closeAd = std::move(c);
    }
};

// The plug-in over a fake network; it reports the display as soon as the show is asked for,
// when the network displays at all.
class TestAd : public AdBase {
  public:
    std::shared_ptr<FakeNetwork> net = std::make_shared<FakeNetwork>();
    int registerInits = 0, updates = 0;

    void Init() override {
        m_IAd = net;
        m_INewAd = net;
    }
    void RegisterInit() override { ++registerInits; }
    void Update() override { ++updates; }
    void ShowInterstitialAd(ADTYPE t) override {
        AdBase::ShowInterstitialAd(t);
        if (net->displays) OnAdDisplayed(AdShowKind::Interstitial);
    }
    void ShowRewardAd(ADTYPE t) override {
        AdBase::ShowRewardAd(t);
        if (net->displays) OnAdDisplayed(AdShowKind::Reward);
    }
    void ShowFullScreenVideoAd() override {
        AdBase::ShowFullScreenVideoAd();
        if (net->displays) OnAdDisplayed(AdShowKind::FullScreenVideo);
    }
    using AdBase::IsInterAdReady;
    using AdBase::IsRewardAdReady;
    using AdBase::ShowInterstitialAd;
    using AdBase::ShowRewardAd;
};

// Makes a test plug-in under the type, registers it and hands back its network.
inline FakeNetwork& AddTestAd(K_SDK::AdCtr& ctr, ADTYPE type, TestAd** out = nullptr) {
    auto ad = AdBase::CreateObj<TestAd>(type);
    FakeNetwork& net = *ad->net;
    if (out) *out = ad.get();
    ctr.RegisterAd(std::move(ad));
    return net;
}

}  // namespace ads_test
