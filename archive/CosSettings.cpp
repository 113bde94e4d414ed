/*
 * Holds one settings record per engine run and forwards failure reports to its optional callback.
 */
#include "archive/CosSettings.h"

#include "core/RunLocal.h"

namespace K_SDK {

namespace {
struct Holder {
    // Values are matched to the CosSettings fields by position, and neighbouring strings swapped
    // by mistake still compile, so keep both orders equal.
    CosSettings s{GAME_COS_BUCKET_CN,
                  GAME_COS_BUCKET_FELTO_CN,
                  GAME_COS_BUCKET_FELTO_EN,
                  GAME_COS_BUCKET_BUG,
                  GAME_COS_KEY_CN,
                  GAME_COS_KEY_FELTO,
                  GAME_COS_KEY_EN,
                  GAME_COS_KEY_BUG,
                  GAME_COS_TIME_CN,
                  GAME_COS_TIME_EN,
                  GAME_COS_TIME_PLAY,
                  GAME_COS_DOMAIN,
                  true,
                  nullptr};
};
Korvane::Core::RunLocal<Holder> settings;
}  // namespace

CosSettings& CosSettings::Get() {
    return settings.get().s;
}

void CosExc(const std::string& key, const std::string& value) {
    if (auto& f = CosSettings::Get().cosExc) f(key, value);
}

}  // namespace K_SDK
