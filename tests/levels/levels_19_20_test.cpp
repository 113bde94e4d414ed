// Edge cases of the thunderstorm (19) and the sad girl (20): the storm's countdown against
// the player's endings, and level 20's own endings, which skip the shared ending protocol.
#include <gtest/gtest.h>

#include "ads/AdManager.h"
#include "game/levels/LevelCommon.h"
#include "game/levels/Mission19.h"
#include "game/levels/Mission20.h"
#include "game/shell/MissionManager.h"
#include "game/shell/UIRoot.h"
#include "platform/engine/prefs.h"
#include "tests/levels/level_fixture.h"
#include "tests/support/case_names.h"

namespace {

using namespace level_test;

class Storm : public level_test::LevelGame {
  protected:
    void SetUp() override {
        LevelGame::SetUp();
        if (HasFatalFailure()) return;
        OpenLevel(19);
        if (HasFatalFailure()) return;
        level = Level<Mission19>();
        ASSERT_NE(level, nullptr);
    }
    Mission19* level = nullptr;
};

// Before the start every tap on the scene but the kite starts the storm: the antenna, the
// tree and the man lie under the start area.
TEST_F(Storm, FirstTapOnTheSceneStartsTheStorm) {
    const engine::Vector2 manAt = level->m_ManStand->rectTransform()->anchoredPosition();
    ASSERT_EQ(Run("tapat Mission19.m_Antenna 0 0\n"), runner::kScriptPassed) << errors;
    EXPECT_FALSE(level->m_Trigger->raycastTarget());
    EXPECT_FALSE(IsInputBlocked());
    EXPECT_EQ(level->m_ManStand->rectTransform()->anchoredPosition(), manAt);
    // The storm's own ending: the tree burns, then a loss.
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 5));
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
    EXPECT_FLOAT_EQ(level->m_FireTree->color().a, 1);
}

TEST_F(Storm, ManWithoutTheKiteNeitherActsNorStopsTheStorm) {
    ASSERT_EQ(Run("tap Btn_Start\nwait 0.5\ntap Btn_ManClick\n"), runner::kScriptPassed) << errors;
    EXPECT_FALSE(IsInputBlocked());
    EXPECT_FLOAT_EQ(level->m_ManStand->color().a, 1);
    EXPECT_FLOAT_EQ(level->m_ManFly->color().a, 0);
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 5));
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
    EXPECT_FLOAT_EQ(level->m_FireTree->color().a, 1);
}

// A tap just before the cloud arrives takes the antenna path, and the storm's own ending,
// whose tween it killed, never follows it.
TEST_F(Storm, AntennaJustBeforeTheCloudArrivesLosesOnce) {
    ASSERT_EQ(Run("tap Btn_Start\nwait 1.9\ntap Btn_AntennaClick\n"), runner::kScriptPassed)
        << errors;
    EXPECT_TRUE(IsInputBlocked());
    StepSeconds(1);
    EXPECT_EQ(level->m_ManStand->rectTransform()->anchoredPosition(), (engine::Vector2{-136, 151}));
    EXPECT_FLOAT_EQ(level->m_FireTree->color().a, 0) << "the storm struck the tree early";
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 5));
    EXPECT_FLOAT_EQ(level->m_FireTree->color().a, 1);
    StepSeconds(4);
    EXPECT_EQ(Endings(), 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
    EXPECT_FALSE(log.Contains(kSecondEnding));
}

TEST_F(Storm, TheKiteLiftsTheManIntoTheStrike) {
    ASSERT_EQ(Run("tap Btn_GetKite\nwait 1\ntapitem Kite\ntap Btn_Start\ntap Btn_ManClick\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_TRUE(IsInputBlocked());
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 5));
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 1);
    EXPECT_EQ(level->m_ManFly->rectTransform()->anchoredPosition().y, 80);
    EXPECT_EQ(level->m_ManFly->sprite, level->m_ManFlyFire);
    EXPECT_FLOAT_EQ(level->m_FireTree->color().a, 0);
    StepSeconds(4);
    EXPECT_EQ(Endings(), 1);
}

class SadGirl : public level_test::LevelGame {
  protected:
    void SetUp() override {
        LevelGame::SetUp();
        if (HasFatalFailure()) return;
        OpenLevel(20);
        if (HasFatalFailure()) return;
        level = Level<Mission20>();
        ASSERT_NE(level, nullptr);
    }
    Mission20* level = nullptr;
};

