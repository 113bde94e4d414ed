/*
 * Runs coroutines on behalf of host components. Start puts a routine into a reusable slot and runs
 * it to its first wait; a co_await records what it waits for in the slot's Task through BeginWait,
 * and a later Tick asks Due and resumes the innermost frame. Finishing, stopping and losing the
 * host all end in Release, which destroys the root frame and raises the slot's generation, so old
 * handles and order entries stop matching. Time is read from the current Engine.
 */
#include "platform/engine/routine.h"

#include <exception>
#include <string>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace engine {

namespace detail {

struct Wait {
    WaitKind kind = WaitKind::None;
    std::int64_t frame = 0;    // frame count when the wait began
    std::uint64_t serial = 0;  // tick serial when the wait began
    double until = 0;          // game or real time, for timed waits
    ReadyFn ready = nullptr;
    void* context = nullptr;
};

// One slot, reused by many routines in turn. A single Wait is enough because only the innermost
// routine can be waiting.
struct Task {
    Routines* owner = nullptr;
    std::uint32_t slot = 0;
    std::uint32_t generation = 1;
    bool live = false;
    bool resuming = false;
    bool finished = false;
    bool stopRequested = false;
    Ref<Component> host;
    std::uint32_t epoch = 0;
    std::string name;
    Routine::Handle root;
    Routine::Handle leaf;  // the innermost nested routine: the one a wait resumes
    Wait wait;
    std::exception_ptr pending;

    // Compares the epoch stored by Start, so a host whose epoch has moved on counts as gone even
    // if it is active again by the time of this check.
    bool HostAlive() const {
        Component* c = host.get();
        return c && !c->destroyed() && c->activationEpoch() == epoch;
    }
    bool Running() const { return live && !finished && !stopRequested && HostAlive(); }
    std::string Where() const {
        Component* c = host.get();
        std::string where = "routine";
        if (!name.empty()) where += " '" + name + "'";
        where += " on ";
        where += c ? c->name() : std::string("a destroyed object");
        return where;
    }
};

void BeginWait(Task* task, WaitKind kind, double seconds, ReadyFn ready, void* context) {
    const TimeState& time = Engine::Get().time();
    Wait& w = task->wait;
    w.kind = kind;
    w.frame = time.frameCount;
    w.serial = task->owner->tickSerial_;
    if (seconds < 0) seconds = 0;
    // A wait of 0.5 seconds begun at time 10 gets until = 10.5 on the clock that its kind uses.
    w.until = (kind == WaitKind::Realtime ? time.realtimeSinceStartup : time.time) + seconds;
    w.ready = ready;
    w.context = context;
}

void RethrowPending(Task* task) {
    // The exchange empties pending before the throw, so a routine that catches the exception and
    // waits again doesn't get it a second time.
    if (task->pending) std::rethrow_exception(std::exchange(task->pending, nullptr));
}

}  // namespace detail

using detail::Task;
using detail::WaitKind;

namespace {

// Must agree with the phase checks in Due: a kind mapped to the wrong phase here would be skipped
// by Tick and never resume.
RoutinePhase PhaseOf(WaitKind kind) {
    switch (kind) {
        case WaitKind::EndOfFrame:
            return RoutinePhase::EndOfFrame;
        case WaitKind::FixedStep:
            return RoutinePhase::FixedStep;
        default:
            return RoutinePhase::Update;
    }
}

}  // namespace

// ---- coroutine plumbing ----

std::coroutine_handle<> Routine::Nested::await_suspend(Handle parent) noexcept {
    // The child shares its parent's task, so its waits land in the same slot. Returning its handle
    // passes control straight to it, without a trip through the scheduler.
    promise_type& p = child.handle_.promise();
    p.task = parent.promise().task;
    p.parent = parent;
    p.task->leaf = child.handle_;
    return child.handle_;
}

std::coroutine_handle<> Routine::promise_type::Final::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    // A nested routine hands control back to its parent, whose frame still owns the child. A root
    // only marks the task finished and returns to Resume, which destroys the frame.
    if (p.parent) {
        p.task->leaf = p.parent;
        return p.parent;
    }
    p.task->finished = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() noexcept {
    const std::string where = task ? task->Where() : std::string("routine");
    try {
        // Rethrown only to sort it by type. Once it is logged, the coroutine goes on to its final
        // suspend, so a parent resumes normally.
        throw;
    } catch (const std::exception& e) {
        LogException(e.what(), where);
    } catch (...) {
        LogException("unknown exception", where);
    }
}

