/*
 * Reads the SDK's settings from the shipped JSON resource and chooses between the Android and iOS
 * ids each time one is asked for, the loaded record keeping both.
 */
#include "ads/MaxSdkAsset.h"

#include "core/platform.h"
#include "platform/engine/asset.h"
#include "platform/engine/resources.h"

// The reference points into this record, so it must not outlive the asset. An unset field comes
// back as an empty string.
const std::string& MaxSdkAsset::Banner_UnitID() const {
    return K_SDK::Platform::IsAndroid() ? BannerCodeID_Android : BannerCodeID_IOS;
}

const std::string& MaxSdkAsset::Inter_UnitID() const {
    return K_SDK::Platform::IsAndroid() ? InterteristalCodeID_Android : InterteristalCodeID_IOS;
}

const std::string& MaxSdkAsset::Inter2_UnitID() const {
    return K_SDK::Platform::IsAndroid() ? InterteristalCodeID2_Android : InterteristalCodeID2_IOS;
}

const std::string& MaxSdkAsset::Rewarded_UnitID() const {
    return K_SDK::Platform::IsAndroid() ? RewardVideoCodeID_Android : RewardVideoCodeID_IOS;
}

std::optional<MaxSdkAsset> MaxSdkAsset::Load() {
    auto text = engine::Resources::Load<engine::TextAsset>(kResource);
    if (!text) return std::nullopt;
    return Korvane::Core::JsonUtil::FromJson<MaxSdkAsset>(text->text(), kResource);
}
