// What the delayed-call host and the game's routine host share: routines recorded by name, and
// the two delayed-call routines.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/routine.h"

namespace Korvane::Core {

class NamedRoutines {
  public:
    // Stops and forgets a routine recorded under the name, then starts this one on the host
    // and records it (an empty handle, logged by the engine, when the host is inactive).
    void Add(engine::Component* host, const std::string& name, engine::Routine routine);
    // Stops the routine recorded under the name, if any, and forgets it.
    void Remove(std::string_view name);
    void RemoveAll();

  private:
    std::map<std::string, engine::RoutineHandle, std::less<>> routines_;
};

// Waits the seconds of game time, then calls the action (when set).
engine::Routine CallAfterSeconds(float time, std::function<void()> action);
// Calls the action (when set) in the next frame.
engine::Routine CallNextFrame(std::function<void()> action);

}  // namespace Korvane::Core
