/*
 * Starts delayed calls on the host component, runs the named per-frame callbacks, and stops
 * routines a frame later through that same host. Update walks updateActions with isRunAction set;
 * meanwhile additions go to updateActionsTempDic and removals only mark entries dead, so the
 * walked list keeps its layout. After the walk the dead entries are erased and the pending ones
 * merged. The stop tools at the end queue their work through DelayStart.
 */
#include "core/DelayCallAction.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace Korvane::Core {

bool DelayCallAction::HostGone() const {
    const engine::SceneObject* object = gameObject();
    return destroyed() || !object || object->destroyed();
}

void DelayCallAction::DelayStart(float time, Action action) {
    if (HostGone()) return;
    engine::StartRoutine(this, DelayFloat(time, std::move(action)));
}

void DelayCallAction::NextFrame(Action action) {
    if (HostGone()) return;
    engine::StartRoutine(this, Delay(std::move(action)));
}

engine::Routine DelayCallAction::Delay(Action action) {
    return CallNextFrame(std::move(action));
}

engine::Routine DelayCallAction::DelayFloat(float time, Action action) {
    return CallAfterSeconds(time, std::move(action));
}

void DelayCallAction::AddUpdateAction(const std::string& name, UpdateAction action) {
    if (isRunAction) {
        // One pending entry is kept per name: adding "x" twice in a pass leaves the later
        // callback, in the earlier one's place.
        auto pending = std::find_if(updateActionsTempDic.begin(), updateActionsTempDic.end(),
                                    [&](const NamedAction& a) { return a.name == name; });
        if (pending != updateActionsTempDic.end())
            pending->action = std::move(action);
        else
            updateActionsTempDic.push_back({name, std::move(action)});
        return;
    }
    // Removing first keeps names unique among live entries and puts the replacement at the end.
    RemoveUpdateAction(name);
    updateActions.push_back({name, std::move(action)});
}

void DelayCallAction::RemoveUpdateAction(std::string_view name) {
    for (auto it = updateActions.begin(); it != updateActions.end(); ++it) {
        // A dead entry may still carry the name, so it is passed over. Names are unique among live
        // entries, so the first match ends the search.
        if (it->dead || it->name != name) continue;
        if (isRunAction)
            it->dead = true;
        else
            updateActions.erase(it);
        return;
    }
}

void DelayCallAction::RemoveAllUpdateAction() {
    // Clearing the vector here would destroy the callback that is currently running.
    if (isRunAction) {
        for (NamedAction& a : updateActions)
            a.dead = true;
    } else {
        updateActions.clear();
    }
}

void DelayCallAction::Update() {
    if (updateActions.empty()) return;
    isRunAction = true;
    const float deltaTime = engine::Time::deltaTime();
    // During the pass the list only gains dead marks, so indexes stay put.
    for (std::size_t i = 0; i < updateActions.size(); ++i) {
        NamedAction& entry = updateActions[i];
        if (entry.dead || !entry.action) continue;
        // Catching everything also guarantees that the lines after the loop run; otherwise
        // isRunAction would stay true and later additions would remain pending.
        try {
            entry.action(deltaTime);
        } catch (const std::exception& e) {
            engine::LogException(e.what(), "DelayCallAction update action " + entry.name);
        } catch (...) {
            engine::LogException("unknown exception",
                                 "DelayCallAction update action " + entry.name);
        }
    }
    std::erase_if(updateActions, [](const NamedAction& a) { return a.dead; });
    // The flag must drop before the merge, or AddUpdateAction would put the entries back in the
    // pending list. A callback "x" that re-adds "x" finishes this pass as the old entry, then is
    // replaced here.
    isRunAction = false;
    for (NamedAction& pending : std::exchange(updateActionsTempDic, {}))
        AddUpdateAction(pending.name, std::move(pending.action));
}

// ---- stopping a routine later ----

namespace {

// Runs the step in a later frame on the delayed-call host; at once when there is none (no
// running game, or the host gone for the run), so the stop is never lost.
void OnLaterFrame(DelayCallAction::Action step) {
    // Zero seconds still goes through a routine, so the step doesn't run inside the caller.
    if (DelayCallAction* host = DelayCallAction::Instance())
        host->DelayStart(0, std::move(step));
    else
        step();
}

// With no engine running there is no routine to stop, but the caller's follow-up still happens.
void Stop(engine::RoutineHandle routine) {
    if (engine::Engine::Current()) engine::StopRoutine(routine);
}

}  // namespace

// The flag starts true, meaning still waiting, and turns false after the stop. With no host the
// step runs inside this constructor, so the wait is over before it is first polled.
WaitStopCoroutine::WaitStopCoroutine(engine::RoutineHandle routine)
    : isDone(std::make_shared<bool>(true)) {
    // The lambda holds its own share of the flag rather than this, so it can write after the wait
    // object is destroyed.
    OnLaterFrame([routine, done = isDone] {
        Stop(routine);
        *done = false;
    });
}

void ExCoroutine::WaitStop(engine::RoutineHandle routine, std::function<void()> stopAction) {
    OnLaterFrame([routine, stopAction = std::move(stopAction)] {
        Stop(routine);
        if (stopAction) stopAction();
    });
}

}  // namespace Korvane::Core
