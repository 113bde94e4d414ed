#include "core/Loom.h"

#include <atomic>
#include <deque>
#include <exception>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "core/MainThreadDispatcher.h"
#include "core/RunLocal.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace Korvane::Core {
namespace {

// Main-thread state of one run.
struct State {
    engine::Ref<Loom> current;
    bool initialized = false;
    bool claimedQueues = false;
    std::int64_t lastPassFrame = -1;
};

State& state() {
    static RunLocal<State> perRun;
    return perRun.get();
}

// Each item remembers the engine run it was queued in: what arrives before the run's Loom
// starts waits for it, and what an earlier run left never runs.
template <class Item>
struct RunItem {
    std::uint64_t run;
    Item item;
};

// Shared with producers on any thread; each list has its own lock, held only to append or
// to take a batch.
struct Queues {
    std::mutex actionsLock;
    std::vector<RunItem<NoDelayedQueueItem>> actions;
    std::mutex delayedLock;
    std::vector<RunItem<DelayedQueueItem>> delayed;
    // Game time as of the latest pass, for producers off the main thread.
    std::atomic<double> gameTime{0};
    std::atomic<std::thread::id> mainThread{};
};

Queues& queues() {
    static Queues q;
    return q;
}

double GameTimeNow() {
    Queues& q = queues();
    if (std::this_thread::get_id() == q.mainThread.load())
        if (engine::Engine* e = engine::Engine::Current()) return e->time().time;
    return q.gameTime.load();
}

// The first Loom of a run takes over the lists, dropping what an earlier run left in them and
// keeping what this run queued before it started.
void ClaimQueues() {
    State& s = state();
    if (s.claimedQueues) return;
    s.claimedQueues = true;
    Queues& q = queues();
    const std::uint64_t run = CurrentRunId();
    auto stale = [run](const auto& entry) { return entry.run != run; };
    {
        std::lock_guard guard(q.actionsLock);
        std::erase_if(q.actions, stale);
    }
    {
        std::lock_guard guard(q.delayedLock);
        std::erase_if(q.delayed, stale);
    }
    q.mainThread = std::this_thread::get_id();
    q.gameTime = engine::Engine::Get().time().time;
}

void RunGuarded(const Loom::Action& action, const std::any& param) {
    try {
        if (action) action(param);
    } catch (const std::exception& e) {
        engine::LogException(e.what(), "Loom queued item");
    } catch (...) {
        engine::LogException("unknown exception", "Loom queued item");
    }
}

// Up to maxThreads workers; a worker that finishes its job takes the next waiting one, and
// ends when none waits. Joined at exit.
class WorkerPool {
  public:
    ~WorkerPool() {
        std::list<std::thread> all;
        {
            std::lock_guard guard(lock_);
            all.swap(threads_);
        }
        for (auto& t : all)
            if (t.joinable()) t.join();
    }

    void Run(std::function<void()> job) {
        std::lock_guard guard(lock_);
        Reap();
        if (running_ < Loom::maxThreads) {
            ++running_;
            threads_.emplace_back(
                [this, first = std::move(job)]() mutable { Work(std::move(first)); });
        } else {
            waiting_.push_back(std::move(job));
        }
    }

    int running() const { return running_.load(); }

  private:
    void Work(std::function<void()> job) {
        for (;;) {
            try {
                job();
            } catch (...) {
                // Background errors are the job's own business.
            }
            std::lock_guard guard(lock_);
            if (waiting_.empty()) {
                --running_;
                finished_.push_back(std::this_thread::get_id());
                return;
            }
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
    }

    // A finished thread has only to return, so joining it under the lock is brief.
    void Reap() {
        for (auto id : finished_)
            for (auto it = threads_.begin(); it != threads_.end(); ++it)
                if (it->get_id() == id) {
                    it->join();
                    threads_.erase(it);
                    break;
                }
        finished_.clear();
    }

    std::mutex lock_;
    std::list<std::thread> threads_;
    std::vector<std::thread::id> finished_;
    std::deque<std::function<void()>> waiting_;
    std::atomic<int> running_{0};
};

WorkerPool& pool() {
    static WorkerPool p;
    return p;
}

}  // namespace

int Loom::numThreads() {
    return pool().running();
}

void Loom::Initialize() {
    State& s = state();
    if (s.initialized || !engine::Engine::Current()) return;
    s.initialized = true;
    engine::SceneObject* obj = engine::SceneObject::Create("Loom");
    engine::DontDestroyOnLoad(obj);
    obj->AddComponent<Loom>();
}

Loom* Loom::Current() {
    Initialize();
    return state().current.get();
}

void Loom::Awake() {
    State& s = state();
    s.current = this;
    s.initialized = true;
    ClaimQueues();
    if (!GetComponent<Pump>()) gameObject()->AddComponent<Pump>();
}

void Loom::QueueOnMainThread(Action taction) {
    QueueOnMainThread(std::move(taction), std::any(), 0);
}

void Loom::QueueOnMainThread(Action taction, std::any tparam) {
    QueueOnMainThread(std::move(taction), std::move(tparam), 0);
}

void Loom::QueueOnMainThread(Action taction, std::any tparam, float time) {
    // Queuing makes the run's Loom when the main thread asks; a worker's item waits for the
    // Loom the service start-up makes.
    if (MainThreadDispatcher::IsMainThread()) (void)Current();
    Queues& q = queues();
    const std::uint64_t run = CurrentRunId();
    if (time == 0) {
        std::lock_guard guard(q.actionsLock);
        q.actions.push_back({run, {std::move(taction), std::move(tparam)}});
    } else {
        double due = GameTimeNow() + time;
        std::lock_guard guard(q.delayedLock);
        q.delayed.push_back({run, {due, std::move(taction), std::move(tparam)}});
    }
}

void Loom::RunAsync(std::function<void()> a) {
    Initialize();
    pool().Run(std::move(a));
}

void Loom::ProcessQueues() {
    engine::Engine& e = engine::Engine::Get();
    State& s = state();
    // Several Loom objects may exist (one placed in a scene, one made by Initialize).
    if (s.lastPassFrame == e.time().frameCount) return;
    s.lastPassFrame = e.time().frameCount;

    Queues& q = queues();
    const double now = e.time().time;
    q.gameTime = now;

    const std::uint64_t run = CurrentRunId();
    std::vector<RunItem<NoDelayedQueueItem>> currentActions;
    {
        std::lock_guard guard(q.actionsLock);
        currentActions.swap(q.actions);
    }
    for (const auto& entry : currentActions)
        if (entry.run == run) RunGuarded(entry.item.action, entry.item.param);

    std::vector<RunItem<DelayedQueueItem>> currentDelayed;
    {
        std::lock_guard guard(q.delayedLock);
        std::vector<RunItem<DelayedQueueItem>> later;
        for (auto& entry : q.delayed)
            (entry.item.time <= now ? currentDelayed : later).push_back(std::move(entry));
        q.delayed.swap(later);
    }
    for (const auto& entry : currentDelayed)
        if (entry.run == run) RunGuarded(entry.item.action, entry.item.param);
}

}  // namespace Korvane::Core
