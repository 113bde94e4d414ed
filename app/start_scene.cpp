#include "app/start_scene.h"

#include "ads/AdManager.h"
#include "ads/MaxSdkPlugin.h"
#include "ads/NativeCallBack.h"
#include "ads/Pop_SelfAD.h"
#include "analytics/AnalyticsGA.h"
#include "analytics/AnalyticsServices.h"
#include "analytics/InstallReferrer.h"
#include "analytics/TalkingDataGA.h"
#include "facade/AndroidJavaClassMgr.h"
#include "facade/KSDK.h"
#include "game/levels/LevelTypes.h"
#include "game/shell/GameManager.h"
#include "game/shell/ShellTypes.h"
#include "net/UserData.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui/event_system.h"
#include "purchases/IAPManager.h"

namespace game {

namespace {

void BuildStartScene() {
    engine::SceneObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    engine::SceneObject::Create("GameManager")->AddComponent<GameManager>();
}

}  // namespace

void RegisterGameTypes() {
    RegisterShellTypes();
    RegisterLevelTypes();
}

void RegisterStartScene(engine::Engine& engine) {
    RegisterGameTypes();
    InstallServices();
    engine.RegisterScene(kStartScene, BuildStartScene);
}

void InstallServices() {
    // The Java side, the user record and the service facade answer the core's hooks.
    K_SDK::AndroidJavaClassMgr::Install();
    K_SDK::UserData::InstallCoreHooks();
    K_SDK::KSDK::Install();
    // Advertising: the facade's hooks, the Java message receiver made before the first scene,
    // the mediation plug-in registered after it, the self-promotion popup.
    AdManager::InstallServices();
    NativeCallBack::Install();
    MaxAdSDKRegister::Install();
    Pop_SelfAD::Install();
    // Purchases: the facade that the service facade creates at its start.
    K_SDK::IAPManager::InstallServices();
    // Analytics: started by the service facade; the Java messages' readers and the popup's
    // events go to it.
    K_SDK::AnalyticsServices::Install();
    auto& receivers = NativeCallBack::Receivers::Get();
    receivers.googlePlayInstallReferrer = [](const std::string& referrer) {
        K_SDK::GooglePlayInstallReferrer().Parse(referrer);
    };
    receivers.metaInstallReferrer = [](const std::string& referrer) {
        K_SDK::MetaInstallReferrer().Parse(referrer);
    };
    receivers.talkingDataInitSuc = [] { K_SDK::TalkingDataGA::onInitSuc(); };
    Pop_SelfAD::Services::Get().onEvent = [](const std::string& eventId,
                                             const std::map<std::string, std::string>& values) {
        K_SDK::AnalyticsParameters parameters(values.begin(), values.end());
        K_SDK::AnalyticsGA::OnEvent(eventId, parameters);
    };
}

}  // namespace game
