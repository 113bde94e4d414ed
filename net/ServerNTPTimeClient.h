// The SNTP servers: one thread per server asks it for the time over UDP, checking that the
// answer is a synchronised server's answer to this very request, and retries a bounded number
// of times per round.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/udp.h"

namespace K_SDK {

class ServerNTPTimeClient {
  public:
    // Main thread: shuffles the server list for the system language and starts the servers
    // one after another, a random 100 to 299 ms of game time apart.
    static void GetTimeAsync();

    // A server entry's host and port: "host", "host:port", "[v6]:port" or a bare IPv6 address.
    struct HostPort {
        std::string host;
        std::uint16_t port = 0;
    };
    static HostPort SplitEntry(std::string_view entry, std::uint16_t defaultPort);

    // One server. The limits are copied from the settings when it starts.
    class RequestNtp {
      public:
        struct Limits {
            std::uint16_t port = 123;
            int receiveTimeoutMs = 4000;
            int maxAttempts = 8;
            int retryDelayMs = 1000;
            int nextAddressDelayMs = 100;
            int maxRetryDelayMs = 30000;
            // Where every named server is reached instead (web settings); empty: as named.
            std::string remotePeer;
        };
        RequestNtp(std::string url, Limits limits);

        // Starts RequestTime on a thread of its own.
        static void AsyncStart(std::string url, Limits limits);
        // Resolves the host, then asks its addresses in turn until one answers, a time has
        // been accepted, the attempts run out or it is asked to stop.
        void RequestTime(std::stop_token stop);
        // One exchange with the current address: the Unix seconds, or none and the failure.
        std::optional<std::int64_t> GetNetworkTime(std::stop_token stop, std::string* error) const;

        const std::string& ntpUrl() const { return ntpUrl_; }

      private:
        std::string ntpUrl_;  // the entry, which names the source
        HostPort target_;
        Limits limits_;
        std::optional<std::vector<web::UdpEndpoint>> addresses_;
        std::size_t ipIndex_ = 0;
    };
};

}  // namespace K_SDK
