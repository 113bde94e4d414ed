// The game's host for delayed calls and routines that must outlive the object that asked for
// them (a level's ending runs here after the level is gone). It lives on the game manager's
// object, and its routines stop with that object. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/NamedRoutines.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"

namespace Korvane::Core {

class CoroutineManager : public engine::Component {
  public:
    using Action = std::function<void()>;

    CoroutineManager() { NoFrameSteps(); }

    // The component on the game manager's object (CoreHooks::gameManagerObject), added on
    // first use. None, with an error line, while there is no game manager object.
    static CoroutineManager* Instance();

    // Waits the seconds of game time (a timeScale of 0 holds it), then calls the action.
    void DelayStart(float time, Action action);
    // Calls the action in the next frame, whatever the count.
    void DelayStart(int frame, Action action);
    // The routines themselves.
    static engine::Routine Delay(int frame, Action action);
    static engine::Routine Delay(float time, Action action);

    void AddCoroutine(const std::string& name, engine::Routine routine) {
        m_Coroutines.Add(this, name, std::move(routine));
    }
    void RemoveCoroutine(std::string_view name) { m_Coroutines.Remove(name); }

  private:
    NamedRoutines m_Coroutines;
};

}  // namespace Korvane::Core
