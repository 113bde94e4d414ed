// The TapTap bridge: its login helper, and its anti-addiction service that the real-name flow
// hands over to on the TapTap channels. Java answers through string messages to "K_SDK/TapTap".
#pragma once

#include <functional>
#include <string>

#include "core/MonoSingleton.h"
#include "platform/engine/registry.h"

namespace K_SDK::RealName {

class TapTap : public Korvane::Core::MonoSingleton<TapTap> {
    ENGINE_TYPE(TapTap, engine::Component)
  public:
    static constexpr Korvane::Core::MonoSingletonAttribute kMonoSingleton{"K_SDK/TapTap"};
    static constexpr const char* kJavaClass = "com.korvane.taptap.TapTapLogin";
    static constexpr const char* kUserIdKey = "tatap_UserID";
    // Retries of 1001 and 9002 in a row before the service is left alone; each waits longer.
    static constexpr int kMaxRetries = 5;
    static void Describe(engine::ClassBuilder<TapTap>& c);

    static bool TapTapInit(const std::string& clientID);
    static bool IsInit();
    static void TapTapAnti(std::function<void()> endCall);
    static std::string GetUserID();
    static void ResetUserID();
    // The pause before retry n (0-based): 1 s doubling, at most 30 s.
    static float RetryDelay(int retry);

    void AntiState(const std::string& code);
    void NativeLoginCallBack(const std::string& text);
    void OnApplicationPause(bool pause) override;
};

}  // namespace K_SDK::RealName
