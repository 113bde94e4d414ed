// The 48-byte SNTP request and the checks an answer must pass before its time is believed:
// a client request carries a random stamp in its transmit field, and only a synchronised
// server answer (mode 4, stratum 1-15, no leap alarm) that echoes that stamp in its originate
// field, with a non-zero transmit time, is read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace K_SDK::Ntp {

constexpr std::size_t kPacketSize = 48;
using Packet = std::array<std::uint8_t, kPacketSize>;

// Seconds from 1900-01-01 to 1970-01-01.
constexpr std::int64_t kUnixFromNtpSeconds = 2'208'988'800;

// Leap 0, version 3, mode 3 (client); the nonce goes in the transmit field.
Packet BuildRequest(std::uint64_t nonce);

// The 64-bit stamp at a field offset (big-endian seconds, then fraction).
std::uint64_t ReadStamp(std::span<const std::uint8_t> packet, std::size_t offset);

// Unix seconds of an NTP stamp, rounded to the nearest second, by the era rule: seconds with
// the top bit set lie in 1968-2036 (era 0), the others in 2036-2104 (era 1).
std::int64_t StampToUnixSeconds(std::uint32_t seconds, std::uint32_t fraction);

struct Answer {
    std::int64_t unixSeconds = 0;
    std::string error;  // empty when the answer passed every check
};

// Checks an answer against the request's nonce and reads its transmit time.
Answer ReadAnswer(std::span<const std::uint8_t> packet, std::uint64_t nonce);

}  // namespace K_SDK::Ntp
