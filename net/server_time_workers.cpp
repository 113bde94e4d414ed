#include "net/server_time_workers.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include "core/RunLocal.h"
#include "core/random.h"
#include "platform/engine/engine.h"

namespace K_SDK::server_time {
namespace {

struct Workers {
    std::mutex lock;
    std::list<std::jthread> threads;
    std::atomic<int> running{0};
};

Workers& workers() {
    static Workers w;
    return w;
}

thread_local bool tOnWorker = false;

std::atomic<std::int64_t>& published() {
    static std::atomic<std::int64_t> seconds{0};
    return seconds;
}

class ServerTimeHost : public engine::Component {
  public:
    void Update() override { PublishSecondsSinceStartup(); }
    void OnDestroy() override { StopAllWorkers(); }
};

}  // namespace

void StartWorker(std::function<void(std::stop_token)> work) {
    Workers& w = workers();
    std::lock_guard guard(w.lock);
    ++w.running;
    w.threads.emplace_back([job = std::move(work)](std::stop_token stop) {
        tOnWorker = true;
        try {
            job(stop);
        } catch (...) {
            // A source that fails just does not report.
        }
        --workers().running;
    });
}

bool SleepFor(std::stop_token stop, std::chrono::milliseconds duration) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    return !cv.wait_for(lock, stop, duration, [] { return false; }) && !stop.stop_requested();
}

void StopAllWorkers() {
    std::list<std::jthread> all;
    {
        std::lock_guard guard(workers().lock);
        all.swap(workers().threads);
    }
    for (auto& t : all)
        t.request_stop();
    all.clear();  // joins
}

bool OnWorkerThread() {
    return tOnWorker;
}

int RunningWorkers() {
    return workers().running;
}

void PublishSecondsSinceStartup() {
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
    return h;
}

engine::Routine StartStaggered(std::vector<std::function<void()>> starts) {
    for (auto& start : starts) {
        start();
        const auto ms = Korvane::Core::SharedRandom::Range(100, 299);
        co_await engine::WaitForSeconds(static_cast<float>(ms) / 1000.0f);
    }
}

}  // namespace K_SDK::server_time
