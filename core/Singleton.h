// Plain lazy singletons for objects that are not components: Singleton<T> as a base class,
// SingletonProperty<T> as a holder for a class that has a base of its own.
#pragma once

#include <concepts>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "core/TypeName.h"

namespace Korvane::Core {

// Set-up the creators run once, right after they made or adopted the instance.
class ISingleton {
  public:
    virtual ~ISingleton() = default;
    virtual void OnSingletonInit() = 0;
};

// A class that is made through a factory of its own instead of its parameterless constructor:
// static std::unique_ptr<T> SingletonFactory(), which answers null when it cannot make one.
template <class T>
concept HasSingletonFactory = requires {
    { T::SingletonFactory() } -> std::convertible_to<std::unique_ptr<T>>;
};

class SingletonCreator {
  public:
    // Makes T through its parameterless constructor (it may be private when T befriends
    // SingletonCreator) or its factory, then runs OnSingletonInit. A class with neither does
    // not compile; a factory that makes nothing raises std::logic_error naming the type.
    template <class T>
    requires std::derived_from<T, ISingleton>
    static std::shared_ptr<T> CreateSingleton() {
        std::unique_ptr<T> made;
        if constexpr (HasSingletonFactory<T>) {
            made = T::SingletonFactory();
        } else {
            static_assert(
                requires { new T(); },
                "a singleton needs a parameterless constructor or a SingletonFactory");
            made.reset(new T());
        }
        if (!made) throw std::logic_error("缺少构造函数   " + FullTypeName<T>());
        std::shared_ptr<T> instance(std::move(made));
        static_cast<ISingleton&>(*instance).OnSingletonInit();
        return instance;
    }
};

// Base of a plain singleton: class SqlMgr : public Singleton<SqlMgr>. Instance() may be called
// from any thread; exactly one instance is made. OnSingletonInit must not ask for Instance()
// (the creation lock is held while it runs).
template <class T>
class Singleton : public ISingleton {
  public:
    // Shared, so an instance in use on one thread outlives a Dispose on another.
    static std::shared_ptr<T> Instance() {
        std::lock_guard lock(mLock);
        if (!mInstance) mInstance = SingletonCreator::CreateSingleton<T>();
        return mInstance;
    }

    // Forgets the instance; the next Instance() makes a new one.
    virtual void Dispose() {
        std::lock_guard lock(mLock);
        mInstance.reset();
    }
    void OnSingletonInit() override {}

  protected:
    Singleton() = default;

  private:
    inline static std::shared_ptr<T> mInstance;
    inline static std::mutex mLock;
};

// The same service for a class that cannot derive from Singleton<T>.
template <class T>
class SingletonProperty {
  public:
    static std::shared_ptr<T> Instance() {
        std::lock_guard lock(mLock);
        if (!mInstance) mInstance = SingletonCreator::CreateSingleton<T>();
        return mInstance;
    }
    static void Dispose() {
        std::lock_guard lock(mLock);
        mInstance.reset();
    }

  private:
    inline static std::shared_ptr<T> mInstance;
    inline static std::mutex mLock;
};

}  // namespace Korvane::Core
