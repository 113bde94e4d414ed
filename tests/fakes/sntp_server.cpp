/*
 * Answers SNTP requests on a loopback UDP socket from one background thread. The constructor binds
 * the socket and starts Serve, which takes one datagram at a time and builds a 48-byte reply from
 * the request, the chosen behaviour and the stamp held in transmit_. Tests change the behaviour
 * and the time while the thread runs, so both are atomics and take effect from the next request
 * handled.
 */
#include "tests/fakes/sntp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <random>

namespace fakes {
namespace {

// Seconds from the NTP epoch, 1900, to the Unix epoch, 1970.
constexpr std::int64_t kUnixFromNtp = 2'208'988'800;

// Writes the stamp in network byte order: byte 0 takes bits 56 to 63, byte 7 the lowest eight.
void PutStamp(std::uint8_t* at, std::uint64_t stamp) {
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<std::uint8_t>(stamp >> (56 - 8 * i));
}

}  // namespace

SntpServer::SntpServer(bool ipv6) : ipv6_(ipv6) {
    SetTime(1'700'000'000);
    fd_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    // The port stays zero, so bind picks a free one and getsockname reads it back.
    sockaddr_storage addr{};
    socklen_t len = 0;
    if (ipv6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        len = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&addr);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        len = sizeof *a;
    }
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                       : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    // Started last, since Serve uses fd_ at once; the failure paths above leave thread_ not
    // joinable.
    thread_ = std::thread([this] { Serve(); });
}

SntpServer::~SntpServer() {
    stop_ = true;
    // Joined before the close, so that Serve never polls a descriptor that is closed or reused.
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
}

std::string SntpServer::entry() const {
    return (ipv6_ ? "[::1]:" : "127.0.0.1:") + std::to_string(port_);
}

void SntpServer::SetTime(std::int64_t unixSeconds, std::uint32_t fraction) {
    // Reduced to 32 bits as the wire does; the era is left for the client to work out.
    const auto seconds = static_cast<std::uint32_t>(unixSeconds + kUnixFromNtp);
    // Seconds in the high half, fraction in the low. Unix 1'700'000'000 becomes 3'908'988'800;
    // from 2'085'978'496 on the sum passes 2^32 and starts again at 0.
    transmit_ = (std::uint64_t{seconds} << 32) | fraction;
}

void SntpServer::Serve() {
    std::mt19937_64 noise(12345);
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        // The 20 ms limit bounds how long the destructor waits for stop_ to be noticed.
        if (::poll(&p, 1, 20) <= 0) continue;
        // Zeroed for each request, so the fields missing from a short one read as zeros.
        std::array<std::uint8_t, 512> in{};
        sockaddr_storage from{};
        socklen_t fromLen = sizeof from;
        const ssize_t got =
            ::recvfrom(fd_, in.data(), in.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (got < 0) continue;
        // Counted before the behaviour is looked at, so a request left unanswered counts too.
        ++requests_;
        std::array<std::uint8_t, 48> out{};
        std::size_t outLen = out.size();
        const Behaviour b = behaviour_;
        if (b == Behaviour::Silent) continue;
        if (b == Behaviour::Garbage) {
            for (auto& byte : out)
                byte = static_cast<std::uint8_t>(noise());
        } else if (b == Behaviour::ClientMode) {
            std::memcpy(out.data(), in.data(), out.size());
        } else {
            // Leap 0 (or 3 for the alarm), version 3, mode 4.
            out[0] = b == Behaviour::LeapAlarm ? 0xDC : 0x1C;
            out[1] = b == Behaviour::Unsynchronised ? 0 : 2;
            out[2] = 6;
            // As a signed byte this is -20, a precision of 2^-20 s, about a microsecond.
            out[3] = 0xEC;
            std::memcpy(out.data() + 12, "LOCL", 4);
            std::uint8_t* originate = out.data() + 24;
            // The request's transmit stamp, bytes 40 to 47, comes back as the originate stamp, by
            // which a client matches answer to request.
            std::memcpy(originate, in.data() + 40, 8);
            if (b == Behaviour::WrongOriginate) originate[7] ^= 0x5A;
            const std::uint64_t t = b == Behaviour::ZeroTransmit ? 0 : transmit_.load();
            PutStamp(out.data() + 16, t);
            PutStamp(out.data() + 32, t);
            PutStamp(out.data() + 40, t);
            // Ends inside the reference stamp, before the originate and transmit stamps.
            if (b == Behaviour::Short) outLen = 20;
        }
        ::sendto(fd_, out.data(), outLen, 0, reinterpret_cast<sockaddr*>(&from), fromLen);
    }
}

}  // namespace fakes
