/*
 * Keeps one process-wide instance; Reset stores its three fields separately, not as one step.
 */
#include "core/server_time_state.h"

namespace Korvane::Core {

ServerTimeState& ServerTimeState::Get() {
    static ServerTimeState state;
    return state;
}

void ServerTimeState::Reset() {
    NTPServerTime = 0;
    IsGetServerTime = false;
    UTC_Offset = 0;
}

}  // namespace Korvane::Core
