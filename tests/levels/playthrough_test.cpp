// Every level played through the real game: the packed content, the start scene and the
// services, with the player's input fed through the input script's commands. Each play is a
// script in plays/, named MissionN.win[-what].txt or MissionN.lose[-what].txt; the script
// starts once level N is open and its loading card is gone, and may end before the level
// does (the test waits for the ending).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_commands.h"
#include "app/start_scene.h"
#include "game/levels/LevelCommon.h"
#include "game/shell/EndWindows.h"
#include "game/shell/GameManager.h"
#include "game/shell/MissionManager.h"
#include "game/shell/WindowManager.h"
#include "platform/engine/application.h"
#include "platform/engine/bundle.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/startup.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/ui_types.h"
#include "platform/runner/script_runner.h"

namespace fs = std::filesystem;

namespace {

struct Play {
    int level = 0;
    bool win = false;
    fs::path file;
};

void PrintTo(const Play& play, std::ostream* os) {
    *os << play.file.filename().string();
}

std::vector<Play> Plays() {
    std::vector<Play> plays;
    const std::regex name(R"(Mission([0-9]+)\.(win|lose)(-[A-Za-z0-9_-]+)?\.txt)");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(LEVEL_PLAYS_DIR, ec)) {
        std::smatch m;
        const std::string file = entry.path().filename().string();
        if (!std::regex_match(file, m, name)) continue;
        plays.push_back({std::stoi(m[1]), m[2] == "win", entry.path()});
    }
    std::sort(plays.begin(), plays.end(), [](const Play& a, const Play& b) {
        return std::tie(a.level, a.file) < std::tie(b.level, b.file);
    });
    return plays;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts how often each end window opens (goes from hidden to shown), frame by frame.
class EndWindowWatch : public engine::Component {
    ENGINE_TYPE(EndWindowWatch, engine::Component)
  public:
    static constexpr WindowName kWatched[] = {WindowName::Window_WakeUp, WindowName::Window_Dance,
                                              WindowName::Window_Cry, WindowName::Window_GirlSleep,
                                              WindowName::Window_Result};
    void LateUpdate() override {
        WindowManager* windows = WindowManager::Instance();
        if (!windows) return;
        for (WindowName w : kWatched) {
            WindowBase* window = windows->FindWindow(w);
            const bool shown = window && window->gameObject()->activeInHierarchy();
            if (shown && !shown_[w]) {
                ++opened[w];
                if (firstOpenTime < 0) firstOpenTime = time;
            }
            shown_[w] = shown;
        }
        time += engine::Time::unscaledDeltaTime();
    }
    int Endings() const {
        int n = 0;
        for (auto& [w, count] : opened)
            if (w != WindowName::Window_Result) n += count;
        return n;
    }
    std::map<WindowName, int> opened;
    float time = 0;
    float firstOpenTime = -1;

