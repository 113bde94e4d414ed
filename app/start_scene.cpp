#include "app/start_scene.h"

#include "ads/AdManager.h"
#include "ads/MaxSdkPlugin.h"
#include "ads/NativeCallBack.h"
#include "ads/Pop_SelfAD.h"
#include "archive/ArchivePopups.h"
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
    // Save archive: the snapshot popups' types, for their templates.
    K_SDK::RegisterArchivePopups();
}

}  // namespace game
