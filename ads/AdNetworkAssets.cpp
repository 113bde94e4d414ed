#include "ads/AdNetworkAssets.h"

#include "platform/engine/log.h"

namespace K_SDK {

void AdNetworkAssets::NotAnObject(std::string_view asset) {
    engine::LogError(std::string(asset) + ": not a JSON object");
}

void AdNetworkAssets::WrongKind(std::string_view asset, const char* key) {
    engine::LogWarning(std::string(asset) + ": member \"" + key +
                       "\" has the wrong kind; default kept");
}

}  // namespace K_SDK
