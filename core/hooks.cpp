#include "core/hooks.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <variant>

#include "core/RunLocal.h"

namespace Korvane::Core {

CoreHooks& CoreHooks::Get() {
    static CoreHooks hooks;
    return hooks;
}

std::string PersistentDataPath() {
    if (const auto& hook = CoreHooks::Get().persistentDataPath) return hook();
    std::error_code ec;
    auto here = std::filesystem::current_path(ec);
    return ec ? std::string(".") : here.string();
}

namespace {

// The stand-in store behind the stored-settings hooks: one per engine run, any thread.
class MemoryStore {
  public:
    using Value = std::variant<int, std::string>;

    template <class T>
    T Read(std::string_view key, T fallback) {
        std::lock_guard lock(mutex_);
        Renew();
        auto it = values_.find(key);
        if (it == values_.end()) return fallback;
        const T* value = std::get_if<T>(&it->second);
        return value ? *value : fallback;
    }
    void Write(std::string_view key, Value value) {
        std::lock_guard lock(mutex_);
        Renew();
        values_.insert_or_assign(std::string(key), std::move(value));
    }

  private:
    void Renew() {
        const std::uint64_t run = CurrentRunId();
        if (run == run_) return;
        values_.clear();
        run_ = run;
    }
    std::mutex mutex_;
    std::uint64_t run_ = 0;
    std::map<std::string, Value, std::less<>> values_;
};

MemoryStore& memoryStore() {
    static MemoryStore store;
    return store;
}

}  // namespace

int StoredInt(std::string_view key, int defaultValue) {
    if (const auto& hook = CoreHooks::Get().getStoredInt) return hook(key, defaultValue);
    return memoryStore().Read<int>(key, defaultValue);
}

void SetStoredInt(std::string_view key, int value) {
    if (const auto& hook = CoreHooks::Get().setStoredInt) return hook(key, value);
    memoryStore().Write(key, value);
}

std::string StoredString(std::string_view key, std::string_view defaultValue) {
    if (const auto& hook = CoreHooks::Get().getStoredString) return hook(key, defaultValue);
    return memoryStore().Read<std::string>(key, std::string(defaultValue));
}

void SetStoredString(std::string_view key, std::string_view value) {
    if (const auto& hook = CoreHooks::Get().setStoredString) return hook(key, value);
    memoryStore().Write(key, std::string(value));
}

}  // namespace Korvane::Core
