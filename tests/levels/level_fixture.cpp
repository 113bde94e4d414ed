/*
 * Boots the real start scene inside the test process and lets tests open levels, play script text
 * against them and query windows, bag and pictures. SetUp has to finish first: OpenLevel uses the
 * GameManager it waited for, and Endings reads the watch it attaches. That watch samples window
 * states as frames are stepped, so an ending is counted only once a frame has run with its window
 * showing. Time advances in fixed frames of kFrameSeconds, not by the clock.
 */
#include "tests/levels/level_fixture.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "app/game_commands.h"
#include "app/start_scene.h"
#include "game/levels/LevelCommon.h"
#include "game/levels/MissionBase.h"
#include "game/shell/GameManager.h"
#include "game/shell/MissionManager.h"
#include "game/shell/Window_Bag.h"
#include "platform/engine/application.h"
#include "platform/engine/bundle.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/startup.h"
#include "platform/engine/ui/ui_types.h"

namespace fs = std::filesystem;

namespace level_test {

namespace {

// The result window comes last on purpose: if an end window and its result first show in the same
// frame, ledToResult_ is already raised when the result is looked at, and the pair counts as one
// ending.
constexpr WindowName kWatched[] = {WindowName::Window_WakeUp, WindowName::Window_Dance,
                                   WindowName::Window_Cry, WindowName::Window_GirlSleep,
                                   WindowName::Window_Result};

// Levels draw from one generator for the whole process; every test starts it from here.
constexpr std::uint32_t kLevelSeed = 20240601;

}  // namespace

// Compares each window with its state in the previous frame and counts only the change from hidden
// to shown. Cry followed by its result takes ledToResult_ to 1 and back to 0, leaving
// directResults_ at 0; a result opening with ledToResult_ at 0 raises directResults_ instead.
void EndWindowWatch::LateUpdate() {
    WindowManager* windows = WindowManager::Instance();
    if (!windows) return;
    for (WindowName w : kWatched) {
        WindowBase* window = windows->FindWindow(w);
        const bool shown = window && window->gameObject()->activeInHierarchy();
        if (shown && !shown_[w]) {
            ++opened_[w];
            // A result window that no end window led to is itself an ending (level 20's win).
            if (w != WindowName::Window_Result)
                ++ledToResult_;
            else if (ledToResult_ > 0)
                --ledToResult_;
            else
                ++directResults_;
        }
        // Stored for hidden windows too, so a window that closes and opens again counts a second
        // time.
        shown_[w] = shown;
    }
}

// With one Dance, its result and later a lone result, opened_ holds Dance 1 and Result 2 while
// directResults_ is 1, so the answer is 2.
int EndWindowWatch::Endings() const {
    int n = directResults_;
    for (auto& [w, count] : opened_)
        if (w != WindowName::Window_Result) n += count;
    return n;
}

int EndWindowWatch::Opened(WindowName name) const {
    auto it = opened_.find(name);
    return it == opened_.end() ? 0 : it->second;
}

// Counts slots, skipping empty ones; without a window manager or a bag the answer is 0.
int BagCount(const std::string& item) {
    WindowManager* windows = WindowManager::Instance();
    auto* bag = windows ? windows->GetWindow<Window_Bag>(WindowName::Window_Bag) : nullptr;
    int n = 0;
    if (!bag) return n;
    for (const auto& slot : bag->m_ItemList)
        if (slot && slot->m_Info && slot->m_Info->m_ItemName == item) ++n;
    return n;
}

float Alpha(const engine::Graphic* graphic) {
    return graphic ? graphic->color().a : -1;
}

// The corners are compared directly with the screen size in pixels, edges included. A null or
// inactive element counts as off the screen.
bool OnScreen(const engine::RectTransform* rect) {
    if (!rect || !rect->gameObject()->activeInHierarchy()) return false;
    engine::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    const float width = static_cast<float>(engine::Screen::width());
    const float height = static_cast<float>(engine::Screen::height());
    for (const engine::Vector3& c : corners)
        if (c.x < 0 || c.x > width || c.y < 0 || c.y > height) return false;
    return true;
}

// The analytics start tells the developer, as warnings, which of the reporters this build
// lacks have no id configured; that is the start working, not a complaint about the play.
bool IsReporterNotice(const std::string& text) {
    for (const char* notice :
         {"AnalyzeAsset 中未发现 [友盟] 未配置跳过加载", "===未发现 [腾讯灯塔统计] 未配置跳过加载",
          "==== Bugly AppID is NULL"})
        if (text.find(notice) != std::string::npos) return true;
    return false;
}

std::string Complaints(const engine::LogCapture& log) {
    std::string out;
    for (const engine::LogLine& line : log.lines())
        if (line.type != engine::LogType::Log && !IsReporterNotice(line.text))
            out += line.text + "\n";
    return out;
}

// A failed assertion here ends the set-up with watch still null; GoogleTest then skips the test
// body but still runs TearDown.
void LevelGame::SetUp() {
    const char* content = std::getenv("GAME_TEST_CONTENT");
    ASSERT_NE(content, nullptr) << "GAME_TEST_CONTENT is not set";
    engine::Application::set_contentPath(content);
    engine::Application::set_persistentDataPath((dir / "data").string());
    engine::RegisterUiTypes();
    engine::StartPlatform();
    game::RegisterStartScene(engine);
    engine::TypeRegistry::Get().InstallStartupHooks(engine);
    // The levels' draws (where a tank fires, when a canopy opens) repeat from run to run; a
    // test that tables seeds sets its own before it opens its level.
    LevelRandom::Seed(kLevelSeed);
    engine.Boot(game::kStartScene);
    ASSERT_TRUE(
        StepUntil([] { return GameManager::Instance() && GameManager::Instance()->IsInit(); }, 10))
        << "the game did not reach its start window";
    // The watch must outlive scene changes: otherwise its counts would be lost and the raw pointer
    // in watch would dangle.
    auto* holder = engine::SceneObject::Create("EndWindowWatch");
    engine::DontDestroyOnLoad(holder);
    watch = holder->AddComponent<EndWindowWatch>();
}

void LevelGame::TearDown() {
    engine::StopPlatform();
    engine::AssetBundle::UnloadAllAssetBundles(false);
}

// Levels count from 1 and MissionName from 0, so level 7 is value 6. A failed assertion only
// leaves this function, so callers check HasFatalFailure before going on.
void LevelGame::OpenLevel(int n) {
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 40);
    const auto level = static_cast<MissionName>(n - 1);
    GameManager::Instance()->StartMission(level, false);
    StepSeconds(2.5f);
    ASSERT_NE(CurrentLevel(), nullptr) << "level " << n << " did not open";
    ASSERT_EQ(CurrentLevel()->m_MissionName, level);
}

