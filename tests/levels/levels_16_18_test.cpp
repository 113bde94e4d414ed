// Edge cases of levels 16 to 18: the keeper's dive, a shot that can't be placed, the bomb's
// press times and countdown, a release after the blast, and where the falling cars catch the
// man.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/levels/LevelCommon.h"
#include "game/levels/Mission16.h"
#include "game/levels/Mission17.h"
#include "game/levels/Mission18.h"
#include "game/shell/UIRoot.h"
#include "game/shell/Window_Bag.h"
#include "tests/levels/level_fixture.h"
#include "tests/support/case_names.h"

namespace {

using namespace level_test;

using level_test::LevelGame;

// ---- Mission16 ----

constexpr const char* kSetSoccerBall =
    "tap Btn_GetSoccerBall\nwait 1.2\ntapitem SoccerBall\ntap Btn_SetPenalty\nwait 0.2\n";

using Mission16Test = LevelGame;

TEST_F(Mission16Test, FieldTapWithNothingToShootChangesNothing) {
    OpenLevel(16);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("tapat Mission16.m_PanelTrans 100 100\nwait 2\n"), runner::kScriptPassed)
        << errors;
    auto* level = Level<Mission16>();
    EXPECT_FALSE(IsInputBlocked());
    EXPECT_FLOAT_EQ(Alpha(level->m_ManStandIamge), 1);
    EXPECT_FLOAT_EQ(Alpha(level->m_ManPullBallImage), 0);
    EXPECT_EQ(Endings(), 0);
}

// A shot the field can't measure must not leave input blocked: the player can still shoot.
TEST_F(Mission16Test, ShotOffTheFieldLeavesInputFree) {
    OpenLevel(16);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run(kSetSoccerBall), runner::kScriptPassed) << errors;
    auto* level = Level<Mission16>();
    const engine::Ref<engine::RectTransform> field = level->m_PanelTrans;
    level->m_PanelTrans = nullptr;
    ASSERT_EQ(Run("tap Btn_PlayFieldClick\nwait 1\n"), runner::kScriptPassed) << errors;
    EXPECT_FALSE(IsInputBlocked());
    EXPECT_FLOAT_EQ(Alpha(level->m_ManStandIamge), 1);
    EXPECT_EQ(Endings(), 0);

    level->m_PanelTrans = field;
    ASSERT_EQ(Run("tapat Mission16.m_PanelTrans -100 120\n"), runner::kScriptPassed) << errors;
    EXPECT_TRUE(IsInputBlocked());
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 3));
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
}

struct Dive {
    float tapX;
    float scaleX;   // the diver's facing
    float targetX;  // where he lands
};

void PrintTo(const Dive& d, std::ostream* os) {
    *os << "tap at x " << d.tapX;
}

class Mission16Dive : public LevelGame, public ::testing::WithParamInterface<Dive> {};

TEST_P(Mission16Dive, KeeperDivesTowardsTheTap) {
    const Dive dive = GetParam();
    OpenLevel(16);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run(std::string(kSetSoccerBall) + "tapat Mission16.m_PanelTrans " +
                  std::to_string(dive.tapX) + " 150\nwait 0.3\n"),
              runner::kScriptPassed)
        << errors;
    engine::RectTransform* diver = Level<Mission16>()->m_ManPullBallImage->rectTransform();
    EXPECT_FLOAT_EQ(diver->localScale().x, dive.scaleX);
    // The catch shakes him by a few units around where he landed.
    EXPECT_NEAR(diver->anchoredPosition().x, dive.targetX, 4);
    EXPECT_NEAR(diver->anchoredPosition().y, 150 - 72, 4);
}

INSTANTIATE_TEST_SUITE_P(Sides, Mission16Dive,
                         ::testing::Values(Dive{100, -1, 16}, Dive{-100, 1, -16}, Dive{0, 1, 84}),
                         test_support::PrintedName{});

// ---- Mission17 ----

struct Press {
    float seconds;
    bool revealsWire;
};

void PrintTo(const Press& p, std::ostream* os) {
    *os << "held " << p.seconds << " s";
}

class Mission17Press : public LevelGame, public ::testing::WithParamInterface<Press> {};

TEST_P(Mission17Press, ShortPressPocketsTheBombLongPressShowsTheWire) {
    const Press press = GetParam();
    OpenLevel(17);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("tap Btn_Start\nhold Boom " + std::to_string(press.seconds) + "\nwait 1.2\n"),
              runner::kScriptPassed)
        << errors;
    auto* level = Level<Mission17>();
    EXPECT_EQ((BagCount("Boom") > 0), !press.revealsWire);
    EXPECT_EQ(Alpha(level->m_BoomLineBreakImage) == 1, press.revealsWire);
    EXPECT_EQ(level->m_BoomLineBreakImage->raycastTarget(), press.revealsWire);
    EXPECT_FALSE(level->m_BoomImage->raycastTarget());
    // Either way the countdown has stopped.
    const int left = level->m_Timer;
    StepSeconds(5);
    EXPECT_EQ(level->m_Timer, left);
    EXPECT_EQ(Endings(), 0);
}

