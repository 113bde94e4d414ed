// Edge cases of levels 28 and 29: the claw's line and its pull (lengths, where it is let go,
// a drag before the claw has moved), the fourth prize's run left alone, and when each of the
// archer's shots ends the level.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/levels/LevelCommon.h"
#include "game/levels/Mission28.h"
#include "game/levels/Mission29.h"
#include "game/shell/UIRoot.h"
#include "tests/levels/level_fixture.h"
#include "tests/support/case_names.h"

namespace {

using namespace level_test;

using level_test::LevelGame;

bool Taps(const engine::Ref<engine::RectTransform>& rect) {
    auto* image = rect ? rect->gameObject()->GetComponent<engine::Image>() : nullptr;
    return image && image->raycastTarget();
}

// ---- Mission28 ----

class ClawMachine : public LevelGame {
  protected:
    void SetUp() override {
        LevelGame::SetUp();
        OpenLevel(28);
        level = Level<Mission28>();
        ASSERT_NE(level, nullptr);
        ASSERT_TRUE(level->m_Line);
        drag = level->m_Line->gameObject()->GetComponent<M28DragLine>();
        ASSERT_NE(drag, nullptr);
    }
    // The claw over the fourth prize at the bottom of its run, the line taken hold of there.
    void HangOverFourthPrize() {
        ASSERT_EQ(Run("tap BtnItemClick(3)\nwait 2\n"), runner::kScriptPassed) << errors;
        ASSERT_TRUE(level->m_Line->raycastTarget());
    }
    // One move of dy screen units from the line's centre: the drag's whole length counts.
    void Pull(float dy, bool letGo = true) {
        const engine::Vector2 at =
            runner::SceneScriptWorld::ScreenCentre(*level->m_Line->gameObject());
        std::string script = "press " + std::to_string(at.x) + " " + std::to_string(at.y) +
                             "\nmove " + std::to_string(at.x) + " " + std::to_string(at.y + dy) +
                             "\n";
        if (letGo) script += "release\n";
        ASSERT_EQ(Run(script), runner::kScriptPassed) << errors;
    }
    float LineY() const { return level->m_Line->rectTransform()->anchoredPosition().y; }

    Mission28* level = nullptr;
    M28DragLine* drag = nullptr;
};

TEST_F(ClawMachine, LineStartsOutOfReach) {
    EXPECT_FALSE(level->m_Line->raycastTarget());
    ASSERT_EQ(Run("drag M28DragLine 0 -100\nwait 1\n"), runner::kScriptPassed) << errors;
    EXPECT_FLOAT_EQ(level->m_Line->fillAmount, 0.25f);
    EXPECT_EQ(Endings(), 0);
}

// Were the line reachable before any run of the claw, pulling it has no run to stop.
TEST_F(ClawMachine, DragBeforeAnyRunOnlyMovesTheLine) {
    level->m_Line->set_raycastTarget(true);
    Pull(-40);
    EXPECT_NEAR(drag->m_value, 0.65f, 1e-4);
    EXPECT_NEAR(level->m_Line->fillAmount, 0.65f, 1e-4);
    EXPECT_EQ(level->m_Sequence, nullptr);
    EXPECT_EQ(Endings(), 0);
}

// Left alone the claw goes down and up again in 4 s, and then every prize can be tapped.
TEST_F(ClawMachine, FourthPrizeRunLeftAloneEndsAfterFourSeconds) {
    ASSERT_EQ(Run("tap BtnItemClick(3)\n"), runner::kScriptPassed) << errors;
    for (auto& prize : level->m_ItemTrans)
        EXPECT_FALSE(Taps(prize));
    EXPECT_FALSE(IsInputBlocked());
    StepSeconds(3.8f);
    EXPECT_FALSE(Taps(level->m_ItemTrans[0]));
    EXPECT_TRUE(level->m_Line->raycastTarget());
    StepSeconds(0.4f);
    for (auto& prize : level->m_ItemTrans)
        EXPECT_TRUE(Taps(prize));
    EXPECT_FALSE(level->m_Line->raycastTarget());
    EXPECT_NEAR(level->m_Line->fillAmount, 0.25f, 1e-3);
    EXPECT_EQ(Endings(), 0);

    ASSERT_EQ(Run("tap BtnItemClick(1)\n"), runner::kScriptPassed) << errors;
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 8));
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
    EXPECT_EQ(level->m_ItemTrans[1]->gameObject()->parent(), level->m_ManImage->gameObject());
    EXPECT_FLOAT_EQ(level->m_ManImage->color().a, 1);
}

