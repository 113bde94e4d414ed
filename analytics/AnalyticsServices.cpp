/*
 * Holds the analytics hooks and build settings as process-wide objects and connects analytics to
 * the rest of the program. Install registers a component type and two hooks that run after a scene
 * loads, then gives the service facade and the core functions that reach AnalyzeInit and
 * TalkingDataGA when called.
 */
#include "analytics/AnalyticsServices.h"

#include <mutex>

#include "analytics/AnalyticsGA.h"
#include "analytics/AnalyzeAsset.h"
#include "analytics/InstallReferrer.h"
#include "analytics/TalkingDataGA.h"
#include "analytics/Trustdv.h"
#include "core/hooks.h"
#include "facade/KSDK.h"
#include "platform/engine/registry.h"

#ifndef GAME_FB_INSTALL_REFERRER_KEY
#define GAME_FB_INSTALL_REFERRER_KEY ""
#endif

namespace K_SDK {

AnalyticsServices& AnalyticsServices::Get() {
    static AnalyticsServices services;
    return services;
}

AnalyticsSettings& AnalyticsSettings::Get() {
    static AnalyticsSettings settings{GAME_FB_INSTALL_REFERRER_KEY};
    return settings;
}

void AnalyticsServices::Install() {
    static std::once_flag once;
    // Keeps a repeated Install from adding the start-up hooks twice. The assignments below need no
    // such guard, since repeating them puts equivalent functions in place.
    std::call_once(once, [] {
        auto& registry = engine::TypeRegistry::Get();
        registry.Register<ChannelActive>();
        registry.AddStartupHook(engine::StartupMoment::AfterSceneLoad,
                                "InstallReferrerStart.OnAfterSceneLoad",
                                &InstallReferrerStart::OnAfterSceneLoad);
        registry.AddStartupHook(engine::StartupMoment::AfterSceneLoad, "Trustdv.TestDV",
                                &Trustdv::TestDV);
    });
    KSDK::Services::Get().analyzeInit = [] { AnalyzeInit::Init(); };
    Korvane::Core::CoreHooks::Get().analyticsDeviceId = [] { return TalkingDataGA::GetDeviceId(); };
}

}  // namespace K_SDK
