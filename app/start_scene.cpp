#include "app/start_scene.h"

#include <cstdlib>
#include <string>

#include "accounts/AuthData.h"
#include "ads/AdManager.h"
#include "ads/MaxSdkPlugin.h"
#include "ads/NativeCallBack.h"
#include "ads/Pop_SelfAD.h"
#include "analytics/AnalyticsGA.h"
#include "analytics/AnalyticsServices.h"
#include "analytics/InstallReferrer.h"
#include "analytics/TalkingDataGA.h"
#include "archive/ArchivePopups.h"
#include "archive/CosSettings.h"
#include "core/channel_id.h"
#include "core/tools.h"
#include "facade/AndroidJavaClassMgr.h"
#include "facade/KSDK.h"
#include "feedback/Pop_BugFeedback.h"
#include "game/levels/LevelTypes.h"
#include "game/shell/GameManager.h"
#include "game/shell/ShellTypes.h"
#include "net/UserData.h"
#include "platform/engine/log.h"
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
    // The channel the build runs as can be chosen at start ("GAME_CHANNEL=Baidu ./run"), so
    // the real-name road of a channel that needs it can be seen in the window.
    if (const char* channel = std::getenv("GAME_CHANNEL"); channel && *channel) {
        if (auto id = K_SDK::ParseChannelID(channel))
            K_SDK::Tools::SetChannelID(static_cast<int>(*id));
        else
            engine::LogWarning(std::string("GAME_CHANNEL: no channel named ") + channel);
    }
    RegisterGameTypes();
    InstallServices();
    engine.RegisterScene(kStartScene, BuildStartScene);
}

void InstallServices() {
    // The Java side, the user record and the service facade answer the core's hooks; the
    // facade also starts the main-thread dispatcher before the first scene loads.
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
    // Accounts: the real-name flow the service facade starts, and the gate the self-promotion
    // popup waits on.
    K_SDK::RealName::InstallAccounts();
    Pop_SelfAD::Services::Get().isAuth = [] {
        return K_SDK::RealName::Authentication_Flow::isAuth();
    };
    // Save archive: the snapshot popups' types, for their templates.
    K_SDK::RegisterArchivePopups();
    // Bug feedback: the popup's type, for its template.
    K_SDK::RegisterFeedbackTypes();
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
    // What analytics and its neighbours ask of each other.
    K_SDK::AnalyticsServices::Get().isAuth = [] {
        return K_SDK::RealName::Authentication_Flow::isAuth();
    };
    K_SDK::RealName::AuthData::Services::Get().talkingDataInit = [] {
        K_SDK::TalkingDataInit::a(K_SDK::KSDK::ChannelName());
    };
    K_SDK::CosSettings::Get().cosExc = [](const std::string& key, const std::string& value) {
        K_SDK::CosAnalytics::CosExc(key, value);
    };
}

}  // namespace game