// Complaints are appended, so errors gathers those of every run in the test, while the command
// table is built anew each time.
int LevelGame::Run(const std::string& text, const std::string& name) {
    runner::CommandTable commands = runner::CommandTable::Defaults();
    game::RegisterGameCommands(commands);
    std::ostringstream err;
    const int status = runner::RunScriptText(text, name, world, {}, err, commands);
    errors += err.str();
    return status;
}

void LevelGame::StepSeconds(float seconds) {
    for (int i = 0; i < runner::ScriptRunner::FramesFor(seconds); ++i)
        engine.Step(runner::kFrameSeconds);
}

bool LevelGame::Shown(WindowName name) const {
    WindowManager* windows = WindowManager::Instance();
    WindowBase* w = windows ? windows->FindWindow(name) : nullptr;
    return w && w->gameObject()->activeInHierarchy();
}

// Unlike Shown, this doesn't check for a missing window manager, so call it only once the game has
// booted.
Window_Result* LevelGame::Result() const {
    return WindowManager::Instance()->GetWindow<Window_Result>(WindowName::Window_Result);
}

// Null when there is no mission manager, no current mission, or one that isn't a MissionBase.
MissionBase* LevelGame::CurrentLevel() const {
    MissionManager* missions = MissionManager::Instance();
    return missions ? dynamic_cast<MissionBase*>(missions->m_MissionNow.get()) : nullptr;
}

}  // namespace level_test
