// Build-time platform and vendor flags, and the debug flag. This build is the Android one.
#pragma once

#include <string>

namespace K_SDK {

enum class PlatformEnum { QVM = 0, IOS_cn = 1, IOS_GP = 2, Brelo_cn = 3, Other = 4 };

// The member name, or the number for a value without one.
std::string PlatformEnumName(PlatformEnum value);

class Platform {
  public:
    static constexpr bool IsAndroid() { return true; }
    static constexpr bool IsiOS() { return false; }
    static constexpr bool IsEditor() { return false; }
    static constexpr bool IsWebGL() { return false; }
    static constexpr bool IsQVMQuick() { return false; }
    static constexpr bool IsBugly() { return false; }
    static constexpr bool IsTalkingData() { return false; }
    static constexpr bool IsUmeng() { return false; }
    static constexpr bool IsBeacon() { return false; }
    static constexpr bool IsBrelo() { return false; }

    static bool IsRuntimeAndroid();
    // The run's channel is GooglePlay.
    static bool IsGooglePlay();
    // Worked out once from the SDK tools' developer switch, never from the build settings'
    // debug marker: a build with "db" 500 still reads false.
    static bool IsDebug();

    static bool IsBrelo_overseas();
    static void set_IsBrelo_overseas(bool value);
    static bool IsQvm();
    static void set_IsQvm(bool value);
    static K_SDK::PlatformEnum PlatformEnum();
    // Writes "===设置PlatformEnum:" and the member name to the log, then stores the value.
    static void set_PlatformEnum(K_SDK::PlatformEnum value);
};

}  // namespace K_SDK
