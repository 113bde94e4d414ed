#include "net/ServerNTPTimeClient.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <thread>

#include "core/log.h"
#include "core/random.h"
#include "core/server_time_state.h"
#include "core/tools.h"
#include "net/GetServerTime.h"
#include "net/ServerTimeUtil.h"
#include "net/ntp_packet.h"
#include "net/server_time_workers.h"
#include "platform/web/web_settings.h"

namespace K_SDK {
namespace {

bool Accepted() {
    return Korvane::Core::ServerTimeState::Get().IsGetServerTime;
}

std::string ThreadText() {
    std::ostringstream out;
    out << std::this_thread::get_id();
    return out.str();
}

std::optional<std::uint16_t> ParsePort(std::string_view text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace

ServerNTPTimeClient::HostPort ServerNTPTimeClient::SplitEntry(std::string_view entry,
                                                              std::uint16_t defaultPort) {
    HostPort out{std::string(entry), defaultPort};
    if (entry.starts_with('[')) {
        const auto close = entry.find(']');
        if (close == std::string_view::npos) return out;
        out.host = std::string(entry.substr(1, close - 1));
        const std::string_view rest = entry.substr(close + 1);
        if (rest.starts_with(':'))
            if (auto port = ParsePort(rest.substr(1))) out.port = *port;
        return out;
    }
    const auto colon = entry.find(':');
    // More than one colon without brackets is a bare IPv6 address.
    if (colon == std::string_view::npos || entry.find(':', colon + 1) != std::string_view::npos)
        return out;
    if (auto port = ParsePort(entry.substr(colon + 1))) {
        out.host = std::string(entry.substr(0, colon));
        out.port = *port;
    }
    return out;
}

void ServerNTPTimeClient::GetTimeAsync() {
    const ServerTimeSettings& settings = GetServerTime::Settings();
    std::vector<std::string> urls = Tools::IsChinese() ? settings.ntpUrl_cn : settings.ntpUrl_en;
    Korvane::Core::SharedRandom::Shuffle(urls);
    const RequestNtp::Limits limits{
        settings.ntpPort,          settings.ntpReceiveTimeoutMs,   settings.ntpMaxAttempts,
        settings.ntpRetryDelayMs,  settings.ntpNextAddressDelayMs, settings.ntpMaxRetryDelayMs,
        web::Settings().remotePeer};
    std::vector<std::function<void()>> starts;
    for (const std::string& url : urls)
        starts.push_back([url, limits] { RequestNtp::AsyncStart(url, limits); });
    engine::StartRoutine(server_time::Host(), server_time::StartStaggered(std::move(starts)),
                         "GetTimeAsync");
}

ServerNTPTimeClient::RequestNtp::RequestNtp(std::string url, Limits limits)
    : ntpUrl_(std::move(url)), target_(SplitEntry(ntpUrl_, limits.port)), limits_(limits) {}

void ServerNTPTimeClient::RequestNtp::AsyncStart(std::string url, Limits limits) {
    server_time::StartWorker([url = std::move(url), limits](std::stop_token stop) {
        RequestNtp(url, limits).RequestTime(stop);
    });
}

void ServerNTPTimeClient::RequestNtp::RequestTime(std::stop_token stop) {
    int failures = 0;
    // Each failure doubles the wait before the next attempt, up to the cap.
    auto backOff = [&](int baseMs) {
        std::int64_t delay = baseMs;
        for (int i = 1; i < failures && delay < limits_.maxRetryDelayMs; ++i)
            delay *= 2;
        delay = std::min<std::int64_t>(delay, limits_.maxRetryDelayMs);
        return server_time::SleepFor(stop, std::chrono::milliseconds(delay));
    };
    while (!addresses_) {
        if (Accepted() || stop.stop_requested()) return;
        web::UdpResolveResult resolved =
            web::ResolveUdp(target_.host, target_.port, limits_.remotePeer);
        if (resolved.error.empty()) {
            addresses_ = std::move(resolved.addresses);
            break;
        }
        server_time::WhileLive(
            [&] { Log::i("NTPTimeClient [" + ntpUrl_ + "] GetHostAddresses", resolved.error); });
        if (++failures >= limits_.maxAttempts || !backOff(limits_.retryDelayMs)) return;
    }
    ipIndex_ = 0;
    for (;;) {
        if (Accepted() || stop.stop_requested()) return;
        std::string error;
        if (const auto seconds = GetNetworkTime(stop, &error)) {
            server_time::WhileLive([&] {
                Log::i("===NTPServer:[<color=#C71585>" + ntpUrl_ +
                       "</color>], NTPTime:[<color=#C71585>" + std::to_string(*seconds) +
                       "</color>] ThreadID:" + ThreadText());
                ServerTimeUtil::AddTime(ntpUrl_, *seconds);
            });
            return;
        }
        if (Accepted()) return;
        server_time::WhileLive(
            [&] { Log::i("NTPTimeClient [" + ntpUrl_ + "] GetNetworkTime", error); });
        if (++failures >= limits_.maxAttempts) return;
        const bool single = addresses_->size() <= 1;
        if (!single) ipIndex_ = (ipIndex_ + 1) % addresses_->size();
        if (!backOff(single ? limits_.retryDelayMs : limits_.nextAddressDelayMs)) return;
    }
}

std::optional<std::int64_t> ServerNTPTimeClient::RequestNtp::GetNetworkTime(
    std::stop_token stop, std::string* error) const {
    if (!addresses_ || addresses_->empty()) {
        *error = "no address";
        return std::nullopt;
    }
    std::uint64_t nonce = 0;
    while (nonce == 0)
        nonce = Korvane::Core::SharedRandom::Next();
    const Ntp::Packet request = Ntp::BuildRequest(nonce);
    web::UdpSocket socket;
    if (!socket.Connect((*addresses_)[ipIndex_], error)) return std::nullopt;
    if (!socket.Send(request, error)) return std::nullopt;
    // Waited for in short slices, so a stop request does not wait out the whole time-out.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limits_.receiveTimeoutMs);
    std::optional<std::vector<std::uint8_t>> answer;
    while (!answer) {
        if (stop.stop_requested()) {
            *error = "stopped";
            return std::nullopt;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            *error = "timeout";
            return std::nullopt;
        }
        // Room for a longer datagram, so an oversized one is seen rather than cut to size.
        answer = socket.Receive(Ntp::kPacketSize + 1, std::min(left, std::chrono::milliseconds(50)),
                                error);
        if (!answer && *error != "timeout") return std::nullopt;
    }
    if (answer->size() != Ntp::kPacketSize) {
        *error = "answer of " + std::to_string(answer->size()) + " bytes";
        return std::nullopt;
    }
    const Ntp::Answer read = Ntp::ReadAnswer(*answer, nonce);
    if (!read.error.empty()) {
        *error = read.error;
        return std::nullopt;
    }
    return read.unixSeconds;
}

}  // namespace K_SDK
