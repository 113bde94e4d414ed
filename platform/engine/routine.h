// Resumable routines (C++20 coroutines) hosted by components.
//
//   Routine Blink() {                        // a method of a component
//       while (true) {
//           co_await WaitForSeconds(0.5f);
//           Toggle();
//       }
//   }
//   RoutineHandle h = StartRoutine(this, Blink(), "blink");
//
// Rules:
// - A started routine runs at once up to its first wait. Starting one on an object that is not
//   active in the hierarchy logs an error and gives an empty handle.
// - A routine's parameters are copied into its frame; a lambda with captures would have to
//   outlive the routine, so write routines as methods or free functions.
// - Waits for time or frames never end in the Tick in which they began: a wait of 0 seconds
//   and NextFrame resume in a later frame. WaitForSeconds counts scaled game time (timeScale 0
//   holds it); WaitForSecondsRealtime counts real time.
// - Routines resume in the Update phase (after Update); WaitForFixedUpdate in the fixed step
//   (after FixedUpdate), WaitForEndOfFrame at the end of the frame (after LateUpdate). A
//   routine resumes at most once per phase.
// - Conditions (WaitUntil, WaitWhile, a CustomWait, an async operation, a RoutineHandle) are
//   checked at the co_await, then once per Update phase; one already met does not suspend.
// - co_await Routine runs it as a nested routine of the same host, at once.
// - A condition written in the co_await expression itself should own nothing (capture a
//   pointer to a local of the routine, not a shared_ptr copy): GCC 12 can destroy the
//   temporaries of a co_await expression twice, which frees shared state early.
// - A routine stops when its host is destroyed or its object leaves the active hierarchy;
//   disabling the component alone keeps it. A routine that stops itself, or destroys its
//   host, runs on to its next wait and is then destroyed without resuming.
// - An exception thrown in a routine (or by a condition it waits on, raised at its co_await)
//   is logged and ends that routine only; a routine awaiting it (nested or by handle) carries
//   on as if it had ended.
// - Routines left at engine shutdown are destroyed without resuming.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Component;
class Routines;
struct TimeState;

enum class RoutinePhase { FixedStep, Update, EndOfFrame };

// Base for a hand-made wait: the routine resumes once keepWaiting() reads false. Awaited as
// a shared_ptr.
class CustomWait {
  public:
    virtual ~CustomWait() = default;
    virtual bool keepWaiting() = 0;
};

// Anything with isDone() held by shared_ptr can be awaited (scene loads, web requests, ...).
template <class T>
concept AsyncOperationLike = !std::derived_from<T, CustomWait> && requires(const T& op) {
    { op.isDone() } -> std::convertible_to<bool>;
};

// Names a started routine; reads as not running once it ended or was stopped.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    bool running() const;
    bool operator==(const RoutineHandle&) const = default;

  private:
    friend class Routines;
    RoutineHandle(std::uint32_t slot, std::uint32_t generation)
        : slot_(slot), generation_(generation) {}
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;  // 0: empty
};

namespace detail {

struct Task;  // one started routine with its nested routines; lives in routine.cpp
enum class WaitKind : std::uint8_t {
    None,
    Seconds,
    Realtime,
    NextFrame,
    EndOfFrame,
    FixedStep,
    Condition
};
using ReadyFn = bool (*)(void* context);
void BeginWait(Task* task, WaitKind kind, double seconds, ReadyFn ready, void* context);
// A condition that threw while checked between frames rethrows inside the routine.
void RethrowPending(Task* task);

struct TimedWait {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> h) {
        BeginWait(h.promise().task, kind, seconds, nullptr, nullptr);
    }
    void await_resume() const noexcept {}
};

// Cond::done() is the condition; it lives in the routine's frame while the routine waits.
template <class Cond>
struct ConditionWait {
    Cond cond;
    Task* task = nullptr;
    bool await_ready() { return cond.done(); }
    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> h) {
        task = h.promise().task;
        BeginWait(task, WaitKind::Condition, 0, &Ready, this);
    }
    void await_resume() {
        if (task) RethrowPending(task);
    }
    static bool Ready(void* self) { return static_cast<ConditionWait*>(self)->cond.done(); }
};

