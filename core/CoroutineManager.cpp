/*
 * Looks up the host component on the game manager's object, caches it per run, and starts the
 * delayed-call routines on it. Both DelayStart overloads wrap their action through the matching
 * Delay and hand the routine to the engine with this component as owner.
 */
#include "core/CoroutineManager.h"

#include <utility>

#include "core/RunLocal.h"
#include "core/hooks.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace Korvane::Core {
namespace {

engine::Ref<CoroutineManager>& m_Instance() {
    static RunLocal<engine::Ref<CoroutineManager>> perRun;
    return perRun.get();
}

}  // namespace

CoroutineManager* CoroutineManager::Instance() {
    engine::Ref<CoroutineManager>& instance = m_Instance();
    // Without a running engine nothing is created, and the empty reference comes back as null.
    if (instance || !engine::Engine::Current()) return instance.get();
    const auto& hook = CoreHooks::Get().gameManagerObject;
    engine::SceneObject* home = hook ? hook() : nullptr;
    if (!home || home->destroyed()) {
        engine::LogError("CoroutineManager has no home: there is no GameManager object");
        return nullptr;
    }
    // A component already on the object is adopted, so a second host isn't added beside it.
    CoroutineManager* found = home->GetComponent<CoroutineManager>();
    instance = found ? found : home->AddComponent<CoroutineManager>();
    return instance.get();
}

// The argument type picks the overload: 2.0f waits two seconds, while a plain 2 means the next
// frame.
void CoroutineManager::DelayStart(float time, Action action) {
    engine::StartRoutine(this, Delay(time, std::move(action)));
}

void CoroutineManager::DelayStart(int frame, Action action) {
    engine::StartRoutine(this, Delay(frame, std::move(action)));
}

engine::Routine CoroutineManager::Delay(int /*frame*/, Action action) {
    return CallNextFrame(std::move(action));
}

engine::Routine CoroutineManager::Delay(float time, Action action) {
    return CallAfterSeconds(time, std::move(action));
}

}  // namespace Korvane::Core