INSTANTIATE_TEST_SUITE_P(Times, Mission17Press,
                         ::testing::Values(Press{0.2f, false}, Press{1.9f, false},
                                           Press{2.05f, true}),
                         test_support::PrintedName{});

using Mission17Test = LevelGame;

TEST_F(Mission17Test, HoldShowsTheWireWhileTheFingerStaysDown) {
    OpenLevel(17);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("tap Btn_Start\npressat Boom 0 0\nwait 2.2\n"), runner::kScriptPassed) << errors;
    auto* level = Level<Mission17>();
    EXPECT_FLOAT_EQ(Alpha(level->m_BoomLineBreakImage), 1);
    EXPECT_TRUE(level->m_BoomLineBreakImage->raycastTarget());
    ASSERT_EQ(Run("release\nwait 1.2\n"), runner::kScriptPassed) << errors;
    EXPECT_FALSE((BagCount("Boom") > 0));
    EXPECT_FLOAT_EQ(Alpha(level->m_BoomImage), 1);
}

TEST_F(Mission17Test, ThrowOutOfTheWindowResumesTheCountdown) {
    OpenLevel(17);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("tap Btn_Start\nwait 3.5\nhold Boom 0.1\nwait 1.2\n"), runner::kScriptPassed)
        << errors;
    auto* level = Level<Mission17>();
    ASSERT_EQ(level->m_Timer, 2);
    ASSERT_EQ(Run("tapitem Boom\ntap Btn_DropWindow\n"), runner::kScriptPassed) << errors;
    // Out and back takes 2 s; then two more seconds tick away.
    StepSeconds(3.8f);
    EXPECT_EQ(level->m_Timer, 1);
    EXPECT_FALSE(level->IsEnded());
    StepSeconds(0.4f);
    EXPECT_EQ(level->m_Timer, 0);
    EXPECT_TRUE(level->IsEnded());
    EXPECT_TRUE(IsInputBlocked());
}

// A finger that was on the bomb when the countdown ran out: letting go must neither pocket
// the bomb nor chop at it with the selected axe.
TEST_F(Mission17Test, ReleaseAfterTheBlastChangesNothing) {
    OpenLevel(17);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("tap Btn_GetAxe\nwait 1.2\ntapitem Axe\ntap Btn_Start\nwait 3.5\n"
                  "pressat Boom 0 0\nwait 2.2\nrelease\nwait 1.2\n"),
              runner::kScriptPassed)
        << errors;
    auto* level = Level<Mission17>();
    EXPECT_TRUE(level->IsEnded());
    EXPECT_TRUE((BagCount("Axe") > 0));
    EXPECT_FALSE((BagCount("Boom") > 0));
    EXPECT_FLOAT_EQ(Alpha(level->m_BoomImage), 1);
    EXPECT_FLOAT_EQ(Alpha(level->m_BoomLineBreakImage), 0);
    StepSeconds(4);
    EXPECT_EQ(Endings(), 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
}

// ---- Mission18 ----

struct Drop {
    float manY;
    bool win;
};

void PrintTo(const Drop& d, std::ostream* os) {
    *os << "man at y " << d.manY;
}

class Mission18Drop : public LevelGame, public ::testing::WithParamInterface<Drop> {};

// The cars come down on the man only strictly between the two pavements' edges; and once
// they are down, the walk that was still waiting to start never comes.
TEST_P(Mission18Drop, CarsCatchTheManOnlyUnderThem) {
    const Drop drop = GetParam();
    OpenLevel(18);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("tap Btn_CarClick\nwait 0.3\n"), runner::kScriptPassed) << errors;
    engine::RectTransform* man = Level<Mission18>()->m_ManTrans.get();
    ASSERT_NE(man, nullptr);
    // The walk starts a second after the lift, so the man is still where the test puts him.
    man->set_anchoredPosition({138, drop.manY});
    ASSERT_EQ(Run("tap Btn_CarClick\n"), runner::kScriptPassed) << errors;
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 3));
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), drop.win ? 1 : 0);
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), drop.win ? 0 : 1);
    StepSeconds(3);
    EXPECT_FLOAT_EQ(man->anchoredPosition().y, drop.manY);
    EXPECT_EQ(Endings(), 1);
}

INSTANTIATE_TEST_SUITE_P(Heights, Mission18Drop,
                         ::testing::Values(Drop{-300, false}, Drop{-299, true}, Drop{32, true},
                                           Drop{33, false}),
                         test_support::PrintedName{});

}  // namespace
