/*
 * Stops the old routine of a name before starting its successor, and supplies two short coroutines
 * that wait and then call an action.
 */
#include "core/NamedRoutines.h"

#include <utility>

namespace Korvane::Core {

void NamedRoutines::Add(engine::Component* host, const std::string& name, engine::Routine routine) {
    Remove(name);
    routines_[name] = engine::StartRoutine(host, std::move(routine), name);
}

void NamedRoutines::Remove(std::string_view name) {
    auto it = routines_.find(name);
    if (it == routines_.end()) return;
    // Taken out first: stopping may run code that records a routine under the same name.
    engine::RoutineHandle handle = it->second;
    routines_.erase(it);
    if (handle != engine::RoutineHandle()) engine::StopRoutine(handle);
}

void NamedRoutines::RemoveAll() {
    // The map is emptied before the loop, so code run by a stop can record or remove names without
    // disturbing the iteration.
    auto all = std::exchange(routines_, {});
    for (auto& [name, handle] : all)
        if (handle != engine::RoutineHandle()) engine::StopRoutine(handle);
}

// The parameters are taken by value so that the coroutine's frame owns them after the caller has
// returned.
engine::Routine CallAfterSeconds(float time, std::function<void()> action) {
    co_await engine::WaitForSeconds(time);
    if (action) action();
}

engine::Routine CallNextFrame(std::function<void()> action) {
    co_await engine::NextFrame();
    if (action) action();
}

}  // namespace Korvane::Core
