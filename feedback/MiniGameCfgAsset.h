// The configuration of the mini-game distribution targets. This game ships on none of them:
// nothing reads these holders.
#pragma once

#include <optional>
#include <string>

#include "core/json_util.h"

namespace K_SDK {

enum class MiniGameType { Wx = 0, QQ = 1, Byte = 2, Vivo = 3, Oppo = 4 };

struct MiniGameCfg {
    std::string AppID;
    std::string RewardID;
    std::string InterID;
    std::string BannerID;
    std::string adsRequestUrl;
    std::string openIdPostUrl;
    std::string ReviewUrl;
};
KORVANE_JSON_RECORD(MiniGameCfg, AppID, RewardID, InterID, BannerID, adsRequestUrl, openIdPostUrl,
                    ReviewUrl)

struct MiniGameCfgAsset {
    static constexpr const char* kName = "MiniGameCfgAsset";

    MiniGameCfg WxMiniCfg;
    MiniGameCfg QQMiniCfg;
    MiniGameCfg BytenMiniCfg;
    MiniGameCfg VivoMiniCfg;
    MiniGameCfg OppoMiniCfg;
    int type = static_cast<int>(MiniGameType::Wx);

    // The shipped asset, read once per process; none when it is missing or unreadable.
    static const MiniGameCfgAsset* Get();
    // The row of the asset's type; none for a type with no row.
    const MiniGameCfg* GetCfg() const;
    MiniGameType GetType() const { return static_cast<MiniGameType>(type); }
    static std::string remoteURL() { return {}; }
    static int requestType() { return 0; }
};
KORVANE_JSON_RECORD(MiniGameCfgAsset, WxMiniCfg, QQMiniCfg, BytenMiniCfg, VivoMiniCfg, OppoMiniCfg,
                    type)

// App-bundle signing inputs of the build machine; empty whenever the game runs.
struct GoogleAPPBundle {
    static inline std::string ksPath;
    static inline std::string ksPass;
    static inline std::string alias;
    static inline std::string aliasPass;
};

}  // namespace K_SDK
