// The mediation SDK as an ad plug-in: MaxAdSdk (registered under A_Auto), the start-up hook
// that registers it 3.4 s of game time after the first scene, and the developer panel's two
// debugger buttons.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ads/ADTYPE.h"
#include "ads/AdBase.h"
#include "devtools/DevelopeButtonRegister.h"

class MaxAdSdk : public AdBase {
  public:
    static std::unique_ptr<MaxAdSdk> Create(K_SDK::ADTYPE adType);
    ~MaxAdSdk() override;
    // Both bridges are the adapter of this run.
    void Init() override;
};

class MaxAdSDKRegister {
  public:
    static constexpr float kDelay = 3.4f;
    // Registers the after-first-scene hook, once per process.
    static void Install();
    static void OnAfterSceneLoad();
    // The delayed steps: the service start, the plug-in, its registration, the platform.
    static void Register();
};

class Dev_AppLovin : public Korvane::Develope::DevelopeButtonRegister {
  public:
    std::string foldRoot() const override { return ""; }
    int index() const override { return 100; }
    void Init() override;
};