bool RoutineHandle::running() const {
    Engine* e = Engine::Current();
    return generation_ != 0 && e && e->routines().Running(*this);
}

// ---- Routines ----

Routines::Routines() = default;

Routines::~Routines() {
    Clear();
}

void Routines::Clear() {
    // By index: a frame's locals may start or stop routines as they are destroyed.
    for (std::size_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i]->live) Release(*tasks_[i]);
}

RoutineHandle Routines::Start(Component* host, Routine routine, std::string name) {
    if (!host) {
        LogError("Routine couldn't be started: no host component");
        return {};
    }
    SceneObject* object = host->gameObject();
    if (host->destroyed() || !object || !object->activeInHierarchy()) {
        LogError("Routine couldn't be started: the object " + host->name() + " is inactive");
        return {};
    }
    // On this and the earlier refusals the by-value routine destroys its own frame on return.
    if (!routine.handle_) return {};

    std::uint32_t slot;
    if (free_.empty()) {
        slot = static_cast<std::uint32_t>(tasks_.size());
        tasks_.push_back(std::make_unique<Task>());
        tasks_.back()->owner = this;
        tasks_.back()->slot = slot;
    } else {
        slot = free_.back();
        free_.pop_back();
    }
    // This reference survives growth of tasks_ when the routine starts others, since each Task is
    // allocated separately.
    Task& t = *tasks_[slot];
    t.live = true;
    t.host = host;
    t.epoch = host->activationEpoch();
    t.name = std::move(name);
    t.root = std::exchange(routine.handle_, {});
    t.root.promise().task = &t;
    t.leaf = t.root;
    order_.push_back({slot, t.generation});
    // Taken before Resume, because the routine may end in its first run; Release then raises the
    // generation, and a handle made afterwards would name the slot's next user.
    const RoutineHandle handle(slot, t.generation);
    Resume(t);
    return handle;
}

Task* Routines::Find(RoutineHandle handle) const {
    if (handle.generation_ == 0 || handle.slot_ >= tasks_.size()) return nullptr;
    Task* t = tasks_[handle.slot_].get();
    // If slot 3 was started with generation 1 and then released, it now has generation 2, so
    // handle (3, 1) finds nothing.
    return t->live && t->generation == handle.generation_ ? t : nullptr;
}

bool Routines::Running(RoutineHandle handle) const {
    const Task* t = Find(handle);
    return t && t->Running();
}

void Routines::Stop(RoutineHandle handle) {
    if (Task* t = Find(handle)) {
        // A frame may only be destroyed while suspended. A routine that is running now is just
        // flagged, and Resume releases it at its next wait.
        if (t->resuming)
            t->stopRequested = true;
        else
            Release(*t);
    }
}

void Routines::Stop(Component* host, std::string_view name) {
    // An empty name would otherwise match the host's unnamed routines.
    if (!name.empty()) StopHosted(host, &name);
}

void Routines::StopAll(Component* host) {
    StopHosted(host, nullptr);
}

void Routines::StopHosted(Component* host, const std::string_view* name) {
    if (!host) return;
    // Index loop: a destroyed frame may start or stop routines while we walk.
    for (std::size_t i = 0; i < order_.size(); ++i) {
        const Entry e = order_[i];
        const Task& t = *tasks_[e.slot];
        // The generation is compared first because stale entries stay in order_ until a Tick
        // sweeps them, and their slot may already hold another routine.
        if (t.generation == e.generation && t.host.get() == host && (!name || t.name == *name))
            Stop(RoutineHandle(e.slot, e.generation));
    }
}

void Routines::Resume(Task& t) {
    t.resuming = true;
    // Cleared before resuming, since the next co_await fills it again during resume().
    t.wait = {};
    t.leaf.resume();
    t.resuming = false;
    if (t.finished || t.stopRequested || !t.HostAlive()) Release(t);
}

