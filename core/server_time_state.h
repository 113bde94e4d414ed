// The server-time state that the clock helpers of the SDK tools read. The server-time service
// owns it: it sets the base at start-up and replaces it once when a sampled time is accepted.
// Until then the base is unset and the clock runs on the device clock.
#pragma once

#include <atomic>
#include <cstdint>

namespace Korvane::Core {

struct ServerTimeState {
    // Unix seconds at start-up second 0: the base plus the whole seconds since start-up is
    // now. 0 or less means not set yet; readers then take the device clock at start-up.
    std::atomic<std::int64_t> NTPServerTime{0};
    // A sampled time was accepted.
    std::atomic<bool> IsGetServerTime{false};
    // The zone's offset from UTC in whole hours, in seconds.
    std::atomic<int> UTC_Offset{0};

    static ServerTimeState& Get();
    // Back to the state before the service started (a new run in tests).
    void Reset();
};

}  // namespace Korvane::Core
