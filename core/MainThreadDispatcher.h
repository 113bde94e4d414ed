// Carries work handed in from other threads to the main thread: a queue that a small
// persistent component drains every frame. The component is made before the first scene
// loads (RegisterStartupHook, which the service layer's start-up adds); work handed in
// before that waits for it.
#pragma once

#include <functional>

#include "platform/engine/scene_object.h"

namespace Korvane::Core {

class MainThreadDispatcher {
  public:
    // Any thread. The callback runs on the main thread in the next pass of the queue.
    static void Enqueue(std::function<void()> action);
    // Whether the caller is on the thread that made the component (the engine's main thread).
    static bool IsMainThread();

    // The before-first-scene-load start-up step.
    static void InitializeOnLoad();
    // Makes the persistent object "MainThreadDispatcher" with the component when the loaded
    // scenes have none. Work left over from an earlier engine run is dropped then; work
    // handed in during this run before the component existed stays queued.
    static void EnsureDispatcherComponentExists();
    // Runs every queued callback, including those queued while it runs; each inside its own
    // guard, so one that throws is logged and the rest still run. Main thread.
    static void ProcessQueue();

    // Adds InitializeOnLoad to the type registry's before-scene-load hooks (once).
    static void RegisterStartupHook();

    class MainThreadDispatcherComponent : public engine::Component {
      public:
        void Update() override { ProcessQueue(); }
    };
};

}  // namespace Korvane::Core
