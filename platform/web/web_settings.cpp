/*
 * Reads the remote peer from the environment and takes apart the host texts the web code is given.
 * SplitHostPort separates host, brackets and port, and IsNumericHost tells whether a host needs no
 * lookup; neither touches the network.
 */
#include "platform/web/web_settings.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstdlib>

namespace web {

std::string RemotePeerFromEnvironment() {
    const char* value = std::getenv(kRemotePeerVariable);
    return value ? value : "";
}

HostPort SplitHostPort(const std::string& text) {
    HostPort out;
    std::string rest;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string::npos) return {};
        out.host = text.substr(1, close - 1);
        rest = text.substr(close + 1);
    } else {
        const auto colon = text.find(':');
        // More than one colon without brackets is a bare IPv6 address.
        if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos)
            return {text, 0};
        out.host = text.substr(0, colon);
        rest = text.substr(colon);
    }
    // "[::1]:123" arrives here with host "::1" and rest ":123". The port must be all digits and
    // lie in 1 to 65535; "host:" and "host:0" fail and give an empty host.
    if (rest.empty()) return out;
    int port = 0;
    const char* first = rest.data() + 1;
    const char* last = rest.data() + rest.size();
    const auto [end, ec] = std::from_chars(first, last, port);
    if (rest.front() != ':' || ec != std::errc{} || end != last || port <= 0 || port > 65535)
        return {};
    out.port = port;
    return out;
}

bool IsNumericHost(const std::string& host) {
    std::string bare = host;
    if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']')
        bare = bare.substr(1, bare.size() - 2);
    // Sixteen bytes hold an IPv6 address, the larger of the two. inet_pton wants all four parts of
    // an IPv4 address, so a short form such as "127.1" counts as a name.
    unsigned char buffer[16];
    return inet_pton(AF_INET, bare.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, bare.c_str(), buffer) == 1;
}

}  // namespace web
