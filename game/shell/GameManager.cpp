/*
 * Boots the game and moves the player between levels. Awake registers the instance and starts the
 * services, then Start runs a routine that loads the bundles and calls Init, which builds the
 * screen, initialises the managers and opens the start window. Until Init has finished m_IsInit
 * stays false and going to the background opens no pause window. Level changes are handed to
 * MissionManager, with the start, bag and common windows opened or closed around them.
 */
#include "game/shell/GameManager.h"

#include <mutex>
#include <vector>

#include "ads/AdManager.h"
#include "analytics/TalkingDataGA.h"
#include "assets/ABMgr.h"
#include "core/hooks.h"
#include "facade/KSDK.h"
#include "game/shell/GameDataManager.h"
#include "game/shell/LanguageManager.h"
#include "game/shell/MissionManager.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIRoot.h"
#include "game/shell/WindowManager.h"
#include "game/shell/Window_Pause.h"
#include "game/shell/Window_Start.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/template.h"

namespace {

engine::Ref<GameManager>& InstanceRef() {
    static Korvane::Core::RunLocal<engine::Ref<GameManager>> perRun;
    return perRun.get();
}

// The service facade starts the services above it through its hooks; the shell fills the
// ones it owns here, so a game booted without the app's full service set still has them.
void StartServiceFacade() {
    static std::once_flag once;
    // Installing the facade and filling its hooks happens once per process, while the Init after
    // it runs on each call. The hooks must be filled before that Init, which starts services
    // through them.
    std::call_once(once, [] {
        K_SDK::KSDK::Install();
        AdManager::InstallServices();
        auto& services = K_SDK::KSDK::Services::Get();
        // Fills the hook only when it is empty, so one set earlier is kept.
        if (!services.analyzeInit) services.analyzeInit = [] { K_SDK::AnalyzeInit::Init(); };
    });
    if (K_SDK::KSDK* sdk = K_SDK::KSDK::Instance()) sdk->Init();
}

}  // namespace

// Once a GameManager is awake its own object is returned; the fallback object is created only when
// there is none, and then reused for the rest of the run.
engine::SceneObject* ShellHome() {
    if (GameManager* gm = GameManager::Instance()) return gm->gameObject();
    static Korvane::Core::RunLocal<engine::Ref<engine::SceneObject>> perRun;
    engine::Ref<engine::SceneObject>& home = perRun.get();
    if (!home) {
        home = engine::SceneObject::Create("GameManager");
        engine::DontDestroyOnLoad(home.get());
    }
    return home.get();
}

GameManager* GameManager::Instance() {
    return InstanceRef().get();
}

void GameManager::ServerBackInfo(const AdInfo& /*info*/) {
    GameDataManager::ServerBackInfo = true;
    GameDataManager::IsShowAd = true;
}

void GameManager::Awake() {
    // Done first, so that Instance() and ShellHome() already find this manager during the rest of
    // the wake step.
    InstanceRef() = this;
    engine::Application::set_targetFrameRate(60);
    engine::Application::set_backgroundLoadingPriority(engine::ThreadPriority::High);
    engine::Application::set_runInBackground(true);
    StartServiceFacade();
}

void GameManager::Start() {
    engine::StartRoutine(this, AsyncLoadAssetBunld(), "AsyncLoadAssetBunld");
}

engine::Routine GameManager::AsyncLoadAssetBunld() {
    // Kept in the routine's frame: the load takes the list by reference.
    std::vector<std::string> names = StartupBundleNames();
    co_await ABMgr::Init();
    co_await ABMgr::ILoadAb(names);
    // Must come after both awaits: Init loads the UIRoot template from the prefabs bundle.
    Init();
}

void GameManager::Init() {
    // Written on every start, so the first level's key holds 1 whatever was stored before.
    Korvane::Core::SetStoredInt(MemberName(MissionName::Mission1), 1);
    AssetBundleManager* assets = AssetBundleManager::Instance();
    auto prefab =
        assets ? assets->LoadAsset<engine::ObjectTemplate>(AssetBundleNames::prefabs, "UIRoot")
               : nullptr;
    engine::SceneObject* rootObject = prefab ? engine::Instantiate(prefab) : nullptr;
    UIRoot* root = rootObject ? rootObject->GetComponent<UIRoot>() : nullptr;
    // Catches a missing asset manager, a missing template and a template without the component
    // alike. Returning here leaves m_IsInit false, and neither the managers nor the start window
    // are set up.
    if (!root) {
        engine::LogError("UIRoot 模板不存在或没有 UIRoot 组件，游戏界面无法创建");
        return;
    }
    root->Init();
    WindowManager::Instance()->Init();
    MissionManager::Instance()->Init();
    SoundManager::Instance()->Init();
    LanguageManager::Instance()->Init();
    // Set only after the managers' Init calls, because OnApplicationPause relies on them once this
    // is true.
    m_IsInit = true;
    WindowManager::Instance()->OpenWindow<Window_Start>(WindowName::Window_Start);
}

void GameManager::StartMission(MissionName MissionIndex, bool /*showInter*/) {
    WindowManager::Instance()->CloseWindow(WindowName::Window_Start);
    MissionManager::Instance()->OpenMission(MissionIndex);
}

void GameManager::GoNext() {
    IMission* level = MissionManager::Instance()->m_MissionNow.get();
    if (!level) {
        engine::LogWarning("GoNext: 当前没有关卡");
        return;
    }
    // The next level is the current value plus one: from value 5 it looks for 6. Past the last
    // level there is no such member, so nothing is opened.
    auto next = MissionFromValue(ValueOf(level->m_MissionName) + 1);
    if (!next) {
        engine::LogWarning("GoNext: " + MemberName(level->m_MissionName) + " 已经是最后一关");
        return;
    }
    MissionManager::Instance()->OpenMission(*next);
}

void GameManager::GoTo(MissionName MissionIndex) {
    MissionManager::Instance()->OpenMission(MissionIndex);
}

void GameManager::BackToStart() {
    // The level is closed before the windows change; the bag and common windows are closed before
    // the start window opens.
    MissionManager::Instance()->CloseMissionNow();
    WindowManager* windows = WindowManager::Instance();
    windows->CloseWindow(WindowName::Window_Bag);
    windows->CloseWindow(WindowName::Window_Common);
    windows->OpenWindow<Window_Start>(WindowName::Window_Start);
}

void GameManager::GameTimeScale(float Scale) {
    // The same factor goes to game time and to the pitch of both audio sources, so sound slows or
    // quickens with the game: 0.5 halves them all. A source that does not exist is skipped.
    engine::Time::set_timeScale(Scale);
    SoundManager* sound = SoundManager::Instance();
    if (sound->m_ASBGM) sound->m_ASBGM->set_pitch(Scale);
    if (sound->m_ASEffect) sound->m_ASEffect->set_pitch(Scale);
}

void GameManager::OnApplicationPause(bool value) {
    // Before Init there is no screen to pause over; coming back waits for the player.
    if (!value || !m_IsInit) return;
    WindowManager* windows = WindowManager::Instance();
    // If the result, pause or start window is already showing, nothing is opened. So going to the
    // background twice does not open the pause window a second time.
    for (WindowName name :
         {WindowName::Window_Result, WindowName::Window_Pause, WindowName::Window_Start}) {
        WindowBase* w = windows->GetWindow<WindowBase>(name);
        if (w && w->gameObject()->activeInHierarchy()) return;
    }
    windows->OpenWindow<Window_Pause>(WindowName::Window_Pause);
}
