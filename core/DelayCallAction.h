// The service layer's persistent host for delayed calls in game seconds, named routines and
// named per-frame callbacks; a component singleton on "[DelayCallAction]". Also the two small
// tools that stop a running routine on a later frame through it. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/MonoSingleton.h"
#include "core/NamedRoutines.h"
#include "platform/engine/routine.h"

namespace Korvane::Core {

class DelayCallAction : public MonoSingleton<DelayCallAction> {
  public:
    static constexpr MonoSingletonAttribute kMonoSingleton{"[DelayCallAction]"};
    using Action = std::function<void()>;
    // Takes the frame's game-time step in seconds.
    using UpdateAction = std::function<void(float)>;

    // Waits the seconds of game time (a timeScale of 0 holds it; 0 seconds still means a later
    // frame), then calls the action. Nothing starts once the host object is gone. An error
    // raised by the action ends the routine and reaches the log.
    void DelayStart(float time, Action action);
    void DelayAction(float time, Action action) { DelayStart(time, std::move(action)); }
    // Calls the action in the next frame.
    void NextFrame(Action action);
    // The routines themselves, for callers that host them elsewhere.
    static engine::Routine Delay(Action action);
    static engine::Routine DelayFloat(float time, Action action);

    // Stops and forgets a routine recorded under the name, then starts this one here and
    // records it.
    void AddCoroutine(const std::string& name, engine::Routine routine) {
        m_Coroutines.Add(this, name, std::move(routine));
    }
    void RemoveCoroutine(std::string_view name) { m_Coroutines.Remove(name); }
    void RemoveAllCoroutine() { m_Coroutines.RemoveAll(); }

    // Per-frame callbacks run each Update in the order they were added (a replaced one moves
    // to the end). One added during a pass joins when the pass ends, replacing any of its
    // name, and first runs in the next pass; one removed during a pass doesn't run in the rest
    // of it. A callback that throws is logged and the pass goes on.
    void AddUpdateAction(const std::string& name, UpdateAction action);
    void RemoveUpdateAction(std::string_view name);
    void RemoveAllUpdateAction();

    void Update() override;

  private:
    struct NamedAction {
        std::string name;
        UpdateAction action;
        bool dead = false;  // removed during a pass; erased when it ends
    };
    bool HostGone() const;

    NamedRoutines m_Coroutines;
    std::vector<NamedAction> updateActions;
    std::vector<NamedAction> updateActionsTempDic;  // added during a pass
    bool isRunAction = false;
};

// A wait that holds the awaiting routine until the given routine has been stopped, in a later
// frame, by the delayed-call host.
class WaitStopCoroutine : public engine::CustomWait {
  public:
    explicit WaitStopCoroutine(engine::RoutineHandle routine);
    bool keepWaiting() override { return *isDone; }

  private:
    // Shared with the delayed stop, which may outlive this wait.
    std::shared_ptr<bool> isDone;
};

class ExCoroutine {
  public:
    // Stops the routine in a later frame through the delayed-call host, then calls stopAction
    // (when set).
    static void WaitStop(engine::RoutineHandle routine, std::function<void()> stopAction);
};

}  // namespace Korvane::Core
