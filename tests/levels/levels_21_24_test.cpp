// Edge cases of the street race (21), the policeman (22), whack-a-mole (23) and the man to be
// knocked out (24): the tilt's panel and threshold, the hole's two taps against the
// policeman's walk, the man's moves on the grid, and the ball and rope.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <string>

#include "game/levels/LevelCommon.h"
#include "game/levels/Mission21.h"
#include "game/levels/Mission22.h"
#include "game/levels/Mission23.h"
#include "game/levels/Mission24.h"
#include "game/shell/UIRoot.h"
#include "game/shell/Window_Bag.h"
#include "tests/levels/level_fixture.h"
#include "tests/support/case_names.h"

namespace {

using namespace level_test;

template <class T, int N>
class OnLevel : public level_test::LevelGame {
  protected:
    void SetUp() override {
        LevelGame::SetUp();
        if (HasFatalFailure()) return;
        OpenLevel(N);
        if (HasFatalFailure()) return;
        level = Level<T>();
        ASSERT_NE(level, nullptr);
    }
    T* level = nullptr;
};

float LineAngle(const Mission21* level) {
    return level->m_LineTrans->localEulerAngles().z;
}

using Race = OnLevel<Mission21, 21>;

TEST_F(Race, TiltOnTheFirstPanelDoesNothing) {
    ASSERT_EQ(Run("tilt -0.9 0 -0.4\nwait 1\n"), runner::kScriptPassed) << errors;
    EXPECT_FALSE(level->m_RotateLine);
    EXPECT_FLOAT_EQ(LineAngle(level), 0);
}

// Only a tilt past -0.5 to the left turns the line, once, while its panel is in view.
TEST_F(Race, TiltOnTheLinePanelTurnsTheLineOnce) {
    ASSERT_EQ(Run("tap Btn_PanelMove(1)\nwait 1\ntilt -0.5 0 -0.8\nwait 0.5\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_FALSE(level->m_RotateLine) << "exactly -0.5 is not yet a tilt";
    ASSERT_EQ(Run("tilt -0.51 0 -0.8\nwait 1\ntilt -0.9 0 -0.4\nwait 1\n"), runner::kScriptPassed)
        << errors;
    EXPECT_TRUE(level->m_RotateLine);
    EXPECT_NEAR(LineAngle(level), 25, 0.01);
}

// The losing race shows the rival's picture once the own car has arrived.
TEST_F(Race, LosingRaceShowsTheRivalsPicture) {
    ASSERT_EQ(Run("tap Btn_LightClick\nwait 0.5\n"), runner::kScriptPassed) << errors;
    EXPECT_TRUE(IsInputBlocked());
    EXPECT_FLOAT_EQ(level->m_ManWin->color().a, 0);
    StepSeconds(1.5f);
    EXPECT_GT(level->m_ManWin->color().a, 0);
    EXPECT_FLOAT_EQ(level->m_MyCar->anchoredPosition().x, 730);
    EXPECT_FLOAT_EQ(level->m_PanelsTrans->anchoredPosition().x, -640);
}

using Police = OnLevel<Mission22, 22>;

// The policeman's walk ends the level with input blocked: a hole tap in the ending's delay
// neither wins nor ends the level a second time.
TEST_F(Police, HoleTappedAfterTheWalkCannotWin) {
    ASSERT_EQ(Run("tap Btn_HoleClick\n"), runner::kScriptPassed) << errors;
    EXPECT_FALSE(IsInputBlocked());
    EXPECT_FALSE(level->m_WallImage->raycastTarget());
    EXPECT_FALSE(level->m_PoleTrigger->raycastTarget());
    ASSERT_TRUE(StepUntil([&] { return level->IsEnded(); }, 5));
    EXPECT_TRUE(IsInputBlocked());
    ASSERT_EQ(Run("tap Btn_HoleClick\n"), runner::kScriptPassed) << errors;
    EXPECT_FLOAT_EQ(level->m_ManUp->color().a, 0);
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 3));
    StepSeconds(4);
    EXPECT_EQ(Endings(), 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 0);
}

// The policeman is in view from the start: a double tap on the hole as quick as two frames
// still wins (the second tap always does), but in front of him, never before he shows up.
TEST_F(Police, QuickDoubleTapWinsInFrontOfThePoliceman) {
    EXPECT_TRUE(OnScreen(level->m_PoliceTrans.get()));
    ASSERT_EQ(Run("tap Btn_HoleClick\ntap Btn_HoleClick\n"), runner::kScriptPassed) << errors;
    EXPECT_TRUE(IsInputBlocked());
    bool inView = true;
    ASSERT_TRUE(StepUntil(
        [&] {
            inView = inView && OnScreen(level->m_PoliceTrans.get());
            return Endings() > 0;
        },
        3));
    EXPECT_TRUE(inView) << "the policeman left the screen";
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 1);
}

// The man comes up behind the stopped policeman: on the left once he has passed the hole
// going left, on the right before.
struct PopCase {
    float wait;
    float manX;
    float facing;
};

void PrintTo(const PopCase& c, std::ostream* os) {
    *os << "stopped after " << c.wait << " s";
}

class PoliceSide : public Police, public ::testing::WithParamInterface<PopCase> {};