constexpr const char* kBearToGirl = "tap Btn_GetBear\nwait 1\ntapitem Bear\ntap Btn_GirlClick\n";

// The bear's win skips the wake-up window, so it hides the banner itself and leaves the veil
// clear and off before the result window opens.
TEST_F(SadGirl, BearWinsStraightIntoTheResult) {
    K_SDK::AdManager::Instance()->ShowBannerAd();
    ASSERT_TRUE(K_SDK::AdManager::Instance()->isBannerShow);
    ASSERT_EQ(Run(kBearToGirl), runner::kScriptPassed) << errors;
    EXPECT_TRUE(IsInputBlocked());
    bool bannerHidden = false;
    ASSERT_TRUE(StepUntil(
        [&] {
            bannerHidden = !K_SDK::AdManager::Instance()->isBannerShow;
            return Shown(WindowName::Window_Result);
        },
        8));
    EXPECT_TRUE(bannerHidden);
    EXPECT_FALSE(IsInputBlocked());
    EXPECT_EQ(UIRoot::Instance()->m_InputMask->color(), (engine::Color{0, 0, 0, 0}));
    EXPECT_TRUE(Result()->m_SuccessGo->activeSelf());
    EXPECT_EQ(engine::StoredSettings::GetInt("Mission21", 0), 1);
    StepSeconds(4);
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 0);
    EXPECT_EQ(watch->Opened(WindowName::Window_GirlSleep), 0);
    EXPECT_EQ(watch->Opened(WindowName::Window_Result), 1);
}

TEST_F(SadGirl, GirlWithoutTheBearDoesNothing) {
    ASSERT_EQ(Run("tap Btn_GirlClick\nwait 3\n"), runner::kScriptPassed) << errors;
    EXPECT_FALSE(IsInputBlocked());
    EXPECT_FALSE(level->IsEnded());
    EXPECT_FLOAT_EQ(level->m_GirlSad->color().a, 1);
}

// The explosions start at random offsets, but the girl sleeps 1.2 s after the tap whatever
// they drew.
class TankBeat : public SadGirl, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(TankBeat, SleepsTheGirlOnAFixedBeat) {
    LevelRandom::Seed(GetParam());
    ASSERT_EQ(Run("tap Btn_TankClick\nwait 1.1\n"), runner::kScriptPassed) << errors;
    EXPECT_TRUE(IsInputBlocked());
    EXPECT_EQ(watch->Opened(WindowName::Window_GirlSleep), 0);
    StepSeconds(0.2f);
    EXPECT_EQ(watch->Opened(WindowName::Window_GirlSleep), 1);
    for (auto& boom : level->m_BoomTrans)
        EXPECT_EQ(boom->localScale().x, 1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TankBeat, ::testing::Values(1u, 2u, 3u),
                         test_support::ValueName{"Seed"});

// Once an ending has begun the others are refused: input is blocked, and a handler reached
// anyway is logged and does nothing.
TEST_F(SadGirl, SecondEndingIsRefused) {
    ASSERT_EQ(Run("tap Btn_ManClick\n"), runner::kScriptPassed) << errors;
    level->Btn_TankClick();
    StepSeconds(0.5f);
    EXPECT_TRUE(log.Contains(kSecondEnding));
    for (auto& boom : level->m_BoomTrans)
        EXPECT_EQ(boom->localScale().x, 0);
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 5));
    StepSeconds(4);
    EXPECT_EQ(watch->Opened(WindowName::Window_GirlSleep), 1);
}

// The photo and the delay run off the level, so leaving it mid-ending still ends the play.
TEST_F(SadGirl, WinStillOpensTheResultWhenTheLevelIsClosedMeanwhile) {
    ASSERT_EQ(Run(kBearToGirl), runner::kScriptPassed) << errors;
    StepSeconds(1.5f);
    MissionManager::Instance()->CloseMissionNow();
    ASSERT_TRUE(StepUntil([&] { return Shown(WindowName::Window_Result); }, 8));
    EXPECT_TRUE(Result()->m_SuccessGo->activeSelf());
    EXPECT_FALSE(IsInputBlocked());
}

}  // namespace
