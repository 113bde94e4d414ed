// Levels 10 and 11 beyond their play-throughs: level 10's hero save and what makes its clock
// count; level 11's ladder under the man, the gold brick's count and the mushroom's order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/levels/LevelCommon.h"
#include "game/levels/Mission10.h"
#include "game/levels/Mission11.h"
#include "game/shell/UIRoot.h"
#include "platform/engine/scene_object.h"
#include "tests/levels/level_fixture.h"

namespace {

using namespace level_test;

class Level10 : public level_test::LevelGame {
  protected:
    void SetUp() override {
        LevelGame::SetUp();
        OpenLevel(10);
    }
    Mission10* level() const { return Level<Mission10>(); }
};

// The block dropped on the circle and a tap on the shown circle make the ring live.
constexpr const char* kCircleLive =
    "dragto DragToPoint Mission10.m_BlueCircle 0 0\n"
    "wait 0.5\n"
    "tapat Mission10.m_BlueCircle 0 0\n"
    "wait 1.2\n";

TEST_F(Level10, HeroSaveLeavesTheLevelPlayable) {
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Complaints(log), "");
    ASSERT_EQ(Run(std::string(kCircleLive) + "tap Btn_ClockClick\nwait 0.3\n"
                                             "tap Btn_JumpManClick\nwait 2\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_EQ(Endings(), 0);
    EXPECT_FALSE(level()->IsEnded());
    EXPECT_FALSE(IsInputBlocked());
    engine::Image* man = level()->m_JumpManImage.get();
    EXPECT_TRUE(man->raycastTarget());
    EXPECT_NEAR(man->rectTransform()->anchoredPosition().x, 105, 0.5);
    EXPECT_NEAR(man->rectTransform()->anchoredPosition().y, 100, 0.5);
    EXPECT_NEAR(level()->m_SuperManTrans->anchoredPosition().x, 504, 0.5);

    // Saved, he jumps again and the clock (now at 2) sends him into the water.
    ASSERT_EQ(Run("tap Btn_ClockClick\nwait 0.3\ntap Btn_JumpManClick\n"), runner::kScriptPassed)
        << errors;
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 5));
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
    EXPECT_EQ(level()->m_WaterWin->color().a, 1.0f);
}

// Without a live ring the clock is ignored, even at the hero's position: the jump wins.
TEST_F(Level10, ClockIgnoredUnlessTheRingIsLive) {
    ASSERT_FALSE(HasFatalFailure());
    // A dropped block shows the circle but leaves the ring off until the circle is tapped.
    ASSERT_EQ(Run("dragto DragToPoint Mission10.m_BlueCircle 0 0\nwait 0.5\n"
                  "tap Btn_ClockClick\nwait 0.3\ntap Btn_JumpManClick\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_EQ(level()->m_BlueCircle->color().a, 1.0f);
    EXPECT_FALSE(level()->m_BlueCircle2->raycastTarget());
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 5));
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 1);
}

class Level11 : public level_test::LevelGame {
  protected:
    void SetUp() override {
        LevelGame::SetUp();
        OpenLevel(11);
    }
    Mission11* level() const { return Level<Mission11>(); }
    float LadderAlpha(int column) const {
        return level()->m_StairImages[static_cast<std::size_t>(column)]->color().a;
    }
};

TEST_F(Level11, LadderCannotBeTakenFromUnderTheMan) {
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Complaints(log), "");
    ASSERT_EQ(Run("tap Btn_Move(1)\nwait 0.3\n"
                  "tap Btn_Jump\nwait 0.1\ntap Btn_GetSetStairs(1)\n"),  // climbing
              runner::kScriptPassed)
        << errors;
    EXPECT_EQ(level()->m_StairIndex, 1);
    ASSERT_EQ(Run("wait 1\ntap Btn_GetSetStairs(1)\n"), runner::kScriptPassed) << errors;  // up
    EXPECT_EQ(level()->m_StairIndex, 1);
    ASSERT_EQ(Run("tap Btn_Down\nwait 0.1\ntap Btn_GetSetStairs(1)\n"),  // on the way down
              runner::kScriptPassed)
        << errors;
    EXPECT_EQ(level()->m_StairIndex, 1);
    EXPECT_EQ(LadderAlpha(1), 1.0f);
    ASSERT_EQ(Run("wait 1\ntap Btn_GetSetStairs(1)\nwait 0.2\n"), runner::kScriptPassed) << errors;
    EXPECT_EQ(level()->m_StairIndex, -1);
    EXPECT_EQ(LadderAlpha(1), 0.0f);
    EXPECT_FALSE(level()->m_Up);
}

TEST_F(Level11, FifthGoldJumpLoses) {
    ASSERT_FALSE(HasFatalFailure());
    // A tap while he is in the air is ignored.
    ASSERT_EQ(Run("tap Btn_Jump\ntap Btn_Jump\nwait 0.8\n"), runner::kScriptPassed) << errors;
    EXPECT_EQ(level()->m_GoldTime, 1);
    ASSERT_EQ(Run("tap Btn_Jump\nwait 0.8\ntap Btn_Jump\nwait 0.8\ntap Btn_Jump\nwait 3\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_EQ(level()->m_GoldTime, 4);
    EXPECT_EQ(Endings(), 0);
    EXPECT_FALSE(IsInputBlocked());

    ASSERT_EQ(Run("tap Btn_Jump\nwait 1.5\n"), runner::kScriptPassed) << errors;
    EXPECT_EQ(level()->m_GoldTime, 5);
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
    int rain = 0;
    for (const auto& o : level()->m_GoldTrans->gameObject()->parent()->children())
        if (o->name() == "Gold(Clone)") ++rain;
    EXPECT_EQ(rain, 50);
}

TEST_F(Level11, MushroomGrowsHimOnlyWhenClimbedToAfterTheBump) {
    ASSERT_FALSE(HasFatalFailure());
    // The ladder to the third column and up, before the mushroom is out: he stays small, and
    // jumps on top do not bump the brick below.
    ASSERT_EQ(Run("tap Btn_Move(1)\nwait 0.3\ntap Btn_Move(1)\nwait 0.3\n"
                  "tap Btn_GetSetStairs(1)\nwait 1.2\ntapitem Stairs\nwait 0.3\n"
                  "tap Btn_GetSetStairs(2)\nwait 0.3\n"
                  "tap Btn_Jump\nwait 2\ntap Btn_Jump\nwait 1\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_TRUE(level()->m_Up);
    EXPECT_FALSE(level()->m_GrowUp);
    EXPECT_FALSE(level()->m_ShowMushroom);
    EXPECT_FLOAT_EQ(std::fabs(level()->m_ManTrans->localScale().x), 1.0f);

    // Down, the ladder away, a bump: the mushroom is out but he is not big yet.
    ASSERT_EQ(Run("tap Btn_Down\nwait 1\ntap Btn_GetSetStairs(2)\nwait 1.2\n"
                  "tap Btn_Jump\nwait 1.2\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_TRUE(level()->m_ShowMushroom);
    EXPECT_FALSE(level()->m_GrowUp);

    // The ladder back and up: he eats it and grows.
    ASSERT_EQ(Run("tapitem Stairs\nwait 0.3\ntap Btn_GetSetStairs(2)\nwait 0.3\n"
                  "tap Btn_Jump\nwait 2\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_TRUE(level()->m_GrowUp);
    EXPECT_NEAR(std::fabs(level()->m_ManTrans->localScale().x), 1.25f, 0.01f);
    EXPECT_EQ(level()->m_MushroomImage->color().a, 0.0f);
    EXPECT_EQ(Endings(), 0);
}

}  // namespace
