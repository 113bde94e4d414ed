/*
 * Builds a time request and turns the answer into Unix seconds. The nonce given to BuildRequest
 * must be passed to ReadAnswer again, since the echo of it ties an answer to its request.
 * ReadAnswer stops at the first failed check and leaves the reason in error.
 */
#include "net/ntp_packet.h"

namespace K_SDK::Ntp {
namespace {

constexpr std::size_t kOriginate = 24;
constexpr std::size_t kTransmit = 40;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // Plain division rounds toward zero; this rounds down, so -1500 / 1000 gives -2 instead of -1.
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

}  // namespace

Packet BuildRequest(std::uint64_t nonce) {
    Packet p{};
    p[0] = 0x1B;
    for (int i = 0; i < 8; ++i)
        p[kTransmit + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(nonce >> (56 - 8 * i));
    return p;
}

std::uint64_t ReadStamp(std::span<const std::uint8_t> packet, std::size_t offset) {
    // The caller must ensure that eight bytes follow offset; ReadAnswer does so with its size
    // check.
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i)
        v = (v << 8) | packet[offset + i];
    return v;
}

std::int64_t StampToUnixSeconds(std::uint32_t seconds, std::uint32_t fraction) {
    std::int64_t ntpSeconds = seconds;
    // A stamp of 0 seconds thus counts as 2^32, which is Unix second 2085978496, in 2036.
    if ((seconds & 0x8000'0000u) == 0) ntpSeconds += std::int64_t{1} << 32;
    const std::int64_t millis =
        ntpSeconds * 1000 + static_cast<std::int64_t>((std::uint64_t{fraction} * 1000) >> 32);
    // Adding 500 ms before rounding down gives the nearest second: a fraction of 0x80000000 is 500
    // ms and goes up. Stamps before 1970 are negative here, hence FloorDiv.
    return FloorDiv(millis - kUnixFromNtpSeconds * 1000 + 500, 1000);
}

Answer ReadAnswer(std::span<const std::uint8_t> packet, std::uint64_t nonce) {
    Answer a;
    if (packet.size() < kPacketSize) {
        a.error = "short answer of " + std::to_string(packet.size()) + " bytes";
        return a;
    }
    const int leap = packet[0] >> 6;
    const int mode = packet[0] & 0x07;
    const int stratum = packet[1];
    if (mode != 4) {
        a.error = "not a server answer (mode " + std::to_string(mode) + ")";
        return a;
    }
    // Leap indicator 3 is the alarm a server raises while its clock is not synchronised.
    if (leap == 3) {
        a.error = "unsynchronised server (leap indicator 3)";
        return a;
    }
    if (stratum < 1 || stratum > 15) {
        a.error = "unsynchronised server (stratum " + std::to_string(stratum) + ")";
        return a;
    }
    if (ReadStamp(packet, kOriginate) != nonce) {
        a.error = "answer does not echo the request";
        return a;
    }
    const std::uint64_t transmit = ReadStamp(packet, kTransmit);
    if (transmit == 0) {
        a.error = "answer without a transmit time";
        return a;
    }
    a.unixSeconds = StampToUnixSeconds(static_cast<std::uint32_t>(transmit >> 32),
                                       static_cast<std::uint32_t>(transmit));
    return a;
}

}  // namespace K_SDK::Ntp
