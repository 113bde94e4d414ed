// The timer manager: timed tasks (a delay in game seconds, optionally repeated) and per-frame
// tasks that run until they report completion. A persistent component singleton on
// "K_SDK/TimeMgr"; main thread only.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/MonoSingleton.h"

namespace Korvane::Core {

// A callback without arguments that can be found again by the callback it was added with:
// two made from the same object and member function are equal, as are two from the same plain
// function; one made from a lambda or any other callable equals only its own copies.
//
//   timeMgr->AddTask(30.0f, false, {this, &Popup::RemoveHideLoading});
//   timeMgr->RemoveTask({this, &Popup::RemoveHideLoading});
class TimeTaskCallback {
  public:
    TimeTaskCallback() = default;
    TimeTaskCallback(std::nullptr_t) {}  // NOLINT: implicit, like an empty callback
    // The method may be one of a base class; the object is then seen as that base.
    template <class T, class B>
    requires std::derived_from<T, B> TimeTaskCallback(T* object, void (B::*method)()) {
        B* target = object;
        if (!target || !method) return;
        fn_ = [target, method] { (target->*method)(); };
        target_ = target;
        key_ = std::make_shared<void (B::*)()>(method);
        same_ = &SameKey<void (B::*)()>;
    }
    TimeTaskCallback(void (*fn)()) {  // NOLINT: implicit, as a function name is passed
        if (!fn) return;
        fn_ = fn;
        key_ = std::make_shared<void (*)()>(fn);
        same_ = &SameKey<void (*)()>;
    }
    template <class F>
    requires(std::invocable<F&> && !std::same_as<std::decay_t<F>, TimeTaskCallback> &&
             !std::same_as<std::decay_t<F>, std::nullptr_t>)
        TimeTaskCallback(F fn)  // NOLINT: implicit, so a lambda can be passed directly
        : fn_(std::move(fn)) {
        // An empty std::function stays an empty callback.
        if (!fn_) return;
        key_ = std::make_shared<char>();
        same_ = &SameToken;
    }

    void operator()() const {
        if (fn_) fn_();
    }
    explicit operator bool() const { return static_cast<bool>(fn_); }
    // Empty callbacks equal nothing, not even each other.
    bool operator==(const TimeTaskCallback& o) const {
        return same_ && same_ == o.same_ && target_ == o.target_ && same_(key_.get(), o.key_.get());
    }

  private:
    template <class K>
    static bool SameKey(const void* a, const void* b) {
        return *static_cast<const K*>(a) == *static_cast<const K*>(b);
    }
    static bool SameToken(const void* a, const void* b) { return a == b; }

    std::function<void()> fn_;
    const void* target_ = nullptr;
    std::shared_ptr<const void> key_;
    bool (*same_)(const void*, const void*) = nullptr;
};

// A per-frame task of the timer manager.
class IUpdate {
  public:
    virtual ~IUpdate() = default;
    virtual void ToUpdate(float deltaTime) = 0;
    virtual bool IsFinish() = 0;
    virtual void Finish() = 0;
};

// A timed task (delay, reload value, repeat flag, callback) or a per-frame task (a function
// of the frame's time step that answers true once done, and a finish action).
class TimeTask : public IUpdate {
  public:
    TimeTask(float timeDelay, bool repeat, TimeTaskCallback timeTaskCallBack);
    // Repeats.
    TimeTask(float timeDelay, TimeTaskCallback timeTaskCallBack);
    TimeTask(std::function<bool(float)> updateAction, std::function<void()> onFinish);

    float timeDelay() const { return _timeDelay; }
    void set_timeDelay(float value) { _timeDelay = value; }
    float timeDelayOnly() const { return _timeDelayOnly; }
    bool repeat() const { return _repeat; }
    void set_repeat(bool value) { _repeat = value; }
    const TimeTaskCallback& timeTaskCallBack() const { return _timeTaskCallBack; }

    // Until finished: calls the function and keeps its answer. An error it raises is logged
    // as a warning and leaves the task unfinished, so the function runs again next frame.
    void ToUpdate(float deltaTime) override;
    bool IsFinish() override { return isFinish; }
    void Finish() override;
    // Calls the timed callback; an error it raises is logged as a warning.
    void OnDoTask();

  private:
    float _timeDelay = 0;
    float _timeDelayOnly = 0;
    bool _repeat = false;
    TimeTaskCallback _timeTaskCallBack;
    bool isFinish = false;
    std::function<bool(float)> action;
    std::function<void()> finishAction;
};

// Each frame (Update): first the timed tasks in the order added, each counting down the
// frame's game-time step and running when at or below zero (a repeating one then reloads its
// delay; the overshoot is dropped); then every per-frame task of the list as it stood when the
// pass began, after which finished ones get Finish() once and leave the list.
//
// Callbacks may add and remove tasks while this runs: a timed task removed during the walk
// doesn't run in the rest of it, and any task added during the pass starts in the next frame.
class TimeMgr : public MonoSingleton<TimeMgr> {
  public:
    static constexpr MonoSingletonAttribute kMonoSingleton{"K_SDK/TimeMgr"};

    void AddTask(float timeDelay, bool repeat, TimeTaskCallback timeTaskCallback);
    // Appends the task unless it is null or already in the list.
    void AddTask(std::shared_ptr<TimeTask> taskToAdd);
    // A per-frame task of this function, without finish action.
    void ActionUpdate(std::function<bool(float)> action);
    // Removes the first timed task whose callback equals this one; false when none does or
    // the callback is empty.
    bool RemoveTask(const TimeTaskCallback& taskToRemove);
    // Drops every timed and per-frame task.
    void RemoveAll();

    // How many timed tasks, and how many per-frame tasks, are in the lists now.
    std::size_t TaskCount() const;
    std::size_t UpdateCount() const { return NormalUpdateList.size(); }

    void Update() override;

  private:
    struct Entry {
        std::shared_ptr<TimeTask> task;
        // Removed during the walk; erased once it is over, so the walk never sees the list
        // shift under it.
        bool dead = false;
    };
    void RunTimedTasks(float deltaTime);
    void RunUpdateTasks(float deltaTime);
    void Drop(Entry& entry);

    std::vector<Entry> taskList;
    std::vector<std::shared_ptr<IUpdate>> NormalUpdateList;
    std::vector<std::shared_ptr<IUpdate>> normalLogicUpdateList;
    bool walking = false;
};

}  // namespace Korvane::Core
