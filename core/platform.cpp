/*
 * Answers platform questions from three places: other core code for the runtime and channel, a
 * debug value fixed at first use, and process-wide flags that setters change. The flags are
 * separate atomics, so a reader may see one change before another.
 */
#include "core/platform.h"

#include <atomic>

#include "core/hooks.h"
#include "core/tools.h"
#include "platform/engine/log.h"

namespace K_SDK {
namespace {

struct Flags {
    std::atomic<bool> breloOverseas{false};
    std::atomic<bool> qvm{false};
    std::atomic<K_SDK::PlatformEnum> platformEnum{K_SDK::PlatformEnum::QVM};
};

// Built on first use, so a caller running during static initialisation still finds the flags
// ready.
Flags& flags() {
    static Flags instance;
    return instance;
}

}  // namespace

std::string PlatformEnumName(K_SDK::PlatformEnum value) {
    switch (value) {
        case K_SDK::PlatformEnum::QVM:
            return "QVM";
        case K_SDK::PlatformEnum::IOS_cn:
            return "IOS_cn";
        case K_SDK::PlatformEnum::IOS_GP:
            return "IOS_GP";
        case K_SDK::PlatformEnum::Brelo_cn:
            return "Brelo_cn";
        case K_SDK::PlatformEnum::Other:
            return "Other";
    }
    // Reached by a value outside the enumerators: 7 gives "7".
    return std::to_string(static_cast<int>(value));
}

bool Platform::IsRuntimeAndroid() {
    return Korvane::Core::IsRuntimeAndroid();
}

bool Platform::IsGooglePlay() {
    return Tools::GetChannelID() == ChannelID::GooglePlay;
}

// The hook is asked on the first call only, so it has to be in place by then; without one the
// answer stays false.
bool Platform::IsDebug() {
    static const bool value = [] {
        const auto& hook = Korvane::Core::CoreHooks::Get().isDev;
        return hook ? hook() : false;
    }();
    return value;
}

bool Platform::IsBrelo_overseas() {
    return flags().breloOverseas;
}
void Platform::set_IsBrelo_overseas(bool value) {
    flags().breloOverseas = value;
}
bool Platform::IsQvm() {
    return flags().qvm;
}
void Platform::set_IsQvm(bool value) {
    flags().qvm = value;
}

K_SDK::PlatformEnum Platform::PlatformEnum() {
    return flags().platformEnum;
}

void Platform::set_PlatformEnum(K_SDK::PlatformEnum value) {
    engine::LogInfo("===设置PlatformEnum:" + PlatformEnumName(value));
    flags().platformEnum = value;
}

}  // namespace K_SDK
