#include "core/hooks.h"

#include <filesystem>
#include <system_error>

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

}  // namespace Korvane::Core
