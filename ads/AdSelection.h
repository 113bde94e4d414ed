// The selection rules: which registered plug-in answers a request for a banner, a centre
// square, a native feed ad, an interstitial (never two within 6 s) or a rewarded video (with a
// limit on repeating one network). Each works on the registry's map; a readiness query gives
// a flag and the ready networks as "name," text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ads/ADTYPE.h"
#include "ads/AdBase.h"
#include "ads/AdMap.h"
#include "ads/AdRandomCtr.h"

namespace K_SDK {

struct LookCount;

struct AdReadiness {
    bool ready = false;
    std::string list;  // member names of the ready networks, each followed by a comma
};

// "Chinese" for ad selection: the system language is Simplified Chinese.
bool IsAdChinese();

class AdBanner {
  public:
    static AdReadiness IsBannerReady(const AdMap& map, ADTYPE type);
    static AdReadiness IsCubeBannerReady(const AdMap& map, ADTYPE type);
    static AdReadiness IsExpressFeedReady(const AdMap& map, ADTYPE type);
    // Each shows one or nothing and answers which.
    static bool ShowBannerAd(const AdMap& map, ADTYPE type);
    static bool ShowCubeBannerAd(const AdMap& map, ADTYPE type);
    static bool ShowExpressFeedAd(ADTYPE type, const AdMap& map);
    static bool BannerShow(ADTYPE type, const AdMap& map);
    static bool CubeBannerShow(ADTYPE type, const AdMap& map);
    static bool ExpressFeedShow(ADTYPE type, const AdMap& map);
    static void HideBannerAd(const AdMap& map);
    static void HideCubeBannerAd(const AdMap& map);
    static void HideExpressFeedAd(const AdMap& map);
    // Appends the registered types missing from the list, in registration order.
    static void AddAdTypeToList(const AdMap& map, std::vector<ADTYPE>& list);
};

class AdInterstitial {
  public:
    // Unix seconds of the last interstitial or full-screen video shown here; 0 at start.
    static std::int64_t& lastPlayTime();

    static AdReadiness IsInterAdReady(ADTYPE type, const AdMap& map);
    static bool ShowInterstitialAd(ADTYPE type, const AdMap& map);
    static bool InterstitialShow(ADTYPE type, const AdMap& map);
    static bool AddAdTypeToListAndShow(const AdMap& map, std::vector<ADTYPE>& list);
    static AdBase* GetFirstReadyAd(const AdMap& map);
    static bool ShowInterstitialAdConfig(LookCount& lookCount, const AdMap& map);
    static ADTYPE GetInterstitialOkExclude(ADTYPE type, const AdMap& map);
    static int GetAdLoacWeight(ADTYPE type);
    static bool ShowInterstitialAd(AdInfoAction receivedReward, AdInfoAction startShow,
                                   AdInfoAction closeAd, AdBase* ad);
};

class AdReward {
  public:
    static AdReadiness IsRewardAdReady(ADTYPE type, const AdMap& map);
    static bool ShowRewardAd(const LookCount& lookCount, ADTYPE type, const AdMap& map);
    static bool AddAdTypeToListAndShow(const LookCount& lookCount, const AdMap& map,
                                       std::vector<ADTYPE>& list);
    static bool RewardVideoShow(ADTYPE type, const AdMap& map);
    static AdBase* GetFirstReadyAd(const AdMap& map);
    static bool ShowRewardAdConfig(LookCount& lookCount, const AdMap& map);
    static ADTYPE GetRewardOkExclude(ADTYPE type, const AdMap& map);
    static int GetAdLoacWeight(ADTYPE type) { return AdInterstitial::GetAdLoacWeight(type); }
    static bool ShowRewardAd(AdInfoAction receivedReward, AdInfoAction startShow,
                             AdInfoAction closeAd, AdBase* ad);
    // The plug-in's rewarded readiness, with its member name and a comma.
    static AdReadiness IsRewardAdReady(AdBase* ad);
};

}  // namespace K_SDK
