/*
 * Builds the AppConst strings from macros the build can override. They are namespace-scope objects
 * set up at start, so initialisers of globals in other source files should not read them.
 */
#include "game/shell/AppConst.h"

// The build passes these in; the defaults keep a plain build working.
#ifndef GAME_LIKE_URL
#define GAME_LIKE_URL "https://play.google.com/store/apps/dev?id=korvane"
#endif
#ifndef GAME_APPRAISE_URL
#define GAME_APPRAISE_URL "https://play.google.com/store/apps/details?id=com.korvane.puzzle"
#endif
#ifndef GAME_MOREGAME_URL
#define GAME_MOREGAME_URL "https://play.google.com/store/apps/dev?id=korvane"
#endif
#ifndef GAME_AD_HOST_CN
#define GAME_AD_HOST_CN "https://api.korvane.cn"
#endif
#ifndef GAME_AD_HOST
#define GAME_AD_HOST "https://api.korvane.com"
#endif
#ifndef GAME_AD_IDS
#define GAME_AD_IDS ""
#endif

// Adjacent literals are joined by the compiler, so the host macro must be a quoted string, without
// a closing slash because the path brings its own.
const std::string AppConst::AdUrlCN = GAME_AD_HOST_CN "/littlegame.php?gameid=78";
const std::string AppConst::AdUrl = GAME_AD_HOST "/littlegame.php?gameid=78";
const std::string AppConst::VexaRewardPlaceId = "rewardedVideo";
const std::string AppConst::LikeUrl = GAME_LIKE_URL;
const std::string AppConst::AppraiseUrl = GAME_APPRAISE_URL;
const std::string AppConst::MoreGameUrl = GAME_MOREGAME_URL;
// One setting feeds this and the identifiers below, including both array entries; separate values
// need separate macros.
const std::string AppConst::VexaAdId = GAME_AD_IDS;
const std::string AppConst::MobBannerId = GAME_AD_IDS;
const std::string AppConst::MobRectBannerId = GAME_AD_IDS;
const std::string AppConst::MobInterstitialId = GAME_AD_IDS;
const std::string AppConst::VungleId = GAME_AD_IDS;
const std::array<std::string, 2> AppConst::VungleAdIds = {GAME_AD_IDS, GAME_AD_IDS};
