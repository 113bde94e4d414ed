/*
 * Puts tag and message into one line and passes finished text to the engine's log; whether debug
 * lines appear is asked of Platform.
 */
#include "core/log.h"

#include "core/platform.h"
#include "platform/engine/log.h"

namespace K_SDK {

std::string Log::Tagged(std::string_view tag, std::string_view message) {
    std::string out = "===[";
    out += tag;
    out += "]==:  ";
    out += message;
    return out;
}

void Log::Warn(std::string_view text) {
    engine::LogWarning(text);
}

void Log::Error(std::string_view text) {
    engine::LogError(text);
}

bool Log::DebugOn() {
    return Platform::IsDebug();
}

}  // namespace K_SDK
