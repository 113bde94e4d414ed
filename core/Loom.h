// Main-thread hand-over with an immediate and a delayed list, and background work on at most
// maxThreads worker threads. The lists are process-wide and locked, so any thread may queue;
// they are drained once a frame by a pump component on the "Loom" object, which keeps working
// while the Loom component itself is disabled.
#pragma once

#include <any>
#include <functional>

#include "platform/engine/scene_object.h"

namespace Korvane::Core {

struct NoDelayedQueueItem {
    std::function<void(const std::any&)> action;
    std::any param;
};

struct DelayedQueueItem {
    double time;  // due, in seconds of game time since start
    std::function<void(const std::any&)> action;
    std::any param;
};

class Loom : public engine::Component {
  public:
    using Action = std::function<void(const std::any&)>;

    static constexpr int maxThreads = 8;
    // Background jobs running now.
    static int numThreads();

    // Main thread, once per run while the game runs: the persistent object "Loom" with the
    // component. The service start-up calls it before any worker queues work.
    static void Initialize();
    static Loom* Current();

    // Any thread. Time 0 queues for the next frame; any other time for the first frame whose
    // game time is at least that much later (a negative time is due at once). A worker reads
    // game time as of the latest frame's pass. On the main thread it goes through Current, so
    // the run's Loom exists from then on; an item queued before the Loom starts waits for it.
    static void QueueOnMainThread(Action taction);
    static void QueueOnMainThread(Action taction, std::any tparam);
    static void QueueOnMainThread(Action taction, std::any tparam, float time);

    // Main thread. Runs the job on a worker thread; while maxThreads jobs run it waits in a
    // queue instead of blocking the caller. A job's error is swallowed.
    static void RunAsync(std::function<void()> a);

    // One frame's pass: the immediate items in order, then the delayed items now due, each
    // guarded so that one that throws is logged and the rest of its batch still runs.
    static void ProcessQueues();

    void Awake() override;

    class Pump : public engine::Component {
      public:
        void Update() override { ProcessQueues(); }
    };
};

}  // namespace Korvane::Core
