/*
 * Keeps the time as a base plus the seconds since start-up. DataStandardTime first takes the base
 * from the device clock, then starts IEGetHttpTime, which runs rounds of HTTP and SNTP sampling
 * until a time is accepted. Because readers add the elapsed seconds to NTPServerTime, a base must
 * be stored with those seconds already taken off. The per-run isInit flag makes a second start-up
 * call return at once.
 */
#include "net/GetServerTime.h"

#include "platform/web/web_settings.h"

#include <algorithm>
#include <mutex>

#include "core/Loom.h"
#include "core/RunLocal.h"
#include "core/date_time.h"
#include "core/hooks.h"
#include "core/log.h"
#include "core/server_time_state.h"
#include "core/tools.h"
#include "net/ServerHttpTimeClient.h"
#include "net/ServerNTPTimeClient.h"
#include "net/ServerTimeUtil.h"
#include "net/server_time_workers.h"
#include "platform/engine/engine.h"
#include "platform/engine/registry.h"

namespace K_SDK {
namespace {

using Korvane::Core::DateTimeExtension;
using Korvane::Core::ServerTimeState;

struct RunState {
    bool isInit = false;
};

RunState& runState() {
    static Korvane::Core::RunLocal<RunState> state;
    return state.get();
}

// Rounds down where C++ division rounds towards zero: -1500 by 1000 gives -1 with a remainder, the
// signs differ, and the result is -2. This keeps times before 1970 right.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

}  // namespace

ServerTimeSettings& GetServerTime::Settings() {
    static ServerTimeSettings settings;
    return settings;
}

void GetServerTime::DataStandardTime() {
    RunState& run = runState();
    if (run.isInit) return;
    Korvane::Core::Loom::Initialize();
    // Threads and reports of an earlier run in this process have no say in this one.
    server_time::StopAllWorkers();
    // Comes after the workers are told to stop and before new sampling starts, so this run begins
    // without earlier reports.
    ServerTimeUtil::Reset();
    run.isInit = true;
    ServerTimeState& state = ServerTimeState::Get();
    state.IsGetServerTime = false;
    // Worker threads cannot read the engine's clock and take this published value instead, so it
    // has to be there before any of them starts.
    server_time::PublishSecondsSinceStartup();
    // With a device time of 1000 and 3 seconds elapsed the base is 997, and 997 + 3 gives 1000
    // again.
    state.NTPServerTime = LocalTime() - SecondsSinceStartup();

    // Whole hours only: the minutes of a zone such as +05:30 are dropped.
    const int hours = DateTimeExtension::DeviceUtcOffsetSeconds() / 3600;
    const int stored = Korvane::Core::StoredInt("utcOffset", 0);
    // Zero, which a first run reads, and negative offsets are worked out from the device at each
    // start. For -03:30, -12600 / 3600 truncates to -3, so -10800 is stored.
    if (stored <= 0) {
        state.UTC_Offset = hours * 3600;
        Korvane::Core::SetStoredInt("utcOffset", hours * 3600);
    } else {
        // A positive stored offset is kept even after the zone changes.
        state.UTC_Offset = stored;
    }

    // A mini game stays on the base set above: no sampling is started here.
    if (Tools::IsMiniGame()) return;
    const std::int64_t local = state.NTPServerTime + SecondsSinceStartup();
    const auto date = DateTimeExtension::ToDateTime(local, true);
    Log::i("===本地时间:" + std::to_string(local) + "   [" +
           (date ? date->ToString("yyyy-MM-dd HH:mm:ss") : std::string{}) +
           "] 时区:" + std::to_string(state.UTC_Offset.load()) + " (" +
           std::to_string(state.UTC_Offset.load() / 3600) + "小时)");
    engine::StartRoutine(server_time::Host(), IEGetHttpTime(), "IEGetHttpTime");
}

void GetServerTime::RegisterStartupHook() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::TypeRegistry::Get().AddStartupHook(engine::StartupMoment::AfterSceneLoad,
                                                   "GetServerTime.OnBeforeSceneLoadRuntimeMethod",
                                                   &GetServerTime::OnBeforeSceneLoadRuntimeMethod);
    });
}

std::int64_t GetServerTime::NTPServerTime() {
    return ServerTimeState::Get().NTPServerTime;
}

bool GetServerTime::IsGetServerTime() {
    return ServerTimeState::Get().IsGetServerTime;
}

int GetServerTime::UTC_Offset() {
    return ServerTimeState::Get().UTC_Offset;
}

bool GetServerTime::isInit() {
    return runState().isInit;
}

// A probe given in the settings replaces the platform's own check.
bool GetServerTime::HaveNetWork() {
    // Called from the start-up routine, on the main thread: the web layer's check is safe.
    if (const auto& probe = Settings().haveNetwork) return probe();
    return web::InternetReachability() != engine::NetworkReachability::NotReachable;
}

// Adding half a second before rounding down rounds to the nearest: 1499 ms gives 1 and 1500 ms
// gives 2.
std::int64_t GetServerTime::LocalTime() {
    return FloorDiv(engine::Engine::Get().clock().NowUnixMillis() + 500, 1000);
}

std::int64_t GetServerTime::SecondsSinceStartup() {
    if (!server_time::OnWorkerThread())
        if (engine::Engine* e = engine::Engine::Current())
            return static_cast<std::int64_t>(e->time().realtimeSinceStartup);
    return server_time::PublishedSecondsSinceStartup();
}

void GetServerTime::SetGetTime(std::int64_t serverTime) {
    // Read once and used for both arguments; two readings could fall on either side of a full
    // second and give a base that does not fit its elapsed time.
    const std::int64_t since = SecondsSinceStartup();
    ServerTimeUtil::AcceptBase(serverTime - since, since);
}

void GetServerTime::SetServerTimeOk() {
    ServerTimeState::Get().IsGetServerTime = true;
}

engine::Routine GetServerTime::IEGetHttpTime() {
    // A round that ends without agreement is followed by another after a back-off, so an
    // outage at start does not leave the device clock in charge for the whole run; coming
    // back from a pause cuts the wait short.
    double delay = std::max(1.0, Settings().resampleDelaySeconds);
    // Never below the first delay, so a small setting cannot shorten the wait. With a delay of 30
    // and a cap of 100 the waits are 30, 60, 100, 100.
    const double cap = std::max(delay, Settings().maxResampleDelaySeconds);
    engine::TimeState& time = engine::Engine::Get().time();
    for (;;) {
        while (!HaveNetWork())
            co_await engine::NextFrame();
        // Drops a resume noted before this round, so that it does not cut short the wait after it.
        server_time::TakeResumed();
        ServerTimeUtil::Reset();
        GetHttpTime();
        GetNtpTime();
        // Starts still pending are counted as well as running threads; otherwise the round could
        // look finished before its workers had begun.
        while (!IsGetServerTime() &&
               (server_time::StartsPending() > 0 || server_time::RunningWorkers() > 0))
            co_await engine::NextFrame();
        if (IsGetServerTime()) co_return;
        const double until = time.realtimeSinceStartup + delay;
        while (time.realtimeSinceStartup < until && !server_time::TakeResumed())
            co_await engine::NextFrame();
        delay = std::min(delay * 2, cap);
    }
}

void GetServerTime::GetHttpTime() {
    ServerHttpTimeClient::GetHttpTimeAsync();
}

void GetServerTime::GetNtpTime() {
    ServerNTPTimeClient::GetTimeAsync();
}

int GetServerTime::RunningWorkers() {
    return server_time::RunningWorkers();
}

void GetServerTime::StopWorkers() {
    server_time::StopAllWorkers();
}

}  // namespace K_SDK
