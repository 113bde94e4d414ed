// How this run's web traffic reaches its peers: host remaps, the CA file, caps and proxy.
// Each engine run starts from these defaults; tests change them before sending.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/application.h"

namespace web {

struct HostRemap {
    std::string from;  // "host:port" as the address names it
    std::string to;    // "host:port" actually connected to; TLS still checks the first name
};

// The environment setting that points every named host at one address, so a run of the
// game (its tests among them) never leaves the machine: "127.0.0.1:9" or "[::1]".
inline constexpr const char* kRemotePeerVariable = "GAME_REMOTE_PEER";
std::string RemotePeerFromEnvironment();

struct HostPort {
    std::string host;  // without brackets
    int port = 0;      // 0: none given
};
// "host", "host:port", "[v6]" or "[v6]:port"; empty host when it does not read.
HostPort SplitHostPort(const std::string& text);
// Whether host is a numeric IPv4 or IPv6 address (brackets allowed), which needs no lookup.
bool IsNumericHost(const std::string& host);

struct WebSettings {
    std::vector<HostRemap> hostRemap;
    // PEM bundle of trusted CAs; empty: the system's store. Verification is never turned off.
    std::string caFile;
    // Bodies past this size end the transfer with a data-processing error.
    std::size_t maxBodyBytes = 16u * 1024u * 1024u;
    // Redirects are followed only from HTTPS to HTTPS, at most this many.
    int maxRedirects = 3;
    // Empty: connect directly, whatever the environment says.
    std::string proxy;
    // "address[:port]": every host named by name (not by a numeric address, and not remapped
    // above) is reached at this address instead, and its name is never looked up. Empty:
    // hosts are reached as named. Defaults to the environment setting kRemotePeerVariable.
    std::string remotePeer = RemotePeerFromEnvironment();
};

// The settings of the current engine run (made with the web layer on first use).
WebSettings& Settings();

// Whether a network interface other than loopback is up with an address.
engine::NetworkReachability ProbeReachability();
// The engine's reachability, which the web layer keeps up to date from ProbeReachability()
// while nobody has overridden it.
engine::NetworkReachability InternetReachability();
// Pins the reachability for the rest of the run (tests); Clear goes back to probing.
void OverrideReachability(engine::NetworkReachability value);
void ClearReachabilityOverride();

// Transfers the frame loop is still driving.
std::size_t InFlightCount();
// Blocks up to the given time for socket activity of the transfers in flight, so a headless
// loop can wait for an answer without spinning; returns at once when nothing is in flight.
void WaitForTraffic(int milliseconds);

}  // namespace web
