// Per-store configuration records (Honor, Huawei, Oppo, Vivo, Xiaomi): the app's identifiers
// in each store and its ad slots in the store's own ad network. Shipped as text resources
// "ChannelConfig/<asset name>" with every value empty; a channel's build fills them in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json_util.h"

namespace K_SDK {

struct HonorAsset {
    static constexpr std::string_view kName = "HonorAsset";
    std::string AppId, AdAppId, AdAppKey, BannerCodeID, InterteristalCodeID, RewardVideoCodeID,
        SplashCodeID;
    int IntervalTime = 0;
    bool isTest = false;
    std::string InterteristalCodeID_Test, RewardVideoCodeID_Test;
};
KORVANE_JSON_RECORD(HonorAsset, AppId, AdAppId, AdAppKey, BannerCodeID, InterteristalCodeID,
                    RewardVideoCodeID, SplashCodeID, IntervalTime, isTest, InterteristalCodeID_Test,
                    RewardVideoCodeID_Test)

struct HuaWeiAsset {
    static constexpr std::string_view kName = "HuaWeiAsset";
    std::string APPID, CPID, AdAppId, BannerCodeID, InterteristalCodeID, RewardVideoCodeID,
        SplashCodeID;
    bool isTest = false;
    int IntervalTime = 0;
    std::string InterteristalCodeID_Test, RewardVideoCodeID_Test;
};
KORVANE_JSON_RECORD(HuaWeiAsset, APPID, CPID, AdAppId, BannerCodeID, InterteristalCodeID,
                    RewardVideoCodeID, SplashCodeID, isTest, IntervalTime, InterteristalCodeID_Test,
                    RewardVideoCodeID_Test)

struct OppoAsset {
    static constexpr std::string_view kName = "OppoAsset";
    // AppSecret is a build setting of the store account: never shipped filled in.
    std::string AppKey, AppSecret, AdAppId, BannerCodeID, InterteristalCodeID, RewardVideoCodeID,
        SplashCodeID;
};
KORVANE_JSON_RECORD(OppoAsset, AppKey, AppSecret, AdAppId, BannerCodeID, InterteristalCodeID,
                    RewardVideoCodeID, SplashCodeID)

struct VivoAsset {
    static constexpr std::string_view kName = "VivoAsset";
    std::string UnionAppId, AdAppId, BannerCodeID, InterteristalCodeID, InterteristalCodeID2,
        RewardVideoCodeID, SplashCodeID;
};
KORVANE_JSON_RECORD(VivoAsset, UnionAppId, AdAppId, BannerCodeID, InterteristalCodeID,
                    InterteristalCodeID2, RewardVideoCodeID, SplashCodeID)

struct XiaoMiAsset {
    static constexpr std::string_view kName = "XiaoMiAsset";
    std::string AppId, AppKey, AppName, AdAppId, BannerCodeID, InterteristalCodeID,
        RewardVideoCodeID, SplashCodeID;
};
KORVANE_JSON_RECORD(XiaoMiAsset, AppId, AppKey, AppName, AdAppId, BannerCodeID, InterteristalCodeID,
                    RewardVideoCodeID, SplashCodeID)

class ChannelAssets {
  public:
    // The record from its JSON text: members of the wrong kind keep their defaults with a
    // warning, unknown members are ignored. None (logged) when the text isn't a JSON object.
    template <class A>
    static std::optional<A> Parse(std::string_view json);
    // The record from the resource "ChannelConfig/<A::kName>"; none (logged) when it is
    // missing or unreadable.
    template <class A>
    static std::optional<A> Load();
};

}  // namespace K_SDK
