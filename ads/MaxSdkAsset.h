// The mediation SDK's configuration asset, shipped as the resource "MaxSdkAsset": the SDK key
// and the ad unit ids per platform. The key lives only here, never in code or in a log.
#pragma once

#include <optional>
#include <string>

#include "core/json_util.h"

struct MaxSdkAsset {
    static constexpr const char* kResource = "MaxSdkAsset";

    std::string sdkKey;
    std::string adMobAndroidAppId;
    std::string BannerCodeID_Android;
    std::string InterteristalCodeID_Android;
    std::string InterteristalCodeID2_Android;
    std::string RewardVideoCodeID_Android;
    std::string adMobIosAppId;
    std::string BannerCodeID_IOS;
    std::string InterteristalCodeID_IOS;
    std::string InterteristalCodeID2_IOS;
    std::string RewardVideoCodeID_IOS;

    // The platform's field: Android on Android builds, iOS otherwise.
    const std::string& Banner_UnitID() const;
    const std::string& Inter_UnitID() const;
    const std::string& Inter2_UnitID() const;
    const std::string& Rewarded_UnitID() const;

    // None when the resource is missing or not a record of this shape.
    static std::optional<MaxSdkAsset> Load();
};
KORVANE_JSON_RECORD(MaxSdkAsset, sdkKey, adMobAndroidAppId, BannerCodeID_Android,
                    InterteristalCodeID_Android, InterteristalCodeID2_Android,
                    RewardVideoCodeID_Android, adMobIosAppId, BannerCodeID_IOS,
                    InterteristalCodeID_IOS, InterteristalCodeID2_IOS, RewardVideoCodeID_IOS)