// Let go short of the bottom, the claw hangs where it was left; the next pull starts from
// there, and the line reaches the bottom only when pulled to it.
TEST_F(ClawMachine, LineLetGoShortOfTheBottomHangsAndPullsOnFromThere) {
    HangOverFourthPrize();
    const float start = level->m_Line->fillAmount;
    Pull(-15);
    const float left = level->m_Line->fillAmount;
    EXPECT_NEAR(left, start + 0.15f, 0.02f);
    EXPECT_LT(left, 0.95f);
    const float y = LineY();
    StepSeconds(4);
    EXPECT_FLOAT_EQ(level->m_Line->fillAmount, left);
    EXPECT_FLOAT_EQ(LineY(), y);
    EXPECT_TRUE(level->m_Line->raycastTarget());
    EXPECT_EQ(Endings(), 0);

    Pull(12);
    EXPECT_NEAR(level->m_Line->fillAmount, left - 0.12f, 1e-4);
    EXPECT_EQ(Endings(), 0);

    Pull(-25);
    EXPECT_FALSE(level->m_Line->raycastTarget());
    EXPECT_FALSE(drag->isActiveAndEnabled());
    EXPECT_TRUE(IsInputBlocked());
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 8));
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 1);
    // The prize went off in his hands.
    engine::RectTransform* prize = level->m_ItemTrans[3].get();
    EXPECT_EQ(prize->gameObject()->parent(), level->m_ManImage->gameObject());
    EXPECT_FLOAT_EQ(prize->gameObject()->GetComponent<engine::Image>()->color().a, 0);
    EXPECT_FLOAT_EQ(level->m_BoomEffect->localScale().x, 0);
    EXPECT_FLOAT_EQ(level->m_ManImage->color().a, 0);
    EXPECT_FLOAT_EQ(level->m_ManHited->color().a, 1);
    EXPECT_EQ(Complaints(log), "");
}

TEST_F(ClawMachine, LineLengthStaysWithinItsBounds) {
    HangOverFourthPrize();
    Pull(200);
    EXPECT_FLOAT_EQ(level->m_Line->fillAmount, 0.25f);
    EXPECT_FLOAT_EQ(LineY(), 331);
    Pull(-200, false);
    EXPECT_FLOAT_EQ(level->m_Line->fillAmount, 1);
    EXPECT_FLOAT_EQ(LineY(), 82.75f);
    EXPECT_EQ(Endings(), 0);
}

// ---- Mission29 ----

struct Shot {
    const char* tap;
    int target;  // the target shot at, -1 for the shot upward
    bool win;
    float ends;  // seconds from the tap to the end window
};

void PrintTo(const Shot& shot, std::ostream* os) {
    *os << shot.tap;
}

class Archer : public LevelGame, public ::testing::WithParamInterface<Shot> {};

TEST_P(Archer, EndsOnceAtItsTime) {
    const Shot& shot = GetParam();
    OpenLevel(29);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run(std::string("tap ") + shot.tap + "\n"), runner::kScriptPassed) << errors;
    EXPECT_TRUE(IsInputBlocked());
    StepSeconds(shot.ends - 0.1f);
    EXPECT_EQ(Endings(), 0);
    StepSeconds(0.2f);
    EXPECT_EQ(Endings(), 1);
    EXPECT_EQ(watch->Opened(shot.win ? WindowName::Window_WakeUp : WindowName::Window_Dance), 1);
    EXPECT_EQ(Complaints(log), "");
    auto* level = Level<Mission29>();
    ASSERT_NE(level, nullptr);
    EXPECT_FLOAT_EQ(level->m_ManStand->color().a, 0);
    if (shot.win) {
        EXPECT_FLOAT_EQ(level->m_ManHurt->color().a, 1);
    } else {
        engine::RectTransform* target = level->m_TargetsHurts[shot.target]->rectTransform();
        EXPECT_EQ(target->gameObject()->parent(), level->m_ManGet->gameObject());
        EXPECT_EQ(target->anchoredPosition(), (engine::Vector2{-8, 212}));
        EXPECT_FLOAT_EQ(level->m_ManGet->color().a, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Shots, Archer,
                         ::testing::Values(Shot{"Btn_TargerClick(0)", 0, false, 2.2f},
                                           Shot{"Btn_TargerClick(1)", 1, false, 2.2f},
                                           Shot{"Btn_TargerClick(2)", 2, false, 2.2f},
                                           Shot{"Btn_ManClick", -1, true, 2.0f}),
                         test_support::PrintedName{});

}  // namespace