TEST_P(PoliceSide, ManComesUpBehindThePoliceman) {
    const PopCase c = GetParam();
    ASSERT_EQ(Run("tap Btn_HoleClick\nwait " + std::to_string(c.wait) + "\ntap Btn_HoleClick\n"),
              runner::kScriptPassed)
        << errors;
    const float policeX = level->m_PoliceTrans->anchoredPosition().x;
    StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(level->m_PoliceTrans->anchoredPosition().x, policeX) << "he walked on";
    EXPECT_EQ(c.manX < 0, policeX <= -17) << policeX;
    EXPECT_EQ(level->m_ManUp->rectTransform()->anchoredPosition(), (engine::Vector2{c.manX, -304}));
    EXPECT_FLOAT_EQ(level->m_ManUp->rectTransform()->localScale().x, c.facing);
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 3));
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 1);
}

INSTANTIATE_TEST_SUITE_P(HoleSides, PoliceSide,
                         ::testing::Values(PopCase{0.25f, 170, 1}, PopCase{1.8f, -190, -1}),
                         test_support::PrintedName{});

using Moles = OnLevel<Mission23, 23>;

// A miss reveals the hole the man was in, then he moves one hole up, down, left or right and
// never off the grid; the fourth miss still plays on, the fifth loses.
class MoleWalk : public level_test::LevelGame,
                 public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(MoleWalk, MissesMoveTheManOneHoleAndTheFifthLoses) {
    LevelRandom::Seed(GetParam());
    OpenLevel(23);
    auto* level = Level<Mission23>();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->m_TryTimes, 1);
    EXPECT_EQ(std::abs(level->m_PosX - 1) + std::abs(level->m_PosY - 1), 1);
    for (int miss = 1; miss <= 5; ++miss) {
        const int x = level->m_PosX, y = level->m_PosY;
        const int hole = x + 3 * y;
        const int tapped = hole == 0 ? 8 : 0;
        ASSERT_EQ(Run("tap Btn_HoleClick(" + std::to_string(tapped) + ")\nwait 0.8\n"),
                  runner::kScriptPassed)
            << errors;
        EXPECT_EQ(level->m_ManTrans->gameObject()->transform()->parent(),
                  level->m_ParentTrans[static_cast<std::size_t>(hole)].get())
            << "the miss did not show where he was";
        if (miss < 5) {
            EXPECT_FALSE(level->IsEnded()) << "miss " << miss;
            EXPECT_FALSE(IsInputBlocked());
            EXPECT_EQ(std::abs(level->m_PosX - x) + std::abs(level->m_PosY - y), 1);
            EXPECT_GE(level->m_PosX, 0);
            EXPECT_LE(level->m_PosX, 2);
            EXPECT_GE(level->m_PosY, 0);
            EXPECT_LE(level->m_PosY, 2);
        }
    }
    EXPECT_EQ(level->m_TryTimes, 6);
    EXPECT_TRUE(IsInputBlocked());
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 3));
    StepSeconds(4);
    EXPECT_EQ(Endings(), 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MoleWalk, ::testing::Range<std::uint32_t>(1, 9),
                         test_support::ValueName{"Seed"});

using Knockout = OnLevel<Mission24, 24>;

// Taking the ball only fades it: its place keeps its taps, so the brick still bursts it and
// uncovers the rope, and the level can still be won.
TEST_F(Knockout, BallTakenFirstStillBurstsUnderTheBrick) {
    ASSERT_EQ(Run("tap Btn_GetSoccer\nwait 1\n"), runner::kScriptPassed) << errors;
    EXPECT_EQ(BagCount("M24Soccer"), 1);
    EXPECT_FLOAT_EQ(Alpha(level->m_SoccerImage), 0);
    EXPECT_TRUE(level->m_SoccerImage->raycastTarget());
    ASSERT_EQ(Run("tapgiver M24Brick\nwait 1\ntapitem M24Brick\n"
                  "tapat Mission24.m_SoccerImage 0 0\nwait 1\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_FALSE(level->m_SoccerImage->raycastTarget());
    EXPECT_GT(Alpha(level->m_SoccerBreakImage), 0);
    EXPECT_TRUE(level->m_RopeImage->raycastTarget());
    EXPECT_EQ(BagCount("M24Brick"), 1) << "the ball used up the brick";
    EXPECT_FALSE(level->IsEnded());
}

TEST_F(Knockout, RopeAloneNeverEndsTheLevel) {
    ASSERT_EQ(Run("tapgiver M24Brick\nwait 1\ntapitem M24Brick\ntap Btn_GetSoccer\nwait 1\n"
                  "tapgiver M24Rope\nwait 1\ntapitem M24Rope\ntap Btn_ManClick\nwait 3\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_TRUE(level->m_ManRoped);
    EXPECT_FLOAT_EQ(level->m_ManRopedImage->color().a, 1);
    EXPECT_FALSE(level->IsEnded());
    EXPECT_FALSE(IsInputBlocked());
    EXPECT_EQ(BagCount("M24Brick"), 1) << "the ball used up the brick";
    EXPECT_EQ(BagCount("M24Rope"), 0);
    EXPECT_EQ(Endings(), 0);
}

}  // namespace
