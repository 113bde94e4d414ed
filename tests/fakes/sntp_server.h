// An SNTP responder on a UDP port of the loopback interface, for the server-time tests. It
// answers a set time as a real server would, or misbehaves as told, and counts requests.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace fakes {

class SntpServer {
  public:
    enum class Behaviour {
        Answer,          // a proper server answer carrying the set time
        Silent,          // never answers
        Garbage,         // 48 bytes of noise
        WrongOriginate,  // a proper answer whose originate stamp is not the request's
        ClientMode,      // echoes the request back with mode 3
        Unsynchronised,  // stratum 0
        LeapAlarm,       // leap indicator 3: the server's clock is not synchronised
        ZeroTransmit,    // no transmit time
        Short,           // 20 bytes
    };

    // Binds 127.0.0.1 (or ::1) on a free port; ok() is false when that is not possible.
    explicit SntpServer(bool ipv6 = false);
    ~SntpServer();
    SntpServer(const SntpServer&) = delete;
    SntpServer& operator=(const SntpServer&) = delete;

    bool ok() const { return fd_ >= 0; }
    std::uint16_t port() const { return port_; }
    // The server list entry that reaches it: "127.0.0.1:port" or "[::1]:port".
    std::string entry() const;

    void SetBehaviour(Behaviour b) { behaviour_ = b; }
    // The Unix seconds answered (and the fraction of a second, in units of 2^-32 s).
    void SetTime(std::int64_t unixSeconds, std::uint32_t fraction = 0);
    int requests() const { return requests_; }

  private:
    void Serve();

    bool ipv6_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<Behaviour> behaviour_{Behaviour::Answer};
    std::atomic<std::uint64_t> transmit_{0};
    std::atomic<int> requests_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace fakes
