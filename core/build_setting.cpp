/*
 * Reads a JSON settings resource once and serves later reads from a mutex-guarded cache. The
 * accessors go through Setting(), which loads when the cache is empty, and ReLoad() empties it.
 */
#include "core/build_setting.h"

#include <mutex>
#include <optional>

#include "core/hooks.h"

namespace K_SDK {
namespace {

// The record is read from any thread that asks, so the cache is guarded.
struct Cache {
    std::mutex mutex;
    std::optional<BuildSetting> setting;
};

Cache& cache() {
    static Cache instance;
    return instance;
}

BuildSetting Load() {
    std::optional<std::string> text = Korvane::Core::LoadTextResource(BuildSetting::kResourcePath);
    if (text && !text->empty()) {
        if (auto parsed = Korvane::Core::JsonUtil::FromJson<BuildSetting>(*text, "", ""))
            return *parsed;
    }
    // Reached for missing, empty and unreadable text alike, so callers get a usable record instead
    // of an error.
    return BuildSetting{};
}

}  // namespace

BuildSetting BuildSetting::Setting() {
    // The lock is held during Load, so Load must not call Setting(): the mutex is not recursive.
    // Returning a copy keeps the caller's record valid after a ReLoad().
    std::lock_guard lock(cache().mutex);
    if (!cache().setting) cache().setting = Load();
    return *cache().setting;
}

void BuildSetting::ReLoad() {
    std::lock_guard lock(cache().mutex);
    cache().setting.reset();
}

bool BuildSetting::IsAppBundle() {
    return Setting().isAppBundle;
}
bool BuildSetting::IsDB() {
    return Setting().db == 500;
}
std::string BuildSetting::CustomArgs() {
    return Setting().customArgs;
}
std::string BuildSetting::PrivacyUrl() {
    return Setting().privacyUrl;
}
std::string BuildSetting::TermsUrl() {
    return Setting().termsUrl;
}
std::string BuildSetting::ChannelName() {
    return Setting().channelName;
}

}  // namespace K_SDK
