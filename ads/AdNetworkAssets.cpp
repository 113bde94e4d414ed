/*
 * Supplies the TopOn app key from the build setting and warns for each platform whose record has
 * none: an undefined setting stops compilation, while an empty one compiles and leads to the
 * warning.
 */
#include "ads/AdNetworkAssets.h"

#include "platform/engine/log.h"

#ifndef KORVANE_TOPON_APP_KEY
#error "KORVANE_TOPON_APP_KEY comes from the build (ads/CMakeLists.txt)"
#endif

namespace K_SDK {

std::string TopOnCfg::BuildAppKey() {
    return KORVANE_TOPON_APP_KEY;
}

void TopOnAsset::CheckConfigured() const {
    for (const auto& [platform, cfg] : {std::pair{"android", &android}, std::pair{"ios", &ios}})
        if (!cfg->IsConfigured())
            engine::LogWarning(std::string(kName) + ": no app key for " + platform +
                               " (build setting KORVANE_TOPON_APP_KEY is empty); the network "
                               "stays unconfigured");
}

}  // namespace K_SDK
