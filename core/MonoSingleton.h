// Component singletons: the persistent service components (ad and purchase facades, timers,
// delayed calls, asset managers, login bridges, ...). Instance() adopts a component already in
// the loaded scenes, or makes one on the object path the class names:
//
//   class AdManager : public MonoSingleton<AdManager> {
//     public:
//       static constexpr MonoSingletonAttribute kMonoSingleton{"K_SDK/AdManager"};
//   };
//
// Without a path the component goes to "[MonoSingelton]/<class name>". All of this runs on
// the main thread. The game is running when an engine exists (engine::Engine::Current()).
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

#include "core/RunLocal.h"
#include "core/Singleton.h"
#include "core/TypeName.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"

namespace Korvane::Core {

// Where a component singleton lives: object names separated by "/", and whether the top
// object is kept across scene loads when the creator makes it.
struct MonoSingletonAttribute {
    constexpr explicit MonoSingletonAttribute(const char* path, bool dontDestroy = true)
        : mPathInHierarchy(path), mDontDestroy(dontDestroy) {}
    constexpr std::string_view PathInHierarchy() const { return mPathInHierarchy; }
    constexpr bool DontDestroy() const { return mDontDestroy; }

    const char* mPathInHierarchy;
    bool mDontDestroy;
};

// A class names its path with a static member kMonoSingleton (a base class's counts too).
template <class T>
concept HasMonoSingletonAttribute = requires {
    { T::kMonoSingleton } -> std::convertible_to<const MonoSingletonAttribute&>;
};

template <class T>
concept MonoSingletonComponent =
    std::derived_from<T, engine::Component> && std::derived_from<T, ISingleton>;

class MonoSingletonCreator {
  public:
    // Kept for callers that ask; this build has no test mode, as the stand-in engine cannot
    // hold objects without running.
    static constexpr bool IsUnitTestMode() { return false; }

    template <MonoSingletonComponent T>
    static T* CreateMonoSingleton() {
        if (!IsUnitTestMode() && !engine::Engine::Current()) return nullptr;
        if (T* existing = engine::FindObjectOfType<T>()) {
            static_cast<ISingleton*>(existing)->OnSingletonInit();
            return existing;
        }
        T* instance = nullptr;
        if constexpr (HasMonoSingletonAttribute<T>) {
            const MonoSingletonAttribute& attribute = T::kMonoSingleton;
            instance = CreateComponentOnGameObject<T>(attribute.PathInHierarchy(),
                                                      attribute.DontDestroy());
        }
        if (!instance)
            instance =
                CreateComponentOnGameObject<T>("[MonoSingelton]/" + ShortTypeName<T>(), true);
        static_cast<ISingleton*>(instance)->OnSingletonInit();
        return instance;
    }

    template <MonoSingletonComponent T>
    static T* CreateComponentOnGameObject(std::string_view path, bool dontDestroy) {
        engine::SceneObject* obj = FindGameObject(path, true, dontDestroy);
        if (!obj) {
            obj = engine::SceneObject::Create("Singleton of " + ShortTypeName<T>());
            if (dontDestroy && !IsUnitTestMode()) engine::DontDestroyOnLoad(obj);
        }
        return obj->AddComponent<T>();
    }

    // The object at a "/" path: the first piece is an active object anywhere in the loaded
    // scenes, each further piece a direct child. With build set, missing objects are made;
    // a top object made here is kept across loads when dontDestroy is set.
    static engine::SceneObject* FindGameObject(std::string_view path, bool build, bool dontDestroy);
    static engine::SceneObject* FindGameObject(engine::SceneObject* root,
                                               const std::vector<std::string>& pieces,
                                               std::size_t index, bool build, bool dontDestroy);

    // Takes a disposed singleton's object out of reach of both lookups (deactivated and made
    // a root) until its deferred destroy, so an Instance() in the same frame makes a new
    // object instead of adopting the dying one.
    static void Retire(engine::SceneObject* object);
};

// Base of a component singleton; T is the class itself. A class that overrides OnDestroy
// calls MonoSingleton<T>::OnDestroy() from it.
template <class T>
class MonoSingleton : public engine::Component, public ISingleton {
  public:
    // The instance, made on first use while the game runs; none outside a running game, and
    // none for the rest of the run once the instance was destroyed other than by Dispose.
    static T* Instance() {
        State& s = state();
        if (s.applicationIsQuitting) return s.mInstance.get();
        if (!s.mInstance && engine::Engine::Current()) {
            T* made = MonoSingletonCreator::CreateMonoSingleton<T>();
            s.mInstance = made;
            if (made) static_cast<MonoSingleton*>(made)->isDispose = false;
        }
        return s.mInstance.get();
    }

    void OnSingletonInit() override {}

    // Tears the singleton down with its object; a later Instance() makes a new one.
    virtual void Dispose() {
        engine::SceneObject* obj = gameObject();
        if (!obj) return;
        state().mInstance.reset();
        isDispose = true;
        MonoSingletonCreator::Retire(obj);
        engine::Destroy(obj);
    }

    void OnDestroy() override {
        if (!isDispose) state().applicationIsQuitting = true;
    }

  private:
    struct State {
        engine::Ref<T> mInstance;
        bool applicationIsQuitting = false;
    };
    static State& state() {
        static RunLocal<State> perRun;
        return perRun.get();
    }
    bool isDispose = false;
};

// The same service for a component class that cannot derive from MonoSingleton<T>. It has no
// quitting guard: once its instance is gone, Instance() makes another.
template <MonoSingletonComponent T>
class MonoSingletonProperty {
  public:
    static T* Instance() {
        engine::Ref<T>& instance = mInstance();
        if (!instance) instance = MonoSingletonCreator::CreateMonoSingleton<T>();
        return instance.get();
    }
    static void Dispose() {
        engine::Ref<T>& instance = mInstance();
        if (T* t = instance.get()) {
            MonoSingletonCreator::Retire(t->gameObject());
            engine::Destroy(t->gameObject());
        }
        instance.reset();
    }

  private:
    static engine::Ref<T>& mInstance() {
        static RunLocal<engine::Ref<T>> perRun;
        return perRun.get();
    }
};

}  // namespace Korvane::Core
