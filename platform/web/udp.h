// UDP sockets and host-name resolution over IPv4 and IPv6, for small request-answer
// exchanges such as SNTP. Failures are values with an error text; nothing throws.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// One resolved address with its port, in the form the operating system takes it.
struct UdpEndpoint {
    int family = 0;  // AF_INET or AF_INET6
    std::array<std::byte, 28> raw{};
    std::uint32_t length = 0;

    bool isV6() const;
    // "1.2.3.4:123" or "[::1]:123".
    std::string ToString() const;
};

struct UdpResolveResult {
    std::vector<UdpEndpoint> addresses;  // IPv4 and IPv6, in the resolver's order
    std::string error;                   // empty on success
};

// Resolves a host name or a numeric address (IPv6 without brackets) for datagrams. With a
// remote peer ("address[:port]", see WebSettings::remotePeer) a name is not looked up: the
// peer's address (and port, when it has one) answers for it.
UdpResolveResult ResolveUdp(std::string_view host, std::uint16_t port,
                            std::string_view remotePeer = {});

// A datagram socket for one exchange at a time. Move-only; closes itself.
class UdpSocket {
  public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Opens a socket of the peer's family and fixes the peer, so only its datagrams arrive.
    bool Connect(const UdpEndpoint& peer, std::string* error);
    bool Send(std::span<const std::uint8_t> data, std::string* error);
    // One datagram of at most maxBytes, or none with error "timeout" when none came in time.
    std::optional<std::vector<std::uint8_t>> Receive(std::size_t maxBytes,
                                                     std::chrono::milliseconds timeout,
                                                     std::string* error);
    void Close();
    bool isOpen() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace web
