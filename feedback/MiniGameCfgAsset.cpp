/*
 * Parses the shipped configuration on first use and picks the row that its type number selects.
 */
#include "feedback/MiniGameCfgAsset.h"

#include "core/hooks.h"

namespace K_SDK {

const MiniGameCfgAsset* MiniGameCfgAsset::Get() {
    // The static also remembers a failed load, so later calls return null without trying again.
    static const std::optional<MiniGameCfgAsset> asset = []() -> std::optional<MiniGameCfgAsset> {
        const std::optional<std::string> text = Korvane::Core::LoadTextResource(kName);
        if (!text) return std::nullopt;
        return Korvane::Core::JsonUtil::FromJson<MiniGameCfgAsset>(*text, kName);
    }();
    return asset ? &*asset : nullptr;
}

const MiniGameCfg* MiniGameCfgAsset::GetCfg() const {
    switch (GetType()) {
        case MiniGameType::Wx:
            return &WxMiniCfg;
        case MiniGameType::QQ:
            return &QQMiniCfg;
        case MiniGameType::Byte:
            return &BytenMiniCfg;
        case MiniGameType::Vivo:
            return &VivoMiniCfg;
        case MiniGameType::Oppo:
            return &OppoMiniCfg;
    }
    // type is a plain int cast to the enum, so 7, say, matches no case and ends here.
    return nullptr;
}

}  // namespace K_SDK