void Routines::Release(Task& t) {
    // The handle reads as ended before the frame goes, so destructors running inside it see
    // a consistent state.
    Routine::Handle root = std::exchange(t.root, {});
    t.live = false;
    ++t.generation;
    // Zero marks an empty handle, so the counter skips it on wrapping.
    if (t.generation == 0) t.generation = 1;
    t.finished = t.stopRequested = false;
    t.host.reset();
    t.name.clear();
    t.leaf = {};
    t.wait = {};
    t.pending = nullptr;
    ++released_;
    // Nested frames go too, as each is owned by the frame awaiting it.
    if (root) root.destroy();
    // The slot is offered again only after the frame is gone, so a destructor that starts a
    // routine can't take it midway.
    free_.push_back(t.slot);
}

bool Routines::Due(Task& t, RoutinePhase phase, const TimeState& time) {
    const detail::Wait& w = t.wait;
    // With until = 10.5, a clock at 10.4999995 already counts as due.
    constexpr double kSlack = 1e-6;  // float frame times summed in double
    switch (w.kind) {
        case WaitKind::None:
            return false;
        case WaitKind::Seconds:
            // The frame test holds even a 0 second wait begun in frame 7 until frame 8.
            return phase == RoutinePhase::Update && time.frameCount > w.frame &&
                   time.time + kSlack >= w.until;
        case WaitKind::Realtime:
            return phase == RoutinePhase::Update && time.frameCount > w.frame &&
                   time.realtimeSinceStartup + kSlack >= w.until;
        case WaitKind::NextFrame:
            return phase == RoutinePhase::Update && time.frameCount > w.frame;
        case WaitKind::EndOfFrame:
            // Compares tick serials, not frames: a wait begun in the Update Tick with serial 12
            // can end in the EndOfFrame Tick with serial 13 of the same frame.
            return phase == RoutinePhase::EndOfFrame && tickSerial_ > w.serial;
        case WaitKind::FixedStep:
            return phase == RoutinePhase::FixedStep && tickSerial_ > w.serial;
        case WaitKind::Condition:
            if (phase != RoutinePhase::Update || tickSerial_ <= w.serial) return false;
            try {
                return w.ready(w.context);
            } catch (...) {
                // Reported as due so that Resume runs and the co_await rethrows the exception
                // inside the routine, which may catch it.
                t.pending = std::current_exception();
                return true;
            }
    }
    return false;
}

void Routines::Tick(RoutinePhase phase) {
    ++tickSerial_;
    const TimeState& time = Engine::Get().time();
    // Index loop over a copy of each entry: routines started during the Tick are appended
    // and wait at least until the next Tick.
    for (std::size_t i = 0; i < order_.size(); ++i) {
        const Entry e = order_[i];
        Task& t = *tasks_[e.slot];
        // Skipping a resuming task keeps a Tick reached from inside a routine from resuming that
        // same coroutine again.
        if (t.generation != e.generation || !t.live || t.resuming) continue;
        // Hosts are checked for every routine once a frame, in the Update phase; the other
        // phases only look at the routines waiting for them.
        if (phase != RoutinePhase::Update && PhaseOf(t.wait.kind) != phase) continue;
        if (!t.HostAlive()) {
            Release(t);
            continue;
        }
        if (Due(t, phase, time)) Resume(t);
    }
    if (released_ > 0) {
        // Swept after the walk, as erasing during it would shift entries past the index. The rest
        // keep their started order.
        std::erase_if(
            order_, [this](const Entry& e) { return tasks_[e.slot]->generation != e.generation; });
        released_ = 0;
    }
}

// ---- free functions ----

RoutineHandle StartRoutine(Component* host, Routine routine, std::string name) {
    return Engine::Get().routines().Start(host, std::move(routine), std::move(name));
}

void StopRoutine(RoutineHandle handle) {
    Engine::Get().routines().Stop(handle);
}

void StopRoutine(Component* host, std::string_view name) {
    Engine::Get().routines().Stop(host, name);
}

// Called from one of the host's own routines, this lets the caller run on to its next wait, while
// the host's suspended routines are destroyed at once.
void StopAllRoutines(Component* host) {
    Engine::Get().routines().StopAll(host);
}

}  // namespace engine
