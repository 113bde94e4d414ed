// Settings of the build for the real-name check: whether the build carries it at all, the
// relay's hosts, the maker's web API host, and the service's ids. The secret key has no default
// in the source; it is given to the build and never written to a log.
#pragma once

#include <string>

namespace K_SDK {

struct AccountSettings {
    // The build runs the real-name check on the channels that need it.
    bool realNameCheck = false;
    // "https://host[:port]"; plain http is accepted for a loopback host only.
    std::string relayApiHost;
    std::string relayApiHost2;
    std::string relayTestHost;
    std::string webApiHost;
    std::string appID;
    std::string bizId;
    std::string secretKey;

    // The process's settings, starting from the build's values.
    static AccountSettings& Get();
    // Whether a request may be sent to this host: https, or http to a loopback address.
    static bool IsAcceptedHost(const std::string& host);
    // 32 hex digits for the ids and the key, digits for the business id.
    static bool IsHex32(const std::string& text);
    static bool IsDigits(const std::string& text);
};

}  // namespace K_SDK
