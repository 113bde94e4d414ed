// The game's fixed constants. The store links and the ad identifiers are settings of the
// build (CMake cache variables of the game library); the rest are the shipped values.
#pragma once

#include <array>
#include <string>

class AppConst {
  public:
    static constexpr int NormalAdCd = 180;
    static constexpr bool AdTestMode = false;
    static const std::string AdUrlCN;
    static const std::string AdUrl;
    static const std::string VexaRewardPlaceId;
    // Opened by the start window's like button.
    static const std::string LikeUrl;
    // Opened when the player agrees to rate the game.
    static const std::string AppraiseUrl;
    // Opened by the more-games buttons.
    static const std::string MoreGameUrl;
    static const std::string VexaAdId;
    static const std::string MobBannerId;
    static const std::string MobRectBannerId;
    static const std::string MobInterstitialId;
    static const std::string VungleId;
    static const std::array<std::string, 2> VungleAdIds;
};