  private:
    std::map<WindowName, bool> shown_;
};

class LevelPlay : public ::testing::TestWithParam<Play> {
  protected:
    void SetUp() override {
        const char* content = std::getenv("GAME_TEST_CONTENT");
        ASSERT_NE(content, nullptr) << "GAME_TEST_CONTENT is not set";
        dir = fs::temp_directory_path() / ("level-play-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        engine::Application::set_contentPath(content);
        engine::Application::set_persistentDataPath((dir / "data").string());
        engine::RegisterUiTypes();
        engine::StartPlatform();
        game::RegisterStartScene(engine);
        engine::TypeRegistry::Get().InstallStartupHooks(engine);
        engine.Boot(game::kStartScene);
        auto ready = [] { return GameManager::Instance() && GameManager::Instance()->IsInit(); };
        for (int i = 0; i < 600 && !ready(); ++i)
            engine.Step(runner::kFrameSeconds);
        ASSERT_TRUE(ready()) << "the game did not reach its start window";
        auto* holder = engine::SceneObject::Create("EndWindowWatch");
        engine::DontDestroyOnLoad(holder);
        watch = holder->AddComponent<EndWindowWatch>();
    }
    void TearDown() override {
        engine::StopPlatform();
        engine::AssetBundle::UnloadAllAssetBundles(false);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    int Run(const std::string& text, const std::string& name) {
        runner::CommandTable commands = runner::CommandTable::Defaults();
        game::RegisterGameCommands(commands);
        std::ostringstream err;
        const int status = runner::RunScriptText(text, name, world, {}, err, commands);
        errors += err.str();
        return status;
    }
    void StepSeconds(float seconds) {
        for (int i = 0; i < runner::ScriptRunner::FramesFor(seconds); ++i)
            engine.Step(runner::kFrameSeconds);
    }
    // Steps until the condition holds, for at most the given seconds.
    template <class F>
    bool StepUntil(F done, float seconds) {
        for (int i = 0; i < runner::ScriptRunner::FramesFor(seconds) && !done(); ++i)
            engine.Step(runner::kFrameSeconds);
        return done();
    }
    Window_Result* Result() {
        return WindowManager::Instance()->GetWindow<Window_Result>(WindowName::Window_Result);
    }
    bool Shown(WindowName name) {
        WindowBase* w = WindowManager::Instance()->FindWindow(name);
        return w && w->gameObject()->activeInHierarchy();
    }

    fs::path dir;
    engine::Engine engine;
    engine::LogCapture log;
    runner::SceneScriptWorld world;
    EndWindowWatch* watch = nullptr;
    std::string errors;
};

TEST_P(LevelPlay, EndsAsScripted) {
    const Play& play = GetParam();
    ASSERT_GE(play.level, 1);
    ASSERT_LE(play.level, 40);
    const auto level = static_cast<MissionName>(play.level - 1);
    // The levels that draw at random play the same way every run.
    LevelRandom::Seed(static_cast<std::uint32_t>(1000 + play.level));
    engine::tween::SetSeed(static_cast<std::uint32_t>(2000 + play.level));

    GameManager::Instance()->StartMission(level, false);
    StepSeconds(2.5f);
    MissionManager* missions = MissionManager::Instance();
    ASSERT_TRUE(missions && missions->m_MissionNow) << "level " << play.level << " did not open";
    ASSERT_EQ(missions->m_MissionNow->m_MissionName, level);

    ASSERT_EQ(Run(ReadText(play.file), play.file.filename().string()), runner::kScriptPassed)
        << errors;
    ASSERT_TRUE(StepUntil([&] { return watch->Endings() > 0; }, 20))
        << "the level did not end within 20 s of the script's end";
    // One ending: nothing else opens in the seconds after the first.
    StepSeconds(4);
    EXPECT_EQ(watch->Endings(), 1);

    const std::string next = "Mission" + std::to_string(play.level + 1);
    if (play.win) {
        EXPECT_EQ(watch->opened[WindowName::Window_Dance], 0);
        ASSERT_TRUE(StepUntil([&] { return Shown(WindowName::Window_Result); }, 10))
            << "a win opened no result window";
        ASSERT_TRUE(Result()->m_SuccessGo);
        EXPECT_TRUE(Result()->m_SuccessGo->activeSelf());
        if (play.level < 40) {
            EXPECT_EQ(engine::StoredSettings::GetInt(next, 0), 1) << next;
        }
    } else {
        EXPECT_EQ(watch->opened[WindowName::Window_WakeUp], 0);
        EXPECT_EQ(engine::StoredSettings::GetInt(next, 0), 0) << next << " unlocked by a loss";
        if (Shown(WindowName::Window_Dance)) {
            ASSERT_EQ(Run("tap Btn_BgClick\nwait 2\n", "after the dance"), runner::kScriptPassed)
                << errors;
        }
        ASSERT_TRUE(StepUntil([&] { return Shown(WindowName::Window_Result); }, 10))
            << "a loss led to no result window";
        ASSERT_TRUE(Result()->m_FailedGo);
        EXPECT_TRUE(Result()->m_FailedGo->activeSelf());
        EXPECT_EQ(engine::StoredSettings::GetInt(next, 0), 0) << next << " unlocked by a loss";
    }
    EXPECT_LE(watch->opened[WindowName::Window_Result], 1);
}

std::string PlayName(const ::testing::TestParamInfo<Play>& info) {
    std::string name = info.param.file.stem().string();
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelPlay, ::testing::ValuesIn(Plays()), PlayName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LevelPlay);

// Every level the game ships has a winning play, and every play names a shipped level.
TEST(LevelPlays, CoverEveryShippedLevel) {
    std::vector<int> shipped;
    for (int n = 1; n <= 40; ++n)
        if (fs::exists(fs::path(LEVEL_SOURCE_CONTENT) / "prefabs" /
                       ("Mission" + std::to_string(n) + ".template.json")))
            shipped.push_back(n);
    std::map<int, int> wins;
    for (const Play& p : Plays()) {
        EXPECT_TRUE(std::count(shipped.begin(), shipped.end(), p.level))
            << p.file.filename() << " plays a level the game does not ship";
        if (p.win) ++wins[p.level];
    }
    for (int n : shipped)
        EXPECT_GT(wins[n], 0) << "Mission" << n << " has no winning play";
}

}  // namespace
