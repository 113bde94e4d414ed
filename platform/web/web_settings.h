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
