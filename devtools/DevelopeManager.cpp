/*
 * Opens, draws and closes the developer panel, and holds debug helpers for touch, time scale and
 * error lines. Install registers the type and a start-up hook that makes the singleton; from then
 * on Update watches F2 and OnGUI draws through DevGUIRenderer. The developer-run flag gates those
 * steps and is one per process, while the other static values sit in a run-local ManagerState,
 * reached through accessors that return references.
 */
#include "devtools/DevelopeManager.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "core/DelayCallAction.h"
#include "core/channel_id.h"
#include "core/date_time.h"
#include "core/tools.h"
#include "devtools/DevGUI.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/routine.h"

namespace Korvane::Develope {

namespace {
std::atomic<bool> g_developerRun{false};

// startTime is above zero only while a touch is being followed: it starts at 0 and goes to -1 when
// the touch ends.
struct ManagerState {
    std::function<void(const std::string&)> onLogCallback;
    bool inited = false;
    bool canInit = true;
    engine::Vector2 startPosition;
    std::int64_t startTime = 0;
};
ManagerState& Manager() {
    static Core::RunLocal<ManagerState> state;
    return state.get();
}
}  // namespace

void DevelopeManager::Install() {
    static std::once_flag once;
    // A second Install would otherwise add the start-up hook again.
    std::call_once(once, [] {
        engine::TypeRegistry::Get().Register<DevelopeManager>();
        engine::TypeRegistry::Get().AddStartupHook(engine::StartupMoment::AfterSceneLoad,
                                                   "DevelopeManager", &DevelopeManager::InitAuto);
    });
}

void DevelopeManager::SetDeveloperRun(bool on) {
    g_developerRun = on;
}

bool DevelopeManager::DeveloperRun() {
    return g_developerRun;
}

std::function<void(const std::string&)>& DevelopeManager::OnLogCallback() {
    return Manager().onLogCallback;
}
bool& DevelopeManager::Inited() {
    return Manager().inited;
}
bool& DevelopeManager::canInit() {
    return Manager().canInit;
}
engine::Vector2& DevelopeManager::_startPosition() {
    return Manager().startPosition;
}
std::int64_t& DevelopeManager::startTime() {
    return Manager().startTime;
}

void DevelopeManager::InitAuto() {
    Instance();
}

// The flag goes up before the routine starts, so a second call returns at once even while the
// first routine is still waiting.
void DevelopeManager::InitIfNeed() {
    if (Inited()) return;
    Inited() = true;
    if (auto* host = Core::DelayCallAction::Instance()) engine::StartRoutine(host, IWaitInit());
}

// canInit() starts true, so this waits only if other code has set it to false.
engine::Routine DevelopeManager::IWaitInit() {
    co_await engine::WaitUntil([] { return canInit(); });
}

// Passes on Error lines only, not exceptions, and without the stack trace: "x" arrives as
// "<color=red>x</color>".
void DevelopeManager::LogCallback(const std::string& condition, const std::string&,
                                  engine::LogType type) {
    if (type != engine::LogType::Error || !K_SDK::Tools::IsDev()) return;
    if (auto& callback = OnLogCallback()) callback("<color=red>" + condition + "</color>");
}

void DevelopeManager::EditorCheatUpdate() {
    using engine::Input;
    using engine::KeyCode;
    if (Input::GetKeyDown(KeyCode::Escape)) Instance();
    if (K_SDK::Tools::GetChannelID() == K_SDK::ChannelID::QVM && Input::touchCount() > 0) {
        const engine::Touch touch = Input::GetTouch(0);
        // Ticks of 100 ns, counted from the engine's real clock.
        const auto now = static_cast<std::int64_t>(
            engine::Engine::Get().time().realtimeSinceStartup * Core::DateTime::kTicksPerSecond);
        if (touch.phase == engine::TouchPhase::Began) {
            _startPosition() = touch.position;
            startTime() = now;
        } else if (touch.phase == engine::TouchPhase::Ended) {
            const engine::ScreenState& screen = engine::Engine::Get().screen();
            // Scales lengths to a screen 640 wide; max() keeps a zero width from dividing by zero.
            // The scale is on both sides of the test below, so on a 1080 by 1920 screen y must
            // rise by more than 1280 pixels, two thirds of the height.
            const float scale = 640.0f / static_cast<float>(std::max(screen.width, 1));
            const float up = (touch.position.y - _startPosition().y) * scale;
            if (up > static_cast<float>(screen.height) * scale * 2.0f / 3.0f && startTime() > 0 &&
                now - startTime() > 2)
                Instance();
            // Marks that no touch is followed, so an Ended without a new Began fails the
            // startTime() > 0 test.
            startTime() = -1;
        }
    }
    // The limits stop doubling at 100 (64 gives 100, not 128) and keep halving from reaching zero,
    // which doubling could not leave again.
    auto setScale = [](float s) { engine::Time::set_timeScale(std::clamp(s, 0.01f, 100.0f)); };
    if (Input::GetKeyDown(KeyCode::Period)) setScale(engine::Time::timeScale() * 2);
    if (Input::GetKeyDown(KeyCode::Comma)) setScale(engine::Time::timeScale() / 2);
    if (Input::GetKeyDown(KeyCode::Slash)) setScale(1);
    if (Input::GetKeyDown(KeyCode::M)) setScale(0.1f);
}

void DevelopeManager::Update() {
    if (!DeveloperRun()) return;
    if (engine::Input::GetKeyDown(engine::KeyCode::F2)) Toggle();
}

void DevelopeManager::OnGUI() {
    if (!DeveloperRun()) return;
    DevGUIRenderer::Draw();
}

bool DevelopeManager::IsOpen() const {
    return DevGUIRenderer::IsOpen();
}

void DevelopeManager::Toggle() {
    if (IsOpen())
        Close();
    else
        Open();
}

// The tree is built on the first open, so the registrars' Init methods run then and not at
// start-up. Later opens reuse it, and a class listed in between does not appear.
void DevelopeManager::Open() {
    if (!DeveloperRun()) return;
    if (!DevGUIRenderer::root()) DevGUIRenderer::Init();
    DevGUIRenderer::ToggleVisible(true);
}

void DevelopeManager::Close() {
    if (!DeveloperRun()) return;
    DevGUIRenderer::ToggleVisible(false);
}

}  // namespace Korvane::Develope
