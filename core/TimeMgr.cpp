/*
 * Counts down timed tasks and polls per-frame tasks from one Update per frame, with two ways of
 * tolerating changes made by callbacks. The timed list is walked in place by index, and removals
 * during the walk only mark entries dead until it ends. The per-frame list is copied first, so the
 * original can change freely while the copy is run. Guarded keeps an exception from a timed
 * callback or an update function from ending the pass.
 */
#include "core/TimeMgr.h"

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>

#include "core/log.h"
#include "platform/engine/engine.h"

namespace Korvane::Core {
namespace {

// The timer's callbacks are swallowed so that one bad task can't stop the others, but not
// silently: a warning names what failed.
template <class Fn>
bool Guarded(std::string_view what, Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        K_SDK::Log::w("TimeMgr", std::string(what) + " failed: " + e.what());
    } catch (...) {
        K_SDK::Log::w("TimeMgr", std::string(what) + " failed: unknown exception");
    }
    return false;
}

}  // namespace

// ---- TimeTask ----

TimeTask::TimeTask(float timeDelay, bool repeat, TimeTaskCallback timeTaskCallBack)
    : _timeDelay(timeDelay),
      _timeDelayOnly(timeDelay),
      _repeat(repeat),
      _timeTaskCallBack(std::move(timeTaskCallBack)) {}

TimeTask::TimeTask(float timeDelay, TimeTaskCallback timeTaskCallBack)
    : TimeTask(timeDelay, true, std::move(timeTaskCallBack)) {}

TimeTask::TimeTask(std::function<bool(float)> updateAction, std::function<void()> onFinish)
    : action(std::move(updateAction)), finishAction(std::move(onFinish)) {}

void TimeTask::ToUpdate(float deltaTime) {
    if (isFinish || !action) return;
    bool answer = false;
    // The result goes through a local so that isFinish changes only when the function returned
    // normally.
    if (Guarded("a per-frame task", [&] { answer = action(deltaTime); })) isFinish = answer;
}

void TimeTask::Finish() {
    if (finishAction) finishAction();
}

void TimeTask::OnDoTask() {
    // A callback that throws still counts as run: RunTimedTasks then reloads or retires the task
    // as usual.
    if (_timeTaskCallBack) Guarded("a timed task", [&] { _timeTaskCallBack(); });
}

// ---- TimeMgr ----

void TimeMgr::AddTask(float timeDelay, bool repeat, TimeTaskCallback timeTaskCallback) {
    taskList.push_back(
        {std::make_shared<TimeTask>(timeDelay, repeat, std::move(timeTaskCallback))});
}

void TimeMgr::AddTask(std::shared_ptr<TimeTask> taskToAdd) {
    if (!taskToAdd) return;
    // Dead entries don't count as duplicates, so a callback can remove a task and add the same
    // object again within one walk.
    for (const Entry& e : taskList)
        if (!e.dead && e.task == taskToAdd) return;
    taskList.push_back({std::move(taskToAdd)});
}

void TimeMgr::ActionUpdate(std::function<bool(float)> action) {
    NormalUpdateList.push_back(std::make_shared<TimeTask>(std::move(action), nullptr));
}

bool TimeMgr::RemoveTask(const TimeTaskCallback& taskToRemove) {
    if (!taskToRemove) return false;
    for (Entry& e : taskList)
        if (!e.dead && e.task->timeTaskCallBack() == taskToRemove) {
            Drop(e);
            return true;
        }
    return false;
}

void TimeMgr::RemoveAll() {
    // RunTimedTasks indexes up to a count taken at its start, so shrinking the list in the middle
    // of a walk would send it past the end.
    if (walking) {
        for (Entry& e : taskList)
            e.dead = true;
    } else {
        taskList.clear();
    }
    // Clearing is fine even during the per-frame pass, which iterates its own copy; tasks in that
    // copy still run to the end of the pass.
    NormalUpdateList.clear();
}

std::size_t TimeMgr::TaskCount() const {
    return static_cast<std::size_t>(
        std::count_if(taskList.begin(), taskList.end(), [](const Entry& e) { return !e.dead; }));
}

void TimeMgr::Drop(Entry& entry) {
    entry.dead = true;
    // Outside a walk this erase invalidates the entry reference, so a caller must not use the
    // entry or go on iterating afterwards.
    if (!walking) std::erase_if(taskList, [](const Entry& e) { return e.dead; });
}

void TimeMgr::Update() {
    const float deltaTime = engine::Time::deltaTime();
    // Timed tasks go first, so a per-frame task added by a timed callback is already in the list
    // when RunUpdateTasks copies it.
    RunTimedTasks(deltaTime);
    RunUpdateTasks(deltaTime);
}

void TimeMgr::RunTimedTasks(float deltaTime) {
    walking = true;
    // Tasks appended by callbacks lie past the count and wait for the next frame. The list
    // may grow (and move) during a callback, so entries are reached by index, never held.
    const std::size_t count = taskList.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (taskList[i].dead) continue;
        std::shared_ptr<TimeTask> task = taskList[i].task;
        // With a delay of 1.0 and steps of 0.4 the value goes 0.6, 0.2, -0.2; the task runs on the
        // third frame and, if repeating, restarts from 1.0.
        task->set_timeDelay(task->timeDelay() - deltaTime);
        if (task->timeDelay() > 0) continue;
        task->OnDoTask();
        // The callback may have removed its own task. The repeat flag is also read only after the
        // call, so a change the callback makes to it counts at once.
        if (taskList[i].dead) continue;
        if (task->repeat())
            task->set_timeDelay(task->timeDelayOnly());
        else
            taskList[i].dead = true;
    }
    walking = false;
    std::erase_if(taskList, [](const Entry& e) { return e.dead; });
}

void TimeMgr::RunUpdateTasks(float deltaTime) {
    if (NormalUpdateList.empty()) return;
    normalLogicUpdateList = NormalUpdateList;
    for (const auto& task : normalLogicUpdateList)
        task->ToUpdate(deltaTime);
    // Finished tasks are handled from last to first. Each leaves the list before its Finish call,
    // so a finish action no longer sees it in UpdateCount; one already gone through RemoveAll
    // still gets Finish.
    for (auto it = normalLogicUpdateList.rbegin(); it != normalLogicUpdateList.rend(); ++it) {
        const std::shared_ptr<IUpdate>& task = *it;
        if (!task->IsFinish()) continue;
        if (auto found = std::find(NormalUpdateList.begin(), NormalUpdateList.end(), task);
            found != NormalUpdateList.end())
            NormalUpdateList.erase(found);
        task->Finish();
    }
    // Drops the copy's shared ownership, so finished tasks are not kept alive until the next pass.
    normalLogicUpdateList.clear();
}

}  // namespace Korvane::Core
