/*
 * Turns a host and port into socket addresses, then trades datagrams with one of them. ResolveUdp
 * yields endpoints whose bytes are ready for the system calls, and a caller hands one to
 * UdpSocket::Connect before Send and Receive, which both refuse a closed socket. The socket's one
 * piece of state is its descriptor, -1 while closed. Failures come back as false, an empty
 * optional or an error string.
 */
#include "platform/web/udp.h"

#include "platform/web/web_settings.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace web {
namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Must run straight after the failed call, before anything else can change errno.
std::string ErrnoText(std::string_view what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

bool UdpEndpoint::isV6() const {
    return family == AF_INET6;
}

std::string UdpEndpoint::ToString() const {
    char host[INET6_ADDRSTRLEN] = {};
    std::uint16_t port = 0;
    if (family == AF_INET) {
        // raw is a plain byte array, so it is copied into a typed address rather than read through
        // a cast, which alignment and aliasing rules forbid.
        sockaddr_in a{};
        std::memcpy(&a, raw.data(), sizeof a);
        inet_ntop(AF_INET, &a.sin_addr, host, sizeof host);
        port = ntohs(a.sin_port);
        return std::string(host) + ":" + std::to_string(port);
    }
    if (family == AF_INET6) {
        sockaddr_in6 a{};
        std::memcpy(&a, raw.data(), sizeof a);
        inet_ntop(AF_INET6, &a.sin6_addr, host, sizeof host);
        port = ntohs(a.sin6_port);
        return "[" + std::string(host) + "]:" + std::to_string(port);
    }
    return "?";
}

UdpResolveResult ResolveUdp(std::string_view host, std::uint16_t port,
                            std::string_view remotePeer) {
    // Only a name is diverted; a numeric host goes on to its own address. The peer must itself be
    // numeric, or the call fails rather than look anything up. The inner call passes a numeric
    // host and no peer, so it recurses just once. With port 123 asked for, a peer ending in ":9"
    // gives port 9, and one without a port keeps 123.
    if (!remotePeer.empty() && !IsNumericHost(std::string(host))) {
        const HostPort peer = SplitHostPort(std::string(remotePeer));
        if (peer.host.empty() || !IsNumericHost(peer.host))
            return {{},
                    "cannot resolve " + std::string(host) + ": the remote peer " +
                        std::string(remotePeer) + " is no numeric address"};
        return ResolveUdp(peer.host, peer.port > 0 ? static_cast<std::uint16_t>(peer.port) : port);
    }
    UdpResolveResult out;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type getaddrinfo would list the same address once for each type.
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* list = nullptr;
    const std::string name(host);
    const std::string service = std::to_string(port);
    const int rc = getaddrinfo(name.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) {
        out.error = "cannot resolve " + name + ": " + gai_strerror(rc);
        return out;
    }
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET && ai->ai_family != AF_INET6) continue;
        // raw holds 28 bytes, the size of an IPv6 socket address on Linux; this test keeps the
        // copy below inside it.
        if (ai->ai_addrlen > sizeof(UdpEndpoint::raw)) continue;
        UdpEndpoint e;
        e.family = ai->ai_family;
        e.length = static_cast<std::uint32_t>(ai->ai_addrlen);
        std::memcpy(e.raw.data(), ai->ai_addr, ai->ai_addrlen);
        out.addresses.push_back(e);
    }
    freeaddrinfo(list);
    if (out.addresses.empty()) out.error = "no address for " + name;
    return out;
}

UdpSocket::~UdpSocket() {
    Close();
}

// The source is left at -1, so its destructor closes nothing.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool UdpSocket::Connect(const UdpEndpoint& peer, std::string* error) {
    // A socket can be connected again: the old descriptor goes first, and a failure below leaves
    // the object closed.
    Close();
    if (peer.family != AF_INET && peer.family != AF_INET6) {
        SetError(error, "no address");
        return false;
    }
    fd_ = ::socket(peer.family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd_ < 0) {
        SetError(error, ErrnoText("socket"));
        return false;
    }
    sockaddr_storage addr{};
    std::memcpy(&addr, peer.raw.data(), peer.length);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), peer.length) != 0) {
        // The text is built before Close, as close can overwrite errno.
        SetError(error, ErrnoText("connect " + peer.ToString()));
        Close();
        return false;
    }
    return true;
}

bool UdpSocket::Send(std::span<const std::uint8_t> data, std::string* error) {
    if (fd_ < 0) {
        SetError(error, "socket closed");
        return false;
    }
    const ssize_t sent = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent != static_cast<ssize_t>(data.size())) {
        SetError(error, sent < 0 ? ErrnoText("send") : "short send");
        return false;
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> UdpSocket::Receive(std::size_t maxBytes,
                                                            std::chrono::milliseconds timeout,
                                                            std::string* error) {
    if (fd_ < 0) {
        SetError(error, "socket closed");
        return std::nullopt;
    }
    pollfd p{fd_, POLLIN, 0};
    int ready = 0;
    do {
        // A negative timeout would make poll wait forever, so it becomes 0, a check that returns
        // at once.
        ready = ::poll(&p, 1, static_cast<int>(timeout.count() < 0 ? 0 : timeout.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
        SetError(error, "timeout");
        return std::nullopt;
    }
    if (ready < 0) {
        SetError(error, ErrnoText("poll"));
        return std::nullopt;
    }
    std::vector<std::uint8_t> buffer(maxBytes);
    // A refused port shows here as ECONNREFUSED on a connected socket.
    const ssize_t got = ::recv(fd_, buffer.data(), buffer.size(), 0);
    if (got < 0) {
        SetError(error, ErrnoText("recv"));
        return std::nullopt;
    }
    // An empty datagram gives got 0 and so an empty vector, which is not the same as the missing
    // value of a timeout.
    buffer.resize(static_cast<std::size_t>(got));
    return buffer;
}

void UdpSocket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace web
