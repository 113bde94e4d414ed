// The configuration records of the ad networks a plug-in can serve: app ids, ad unit ids and
// a few switches per network, shipped as text resources per platform and channel (see
// AdBase::GetConfig). Shipped values are public identifiers only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_util.h"

namespace K_SDK {

struct AdmobAsset {
    static constexpr std::string_view kName = "AdmobAsset";
    std::string AdMobAppId, BannerCodeID, CubeCodeID, InterteristalCodeID, RewardVideoCodeID;
};
KORVANE_JSON_RECORD(AdmobAsset, AdMobAppId, BannerCodeID, CubeCodeID, InterteristalCodeID,
                    RewardVideoCodeID)

struct FBAdAsset {
    static constexpr std::string_view kName = "FBAdAsset";
    std::string BannerCodeID, CubeCodeID, InterteristalCodeID, RewardVideoCodeID;
    std::vector<std::string> TestDeviceID;  // none while unset
    std::string GameName, PackageName;
};
KORVANE_JSON_RECORD(FBAdAsset, BannerCodeID, CubeCodeID, InterteristalCodeID, RewardVideoCodeID,
                    TestDeviceID, GameName, PackageName)

struct GDTAdAsset {
    static constexpr std::string_view kName = "GDTAdAsset";
    std::string AdAppId, SplashCodeID, BannerCodeID, CubeCodeID, NativeExpressID,
        InterteristalCodeID, RewardVideoCodeID, GameName, PackageName;
};
KORVANE_JSON_RECORD(GDTAdAsset, AdAppId, SplashCodeID, BannerCodeID, CubeCodeID, NativeExpressID,
                    InterteristalCodeID, RewardVideoCodeID, GameName, PackageName)

// The 233 mini-game platform.
struct M233Asset {
    static constexpr std::string_view kName = "M233Asset";
    std::string AdAppId;
    std::string InterteristalCodeID = "999000003";
    std::string RewardVideoCodeID = "999000000";
    std::string FullScreenVideoCodeID = "999000001";
};
KORVANE_JSON_RECORD(M233Asset, AdAppId, InterteristalCodeID, RewardVideoCodeID,
                    FullScreenVideoCodeID)

struct M4399Asset {
    static constexpr std::string_view kName = "M4399Asset";
    std::string AdAppId, BannerCodeID, CubeCodeID, InterteristalCodeID, InterteristalCodeID2,
        RewardVideoCodeID, SplashCodeID, FullScreenVideoCodeID;
};
KORVANE_JSON_RECORD(M4399Asset, AdAppId, BannerCodeID, CubeCodeID, InterteristalCodeID,
                    InterteristalCodeID2, RewardVideoCodeID, SplashCodeID, FullScreenVideoCodeID)

struct MTGAdAsset {
    static constexpr std::string_view kName = "MTGAdAsset";
    std::string AdAppId, AppKey, BannerCodeID, CubeCodeID, InterteristalCodeID, RewardVideoCodeID,
        FullScreenVideoCodeID, SplashCodeID, GameName, PackageName;
};
KORVANE_JSON_RECORD(MTGAdAsset, AdAppId, AppKey, BannerCodeID, CubeCodeID, InterteristalCodeID,
                    RewardVideoCodeID, FullScreenVideoCodeID, SplashCodeID, GameName, PackageName)

// A publishing partner's network.
struct BreloADAsset {
    static constexpr std::string_view kName = "BreloADAsset";
    std::string UserId, AdAppId, AppKey;
    bool HaveInterteristalAd = false;
    bool HaveRecommendAd = false;
    std::string AdmobID;
    bool isCheckUmeng = true;
    std::string payTitle, GameName, PackageName;
};
KORVANE_JSON_RECORD(BreloADAsset, UserId, AdAppId, AppKey, HaveInterteristalAd, HaveRecommendAd,
                    AdmobID, isCheckUmeng, payTitle, GameName, PackageName)

struct TTAdAsset {
    static constexpr std::string_view kName = "TTAdAsset";
    std::string AdAppId, AppName, BannerCodeID, CubeCodeID, InterteristalCodeID, RewardVideoCodeID,
        FullScreenVideoCodeID, SplashCodeID, FeedCodeID, GameName, PackageName;
};
KORVANE_JSON_RECORD(TTAdAsset, AdAppId, AppName, BannerCodeID, CubeCodeID, InterteristalCodeID,
                    RewardVideoCodeID, FullScreenVideoCodeID, SplashCodeID, FeedCodeID, GameName,
                    PackageName)

struct VexaAdAsset {
    static constexpr std::string_view kName = "VexaAdAsset";
    std::string AdId;
};
KORVANE_JSON_RECORD(VexaAdAsset, AdId)

struct VungleAdAsset {
    static constexpr std::string_view kName = "VungleAdAsset";
    std::string AdId, DefaultID, RewardedID;
};
KORVANE_JSON_RECORD(VungleAdAsset, AdId, DefaultID, RewardedID)

struct ToBidCfg {
    std::string appId, InterteristalCodeID, RewardVideoCodeID, BannerCodeID, AdmobID, Name;
};
KORVANE_JSON_RECORD(ToBidCfg, appId, InterteristalCodeID, RewardVideoCodeID, BannerCodeID, AdmobID,
                    Name)

// A bidding mediation platform, per platform.
struct ToBidAsset {
    static constexpr std::string_view kName = "ToBidAsset";
    ToBidCfg android, ios;
};
KORVANE_JSON_RECORD(ToBidAsset, android, ios)

struct TopOnCfg {
    // The app key is a secret: it comes from the build (KORVANE_TOPON_APP_KEY), which has no
    // default, unless the asset carries one of its own.
    static std::string BuildAppKey();

    std::string appId;
    std::string appKey = BuildAppKey();
    std::string InterteristalCodeID, RewardVideoCodeID, BannerCodeID, AdmobID, Name;

    bool IsConfigured() const { return !appKey.empty(); }
};
KORVANE_JSON_RECORD(TopOnCfg, appId, appKey, InterteristalCodeID, RewardVideoCodeID, BannerCodeID,
                    AdmobID, Name)

// A second mediation platform, per platform.
struct TopOnAsset {
    static constexpr std::string_view kName = "TopOnAsset";
    TopOnCfg android, ios;
    // A warning for each platform left without an app key.
    void CheckConfigured() const;
};
KORVANE_JSON_RECORD(TopOnAsset, android, ios)

// Reading and writing the records by field name.
class AdNetworkAssets {
  public:
    // The record from its JSON text: members of the wrong kind keep their defaults with a
    // warning naming the member, unknown members are ignored. None (logged) when the text is
    // not a JSON object.
    template <class A>
    static std::optional<A> Parse(std::string_view text) {
        auto a = Korvane::Core::JsonUtil::FromJsonByField<A>(text, A::kName);
        if constexpr (requires { a->CheckConfigured(); })
            if (a) a->CheckConfigured();
        return a;
    }
    template <class A>
    static std::string ToJson(const A& a) {
        return Korvane::Core::JsonUtil::ToJson(a, false, A::kName);
    }
};

}  // namespace K_SDK
