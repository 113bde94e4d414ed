// Static state that belongs to one engine run. The game has one run per process; tests make
// many engines in one process, and a singleton's quitting flag or a queue of main-thread work
// must not leak from one run into the next.
#pragma once

#include <cstdint>

#include "platform/engine/engine.h"

namespace Korvane::Core {

// The current engine's run id, or 0 while no engine exists.
inline std::uint64_t CurrentRunId() {
    const engine::Engine* e = engine::Engine::Current();
    return e ? e->runId() : 0;
}

// A value that starts afresh (value-initialised) the first time it is read in a new run.
// Main thread only.
template <class T>
class RunLocal {
  public:
    T& get() {
        const std::uint64_t run = CurrentRunId();
        if (run != run_) {
            value_ = T{};
            run_ = run;
        }
        return value_;
    }

  private:
    std::uint64_t run_ = 0;
    T value_{};
};

}  // namespace Korvane::Core
