#include "core/MainThreadDispatcher.h"

#include <deque>
#include <exception>
#include <mutex>
#include <string>

#include "core/RunLocal.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"

namespace Korvane::Core {
namespace {

// Process-wide, as workers may hand work over at any time; callbacks never run under the lock.
struct ExecutionQueue {
    std::mutex lock;
    std::deque<std::function<void()>> items;
    std::uint64_t run = 0;  // the engine run the queue serves
};

ExecutionQueue& executionQueue() {
    static ExecutionQueue queue;
    return queue;
}

}  // namespace

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
    ExecutionQueue& q = executionQueue();
    std::lock_guard guard(q.lock);
    q.items.push_back(std::move(action));
}

void MainThreadDispatcher::InitializeOnLoad() {
    EnsureDispatcherComponentExists();
}

void MainThreadDispatcher::EnsureDispatcherComponentExists() {
    if (engine::FindObjectOfType<MainThreadDispatcherComponent>()) return;
    {
        ExecutionQueue& q = executionQueue();
        std::lock_guard guard(q.lock);
        if (q.run != CurrentRunId()) {
            q.items.clear();
            q.run = CurrentRunId();
        }
    }
    engine::SceneObject* obj = engine::SceneObject::Create("MainThreadDispatcher");
    obj->AddComponent<MainThreadDispatcherComponent>();
    engine::DontDestroyOnLoad(obj);
}

void MainThreadDispatcher::ProcessQueue() {
    ExecutionQueue& q = executionQueue();
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard guard(q.lock);
            if (q.items.empty()) return;
            action = std::move(q.items.front());
            q.items.pop_front();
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
