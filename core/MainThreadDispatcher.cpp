/*
 * Moves callbacks through one mutex-guarded queue: Enqueue tags each with the current run id and
 * appends it, and ProcessQueue, called from the component's Update, pops them one at a time and
 * calls them unlocked. Nothing drains until the component exists; EnsureDispatcherComponentExists
 * makes it, notes the calling thread as the main one and purges items of other runs.
 * RegisterStartupHook arranges for that through InitializeOnLoad.
 */
#include "core/MainThreadDispatcher.h"

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "core/RunLocal.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"

namespace Korvane::Core {
namespace {

// Each item remembers the engine run it was handed in for, so work queued before the
// component exists waits for it, while work left from an earlier run never runs.
struct QueuedAction {
    std::uint64_t run;
    std::function<void()> action;
};

// Process-wide, as workers may hand work over at any time; callbacks never run under the lock.
struct ExecutionQueue {
    std::mutex lock;
    std::deque<QueuedAction> items;
    // Starts as the id of no thread, so IsMainThread answers false everywhere until the component
    // has been made. Atomic because IsMainThread reads it without taking the lock.
    std::atomic<std::thread::id> mainThread{};
};

ExecutionQueue& executionQueue() {
    static ExecutionQueue queue;
    return queue;
}

}  // namespace

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
    ExecutionQueue& q = executionQueue();
    const std::uint64_t run = CurrentRunId();
    std::lock_guard guard(q.lock);
    q.items.push_back({run, std::move(action)});
}

bool MainThreadDispatcher::IsMainThread() {
    return std::this_thread::get_id() == executionQueue().mainThread.load();
}

void MainThreadDispatcher::InitializeOnLoad() {
    EnsureDispatcherComponentExists();
}

void MainThreadDispatcher::EnsureDispatcherComponentExists() {
    // With a component already present, the recorded thread and the queued items stay as they are.
    if (engine::FindObjectOfType<MainThreadDispatcherComponent>()) return;
    ExecutionQueue& q = executionQueue();
    q.mainThread = std::this_thread::get_id();
    {
        const std::uint64_t run = CurrentRunId();
        std::lock_guard guard(q.lock);
        std::erase_if(q.items, [run](const QueuedAction& item) { return item.run != run; });
    }
    engine::SceneObject* obj = engine::SceneObject::Create("MainThreadDispatcher");
    obj->AddComponent<MainThreadDispatcherComponent>();
    engine::DontDestroyOnLoad(obj);
}

void MainThreadDispatcher::ProcessQueue() {
    ExecutionQueue& q = executionQueue();
    const std::uint64_t run = CurrentRunId();
    for (;;) {
        // Filled under the lock but called after its release: std::mutex is not recursive, so a
        // callback that itself calls Enqueue would otherwise deadlock.
        std::function<void()> action;
        {
            std::lock_guard guard(q.lock);
            if (q.items.empty()) return;
            QueuedAction item = std::move(q.items.front());
            q.items.pop_front();
            // The purge alone is not enough: a worker may read the run id, then append its item
            // only after a new run has purged the queue.
            if (item.run != run) continue;
            action = std::move(item.action);
        }
        try {
            if (action) action();
        } catch (const std::exception& e) {
            engine::LogError(std::string("Error while executing action on main thread: ") +
                             e.what());
            engine::LogException(e.what(), "MainThreadDispatcher.ProcessQueue");
        } catch (...) {
            engine::LogError("Error while executing action on main thread: unknown exception");
            engine::LogException("unknown exception", "MainThreadDispatcher.ProcessQueue");
        }
    }
}

void MainThreadDispatcher::RegisterStartupHook() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::TypeRegistry::Get().AddStartupHook(engine::StartupMoment::BeforeSceneLoad,
                                                   "MainThreadDispatcher.InitializeOnLoad",
                                                   &MainThreadDispatcher::InitializeOnLoad);
    });
}

}  // namespace Korvane::Core
