/*
 * Answers the core's questions about the data folder, platform, stored settings, shipped texts and
 * translations. Each free function tries its hook first and otherwise turns to the engine or a
 * fixed answer. The hooks sit in one shared object that is read without a lock, so they must be
 * filled before other threads ask.
 */
#include "core/hooks.h"

#include <filesystem>
#include <system_error>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"

namespace Korvane::Core {

// The object is built on the first call, so start-up code may use it in whatever order its parts
// run.
CoreHooks& CoreHooks::Get() {
    static CoreHooks hooks;
    return hooks;
}

std::string PersistentDataPath() {
    if (const auto& hook = CoreHooks::Get().persistentDataPath) return hook();
    if (engine::Engine::Current()) return engine::Application::persistentDataPath();
    std::error_code ec;
    // With neither hook nor engine the process's current folder serves, and "." if even that
    // cannot be read.
    auto here = std::filesystem::current_path(ec);
    return ec ? std::string(".") : here.string();
}

std::optional<std::string> LoadTextResource(std::string_view path) {
    if (const auto& hook = CoreHooks::Get().loadTextResource) return hook(path);
    auto asset = engine::Resources::Load<engine::TextAsset>(path);
    if (!asset) return std::nullopt;
    // The text is copied into a string, so the result does not depend on the asset staying loaded.
    return std::string(asset->text());
}

bool IsRuntimeAndroid() {
    if (const auto& hook = CoreHooks::Get().isRuntimeAndroid) return hook();
    // With no engine to ask, the answer is Android.
    if (!engine::Engine::Current()) return true;
    return engine::Application::platform() == engine::RuntimePlatform::Android;
}

// Without a hook, stored settings are the engine's store; with no engine there is nothing to
// keep them in, so reads give the default and writes are dropped.
int StoredInt(std::string_view key, int defaultValue) {
    if (const auto& hook = CoreHooks::Get().getStoredInt) return hook(key, defaultValue);
    if (!engine::Engine::Current()) return defaultValue;
    return engine::Engine::Get().prefs().GetInt(std::string(key), defaultValue);
}

void SetStoredInt(std::string_view key, int value) {
    // Reading and writing have separate hooks; filling only one would send writes and reads to
    // different stores.
    if (const auto& hook = CoreHooks::Get().setStoredInt) return hook(key, value);
    if (engine::Engine::Current()) engine::Engine::Get().prefs().SetInt(std::string(key), value);
}

std::string StoredString(std::string_view key, std::string_view defaultValue) {
    if (const auto& hook = CoreHooks::Get().getStoredString) return hook(key, defaultValue);
    if (!engine::Engine::Current()) return std::string(defaultValue);
    return engine::Engine::Get().prefs().GetString(std::string(key), std::string(defaultValue));
}

void SetStoredString(std::string_view key, std::string_view value) {
    if (const auto& hook = CoreHooks::Get().setStoredString) return hook(key, value);
    if (engine::Engine::Current())
        engine::Engine::Get().prefs().SetString(std::string(key), std::string(value));
}

std::string LanguageText(std::string_view id) {
    if (const auto& hook = CoreHooks::Get().languageText) return hook(id);
    // Without a hook each lookup logs an error and gives empty text, so Extension::SetText then
    // blanks its element.
    engine::LogError("ID = " + std::string(id) + " Language Not Found");
    return {};
}

}  // namespace Korvane::Core
