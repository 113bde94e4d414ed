// Settings of the build for the purchase side roads: the maker's mini-game API host (gift
// codes) and the pay SDK's app id and merchant key. The key has no default in the source; it is
// given to the build and never written to a log.
#pragma once

#include <string>

namespace K_SDK {

struct PurchaseSettings {
    // "https://host[:port]"; plain http is accepted for a loopback host only.
    std::string giftApiHost;
    std::string payAppId;
    std::string payMerchantKey;

    // The process's settings, starting from the build's values.
    static PurchaseSettings& Get();
    // Whether an exchange may be sent to this host: https, or http to a loopback address.
    static bool IsAcceptedHost(const std::string& host);
};

}  // namespace K_SDK
