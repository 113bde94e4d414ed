#include "core/hooks.h"

#include <filesystem>
#include <system_error>

#include "platform/engine/log.h"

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

std::string LanguageText(std::string_view id) {
    if (const auto& hook = CoreHooks::Get().languageText) return hook(id);
    engine::LogError("ID = " + std::string(id) + " Language Not Found");
    return {};
}

}  // namespace Korvane::Core
