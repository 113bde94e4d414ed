/*
 * Decides when a reported time may be taken as the server's. AddTime turns a report into a clock
 * base and stores it by source; once the bases of two sources lie close enough, AcceptLocked
 * publishes one of them in ServerTimeState. AcceptBase goes there directly, without needing
 * agreement. One mutex covers both the reports and the acceptance, and Reset clears the reports
 * but leaves an accepted time in force.
 */
#include "net/ServerTimeUtil.h"

#include <mutex>

#include "core/Loom.h"
#include "core/date_time.h"
#include "core/log.h"
#include "core/server_time_state.h"
#include "core/tools.h"
#include "net/GetServerTime.h"
#include "platform/engine/log.h"

namespace K_SDK {
namespace {

using Korvane::Core::ServerTimeState;

struct Reports {
    std::mutex lock;
    std::map<std::string, std::int64_t> bases;
};

Reports& reports() {
    static Reports r;
    return r;
}

std::string DateText(std::int64_t unixSeconds) {
    const auto dt = Korvane::Core::DateTimeExtension::ToDateTime(unixSeconds, true);
    return dt ? dt->ToString("yyyy-MM-dd HH:mm:ss") : std::string{};
}

// Under the reports' lock, so the check of the state and its change are one step.
bool AcceptLocked(std::int64_t base, std::int64_t since) {
    const std::int64_t serverTime = base + since;
    // The limit applies to the present time, not to the base, and is itself refused: base
    // 999999990 with 10 seconds elapsed gives exactly 1000000000 and fails.
    if (serverTime <= ServerTimeUtil::kMinTime) {
        engine::LogError("SetServerTime Erorr:" + std::to_string(serverTime));
        return false;
    }
    ServerTimeState& state = ServerTimeState::Get();
    if (state.IsGetServerTime) return false;
    Log::i("===服务器时间:" + std::to_string(serverTime) + "   [" + DateText(serverTime) + "]");
    state.NTPServerTime = base;
    state.IsGetServerTime = true;
    // The install day is recorded once the date can be trusted; it touches stored settings.
    Korvane::Core::Loom::QueueOnMainThread([](const std::any&) { Tools::InstallDay(); });
    return true;
}

}  // namespace

void ServerTimeUtil::AddTime(const std::string& timeUrl, std::int64_t l_time) {
    AddTime(timeUrl, l_time, GetServerTime::SecondsSinceStartup());
}

void ServerTimeUtil::AddTime(const std::string& timeUrl, std::int64_t l_time,
                             std::int64_t secondsSinceStartup) {
    Reports& r = reports();
    std::lock_guard guard(r.lock);
    if (ServerTimeState::Get().IsGetServerTime) return;
    // emplace fails for a source already present, so a repeat neither changes its base nor starts
    // a new search.
    if (!r.bases.emplace(timeUrl, l_time - secondsSinceStartup).second) return;
    if (r.bases.size() < 2) return;
    // Pairs are met in both orders, so when one base is refused as too early the other is still
    // tried. Reports of 1700000100 at second 100 and 1700000160 at second 110 give bases
    // 1700000000 and 1700000050; the gap of 50 is within the limit.
    for (const auto& [a, baseA] : r.bases)
        for (const auto& [b, baseB] : r.bases) {
            if (a == b) continue;
            const std::int64_t gap = baseA > baseB ? baseA - baseB : baseB - baseA;
            if (gap > kAgreeSeconds) continue;
            // A refused pair does not end the search: another pair may still agree.
            if (AcceptLocked(baseA, secondsSinceStartup)) return;
        }
}

bool ServerTimeUtil::AcceptBase(std::int64_t base, std::int64_t secondsSinceStartup) {
    std::lock_guard guard(reports().lock);
    return AcceptLocked(base, secondsSinceStartup);
}

std::map<std::string, std::int64_t> ServerTimeUtil::timeDic() {
    std::lock_guard guard(reports().lock);
    return reports().bases;
}

void ServerTimeUtil::Reset() {
    std::lock_guard guard(reports().lock);
    reports().bases.clear();
}

}  // namespace K_SDK
