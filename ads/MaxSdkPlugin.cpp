/*
 * Ties the mediation adapter to the game's ad manager. Install adds a start-up hook, the hook
 * schedules Register, and Register builds the plug-in and hands it to the manager. The plug-in and
 * the adapter point at each other, so Init sets the link and the destructor takes it back.
 */
#include "ads/MaxSdkPlugin.h"

#include <exception>
#include <mutex>

#include "ads/AdManager.h"
#include "ads/MaxSdkAdapter.h"
#include "core/DelayCallAction.h"
#include "core/platform.h"
#include "facade/KSDK.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"

std::unique_ptr<MaxAdSdk> MaxAdSdk::Create(K_SDK::ADTYPE adType) {
    return AdBase::CreateObj<MaxAdSdk>(adType);
}

MaxAdSdk::~MaxAdSdk() {
    // Clears the adapter's pointer only while it still names this object; a plug-in that has since
    // taken the adapter over keeps its link.
    if (auto adapter = MaxSdkAdapter::Adapter(); adapter && adapter->plugin() == this)
        adapter->SetPlugin(nullptr);
}

void MaxAdSdk::Init() {
    std::shared_ptr<MaxSdkAdapter> adapter = MaxSdkAdapter::Create();
    m_IAd = adapter;
    m_INewAd = adapter;
    adapter->SetPlugin(this);
}

void MaxAdSDKRegister::Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::TypeRegistry::Get().AddStartupHook(engine::StartupMoment::AfterSceneLoad,
                                                   "MaxAdSDKRegister",
                                                   &MaxAdSDKRegister::OnAfterSceneLoad);
    });
}

void MaxAdSDKRegister::OnAfterSceneLoad() {
    if (auto* host = Korvane::Core::DelayCallAction::Instance())
        host->DelayStart(kDelay, &MaxAdSDKRegister::Register);
}

void MaxAdSDKRegister::Register() {
    try {
        if (K_SDK::KSDK* sdk = K_SDK::KSDK::Instance()) sdk->Init();
        engine::LogInfo("==注册MAX广告插件");
        std::unique_ptr<MaxAdSdk> plugin = MaxAdSdk::Create(K_SDK::ADTYPE::A_Auto);
        // Without a manager the return destroys the plug-in with its unique_ptr and leaves the
        // platform value as it was.
        AdManager* manager = AdManager::Instance();
        if (!manager) {
            engine::LogError("==注册MAX广告插件: no AdManager; the plug-in is not registered");
            return;
        }
        manager->AdCtr().RegisterAd(std::move(plugin));
        K_SDK::Platform::set_PlatformEnum(K_SDK::PlatformEnum::IOS_GP);
    } catch (const std::exception& e) {
        // The steps after the failing one are skipped, but the reason is kept.
        engine::LogError(std::string("==注册MAX广告插件 failed: ") + e.what());
    }
}

void Dev_AppLovin::Init() {
    // The adapter is looked up at each press, so a button pressed before one exists does nothing.
    AddDelegateButton("Max调试1", [] {
        if (auto adapter = MaxSdkAdapter::Adapter()) adapter->ShowMediationDebugger();
    });
    AddDelegateButton("Max调试2", [] {
        if (auto adapter = MaxSdkAdapter::Adapter()) adapter->ShowCreativeDebugger();
    });
}
