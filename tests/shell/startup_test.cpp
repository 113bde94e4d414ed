// Start-up to the start window, moving between levels, and the pause on going to the
// background.
#include <gtest/gtest.h>

#include "game/shell/MissionManager.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIRoot.h"
#include "platform/engine/application.h"
#include "platform/engine/prefs.h"
#include "tests/shell/shell_fixture.h"

namespace shell_test {
namespace {

using engine::StoredSettings;

TEST_F(ShellTest, StartUpReachesStartWindowWithFirstLevelUnlocked) {
    beforeBoot = [] {
        StoredSettings::SetInt("Mission1", 0);
        StoredSettings::SetInt("Mission2", 1);
        StoredSettings::DeleteAll();
    };
    Boot();
    EXPECT_EQ(StoredSettings::GetInt("Mission1"), 1);
    EXPECT_FALSE(StoredSettings::HasKey("Mission2"));
    EXPECT_EQ(StoredSettings::GetInt("IsApprise"), 1);
    ASSERT_NE(UIRoot::Instance(), nullptr);
    auto* start = Window(WindowName::Window_Start);
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->gameObject()->activeInHierarchy());
    EXPECT_EQ(start->inits, 1);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_TRUE(engine::Application::runInBackground());
    // The managers live on the game manager's object.
    auto* home = GameManager::Instance()->gameObject();
    EXPECT_EQ(WindowManager::Instance()->gameObject(), home);
    EXPECT_EQ(MissionManager::Instance()->gameObject(), home);
    // The fixture's start window is a stand-in of another class, which is all it may say.
    for (auto& line : log.lines()) {
        if (line.type == engine::LogType::Error) {
            EXPECT_EQ(line.text, "窗口类型不符：Window_Start");
        }
    }
}

TEST_F(ShellTest, StartUpWithoutUIRootTemplateLogsAndStops) {
    SetFile("prefabs/UIRoot.template.json", "");
    Boot(false);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "UIRoot"));
    EXPECT_EQ(UIRoot::Instance(), nullptr);
    // Going to the background before the screen exists is ignored: no pause window, and game
    // time keeps running.
    engine.SetApplicationPaused(true);
    Steps(1);
    WindowManager* manager = WindowManager::Instance();
    EXPECT_TRUE(!manager || !manager->FindWindow(WindowName::Window_Pause));
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(GameManager::Instance()->IsInit());
}

TEST_F(ShellTest, LevelRoadStartNextRestartHome) {
    Boot();
    GameManager& gm = *GameManager::Instance();
    MissionManager& missions = *MissionManager::Instance();
    gm.StartMission(MissionName::Mission1, true);
    Steps(1);
    ASSERT_TRUE(missions.m_MissionNow);
    EXPECT_EQ(missions.m_MissionNow->m_MissionName, MissionName::Mission1);
    EXPECT_FALSE(Window(WindowName::Window_Start)->gameObject()->activeSelf());
    EXPECT_TRUE(log.Contains("star1"));

    gm.GoNext();
    Steps(1);
    EXPECT_EQ(missions.m_MissionNow->m_MissionName, MissionName::Mission2);
    EXPECT_EQ(missions.m_MissionDic.size(), 1u);

    // The last level has no next one: nothing changes.
    gm.GoTo(MissionName::Mission40);
    Steps(1);
    IMission* last = missions.m_MissionNow.get();
    gm.GoNext();
    Steps(1);
    EXPECT_EQ(missions.m_MissionNow.get(), last);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "已经是最后一关"));

    gm.BackToStart();
    Steps(1);
    EXPECT_FALSE(missions.m_MissionNow);
    EXPECT_TRUE(Window(WindowName::Window_Start)->gameObject()->activeSelf());
    EXPECT_FALSE(Window(WindowName::Window_Bag)->gameObject()->activeSelf());
    EXPECT_FALSE(Window(WindowName::Window_Common)->gameObject()->activeSelf());
    // Home with no level open only shows the start window again.
    gm.BackToStart();
    EXPECT_TRUE(Window(WindowName::Window_Start)->gameObject()->activeSelf());
}

TEST_F(ShellTest, PauseOpensThePauseWindowOnlyDuringALevel) {
    Boot();
    GameManager& gm = *GameManager::Instance();
    auto paused = [&] {
        auto* w = Window(WindowName::Window_Pause);
        return w && w->gameObject()->activeInHierarchy();
    };
    // On the start window.
    engine.SetApplicationPaused(true);
    Steps(1);
    engine.SetApplicationPaused(false);
    EXPECT_FALSE(paused());
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "不存在已打开窗口：Window_Result"));

    gm.StartMission(MissionName::Mission1, true);
    Steps(1);
    engine.SetApplicationPaused(true);
    Steps(1);
    ASSERT_TRUE(paused());
    EXPECT_EQ(Window(WindowName::Window_Pause)->opens, 1);
    // Coming back does nothing; going away again with the pause window open opens nothing.
    engine.SetApplicationPaused(false);
    engine.SetApplicationPaused(true);
    EXPECT_EQ(Window(WindowName::Window_Pause)->opens, 1);
    engine.SetApplicationPaused(false);

    // With the result window up, nothing either.
    windows().CloseWindow(WindowName::Window_Pause);
    windows().OpenWindow<WindowBase>(WindowName::Window_Result);
    engine.SetApplicationPaused(true);
    EXPECT_FALSE(paused());
}

TEST_F(ShellTest, GameTimeScaleStopsTimeAndBothSources) {
    Boot();
    GameManager::Instance()->GameTimeScale(0);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    SoundManager& sound = *SoundManager::Instance();
    EXPECT_EQ(sound.m_ASBGM->pitch(), 0);
    EXPECT_EQ(sound.m_ASEffect->pitch(), 0);
    GameManager::Instance()->GameTimeScale(1);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(sound.m_ASBGM->pitch(), 1);
}

}  // namespace
}  // namespace shell_test
