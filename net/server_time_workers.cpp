/*
 * Runs sampling jobs on detached threads, grouped into generations that are stopped as a whole.
 * StartWorker ties each thread to the current generation through a thread-local pointer, and
 * WhileLive uses that pointer to decide whether the thread may still touch shared state. The host
 * component publishes the engine clock for the threads on each update, notes resumes and stops the
 * workers when it is destroyed.
 */
#include "net/server_time_workers.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "core/RunLocal.h"
#include "core/random.h"
#include "platform/engine/engine.h"

namespace K_SDK::server_time {
namespace {

// One sampling generation. Threads keep it alive; stopping it is final.
struct Generation {
    std::mutex lock;
    // The stop source only asks a job to end; this flag, guarded by lock, is what WhileLive obeys
    // even if the job has not noticed the request.
    bool stopped = false;
    std::stop_source stop;
    std::atomic<int> running{0};
};

struct Workers {
    std::mutex lock;
    std::shared_ptr<Generation> current = std::make_shared<Generation>();
    // Static destruction: threads still running must not reach what is being torn down.
    ~Workers() { Stop(); }
    void Stop() {
        std::shared_ptr<Generation> old;
        {
            std::lock_guard guard(lock);
            // Swapping first means that a worker started from now on joins the fresh generation
            // and is not stopped with the old one.
            old = std::exchange(current, std::make_shared<Generation>());
        }
        old->stop.request_stop();
        // Waits for a WhileLive call in progress, so no guarded function of the old generation
        // runs after Stop returns. Calling Stop from inside such a function would therefore
        // deadlock.
        std::lock_guard guard(old->lock);
        old->stopped = true;
    }
};

Workers& workers() {
    static Workers w;
    return w;
}

// Set only on threads made by StartWorker; null marks every other thread.
thread_local std::shared_ptr<Generation> tGeneration;

std::atomic<std::int64_t>& published() {
    static std::atomic<std::int64_t> seconds{0};
    return seconds;
}

std::atomic<int>& startsPending() {
    static std::atomic<int> n{0};
    return n;
}

std::atomic<bool>& resumed() {
    static std::atomic<bool> flag{false};
    return flag;
}

class ServerTimeHost : public engine::Component {
  public:
    void Update() override { PublishSecondsSinceStartup(); }
    void OnApplicationPause(bool paused) override {
        if (!paused) resumed() = true;
    }
    void OnDestroy() override { StopAllWorkers(); }
};

}  // namespace

void StartWorker(std::function<void(std::stop_token)> work) {
    std::shared_ptr<Generation> generation;
    {
        std::lock_guard guard(workers().lock);
        generation = workers().current;
    }
    // Counted before the thread exists, so RunningWorkers includes it as soon as StartWorker
    // returns.
    ++generation->running;
    std::thread([generation, job = std::move(work)] {
        tGeneration = generation;
        try {
            job(generation->stop.get_token());
        } catch (...) {
            // A source that fails just does not report.
        }
        --generation->running;
        tGeneration.reset();
    }).detach();
}

bool SleepFor(std::stop_token stop, std::chrono::milliseconds duration) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    // Nobody notifies this local condition variable and the predicate stays false, so the wait
    // ends by timeout or by a stop request. wait_for returns false in both cases; stop_requested
    // tells them apart.
    return !cv.wait_for(lock, stop, duration, [] { return false; }) && !stop.stop_requested();
}

void StopAllWorkers() {
    workers().Stop();
}

bool OnWorkerThread() {
    return tGeneration != nullptr;
}

bool WhileLive(const std::function<void()>& fn) {
    if (!tGeneration) {
        fn();
        return true;
    }
    // Held while fn runs, so fn must not call WhileLive again on this thread: the mutex is not
    // recursive.
    std::lock_guard guard(tGeneration->lock);
    if (tGeneration->stopped) return false;
    fn();
    return true;
}

int RunningWorkers() {
    std::lock_guard guard(workers().lock);
    // Threads of a stopped generation are no longer counted, even if they are still finishing.
    return workers().current->running;
}

void PublishSecondsSinceStartup() {
    // Without an engine the last published value stays; the cast drops the fraction, so 12.9
    // becomes 12.
    if (engine::Engine* e = engine::Engine::Current())
        published() = static_cast<std::int64_t>(e->time().realtimeSinceStartup);
}

std::int64_t PublishedSecondsSinceStartup() {
    return published();
}

engine::Component* Host() {
    static Korvane::Core::RunLocal<engine::Ref<ServerTimeHost>> host;
    if (ServerTimeHost* h = host.get().get()) return h;
    engine::SceneObject* object = engine::SceneObject::Create("GetServerTime");
    engine::DontDestroyOnLoad(object);
    ServerTimeHost* h = object->AddComponent<ServerTimeHost>();
    host.get() = engine::Ref<ServerTimeHost>(h);
    resumed() = false;
    // Routines dropped midway never reach their decrement, so a new host starts the count afresh.
    startsPending() = 0;
    return h;
}

engine::Routine StartStaggered(std::vector<std::function<void()>> starts) {
    ++startsPending();
    for (auto& start : starts) {
        start();
        const auto ms = Korvane::Core::SharedRandom::Range(100, 299);
        // Also waits after the last start, so the routine counts as pending until that wait is
        // over.
        co_await engine::WaitForSeconds(static_cast<float>(ms) / 1000.0f);
    }
    --startsPending();
}

int StartsPending() {
    return startsPending();
}

bool TakeResumed() {
    // Reads and clears in one step, so a resume arriving in between is not lost.
    return resumed().exchange(false);
}

}  // namespace K_SDK::server_time