template <class F, bool Until>
struct Predicate {
    F fn;
    bool done() { return static_cast<bool>(fn()) == Until; }
};
struct CustomDone {
    std::shared_ptr<CustomWait> wait;
    bool done() { return !wait || !wait->keepWaiting(); }
};
template <class T>
struct AsyncDone {
    std::shared_ptr<T> op;
    bool done() { return !op || op->isDone(); }
};
struct HandleDone {
    RoutineHandle handle;
    bool done() { return !handle.running(); }
};

}  // namespace detail

// The coroutine type of a routine. Made by calling a routine function; does nothing until
// started (StartRoutine) or awaited from another routine.
class [[nodiscard]] Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }

  private:
    friend class Routines;
    struct Nested;
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

struct Routine::Nested {
    Routine child;
    bool await_ready() const noexcept { return !child.handle_; }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}
};

struct Routine::promise_type {
    detail::Task* task = nullptr;
    Handle parent;  // the routine awaiting this one, if nested

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Final {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;

    // Only the waits below can be awaited: anything else would resume outside the scheduler.
    detail::TimedWait await_transform(detail::TimedWait w) { return w; }
    template <class C>
    detail::ConditionWait<C> await_transform(detail::ConditionWait<C> w) {
        return w;
    }
    Nested await_transform(Routine&& r) { return Nested{std::move(r)}; }
    detail::ConditionWait<detail::HandleDone> await_transform(RoutineHandle h) { return {{h}}; }
    template <std::derived_from<CustomWait> T>
    detail::ConditionWait<detail::CustomDone> await_transform(std::shared_ptr<T> w) {
        return {{std::move(w)}};
    }
    template <AsyncOperationLike T>
    detail::ConditionWait<detail::AsyncDone<T>> await_transform(std::shared_ptr<T> op) {
        return {{std::move(op)}};
    }
};

inline detail::TimedWait WaitForSeconds(float seconds) {
    return {detail::WaitKind::Seconds, seconds};
}
inline detail::TimedWait WaitForSecondsRealtime(float seconds) {
    return {detail::WaitKind::Realtime, seconds};
}
inline detail::TimedWait NextFrame() {
    return {detail::WaitKind::NextFrame, 0};
}
inline detail::TimedWait WaitForEndOfFrame() {
    return {detail::WaitKind::EndOfFrame, 0};
}
inline detail::TimedWait WaitForFixedUpdate() {
    return {detail::WaitKind::FixedStep, 0};
}
template <std::invocable F>
detail::ConditionWait<detail::Predicate<F, true>> WaitUntil(F predicate) {
    return {{std::move(predicate)}};
}
template <std::invocable F>
detail::ConditionWait<detail::Predicate<F, false>> WaitWhile(F predicate) {
    return {{std::move(predicate)}};
}

// The scheduler, owned by the engine.
class Routines {
  public:
    Routines();
    ~Routines();
    Routines(const Routines&) = delete;
    Routines& operator=(const Routines&) = delete;

    RoutineHandle Start(Component* host, Routine routine, std::string name = {});
    void Stop(RoutineHandle handle);
    // Every routine of that host started under that (non-empty) name.
    void Stop(Component* host, std::string_view name);
    void StopAll(Component* host);
    bool Running(RoutineHandle handle) const;

    // Resumes the routines waiting for this phase of the frame.
    void Tick(RoutinePhase phase);
    // Destroys every routine without resuming it (engine shutdown).
    void Clear();

  private:
    friend void detail::BeginWait(detail::Task*, detail::WaitKind, double, detail::ReadyFn, void*);
    struct Entry {
        std::uint32_t slot;
        std::uint32_t generation;
    };
    detail::Task* Find(RoutineHandle handle) const;
    void StopHosted(Component* host, const std::string_view* name);  // no name: all
    bool Due(detail::Task& task, RoutinePhase phase, const TimeState& time);
    void Resume(detail::Task& task);
    void Release(detail::Task& task);

    std::vector<std::unique_ptr<detail::Task>> tasks_;  // slots; a Task never moves
    std::vector<std::uint32_t> free_;
    std::vector<Entry> order_;  // started order; stale entries swept after a Tick
    std::size_t released_ = 0;
    std::uint64_t tickSerial_ = 0;
};

RoutineHandle StartRoutine(Component* host, Routine routine, std::string name = {});
void StopRoutine(RoutineHandle handle);
void StopRoutine(Component* host, std::string_view name);
void StopAllRoutines(Component* host);

}  // namespace engine
