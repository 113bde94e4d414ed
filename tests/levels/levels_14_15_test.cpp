// Levels 14 and 15 beyond their play-throughs: the tilt that steers the man below the house
// and his catch at the very end of the fall, and the fight that no defence can settle.
#include <gtest/gtest.h>

#include <ostream>

#include "game/levels/Mission14.h"
#include "game/levels/Mission15.h"
#include "platform/engine/input.h"
#include "tests/levels/level_fixture.h"
#include "tests/support/case_names.h"

namespace {

using level_test::LevelGame;

// Takes the phone and throws it out of the window, two rooms on.
constexpr const char* kThrowPhone =
    "tap Btn_GetManPhone\nwait 1.5\n"
    "tap Btn_PanelMove(1)\nwait 0.7\ntap Btn_PanelMove(1)\nwait 0.7\n"
    "tapitem Phone\ntap Btn_WindowClick\n";

class Mission14Fall : public LevelGame {
  protected:
    void Tilt(float x) { engine.input().manual().state.acceleration = {x, 0, -1}; }

    // Throws the phone with the device tilted by x and steps to the first frame of the fall.
    void ThrowAndFall(float x) {
        OpenLevel(14);
        if (HasFatalFailure()) return;
        Tilt(x);
        ASSERT_EQ(Run(kThrowPhone, "throw"), runner::kScriptPassed) << errors;
        level = Level<Mission14>();
        ASSERT_NE(level, nullptr);
        ASSERT_TRUE(StepUntil([&] { return level->m_IsMove; }, 5)) << "the fall never started";
    }
    float ManX() const { return level->m_StandManTrans->anchoredPosition().x; }

    Mission14* level = nullptr;
};

struct TiltCase {
    float tilt;
    float x;  // where the man stands a second into the fall
};

void PrintTo(const TiltCase& c, std::ostream* os) {
    *os << "tilt " << c.tilt;
}

class Mission14Tilt : public Mission14Fall, public ::testing::WithParamInterface<TiltCase> {};

TEST_P(Mission14Tilt, SteersTheManWithinTheStreet) {
    ThrowAndFall(GetParam().tilt);
    if (HasFatalFailure()) return;
    StepSeconds(1);
    EXPECT_FLOAT_EQ(ManX(), GetParam().x);
    EXPECT_TRUE(level->m_IsMove);
    EXPECT_EQ(Endings(), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, Mission14Tilt,
                         ::testing::Values(TiltCase{0, 0}, TiltCase{1, 245}, TiltCase{-1, -245},
                                           TiltCase{9, 245}, TiltCase{-9, -245}),
                         test_support::PrintedName{});

// The fall lasts 8 s; the man may catch the phone up to its last frame. Either the catch in
// that frame loses with no win after it, or, untouched, that frame ends the fall and wins.
class Mission14LastFrame : public Mission14Fall, public ::testing::WithParamInterface<bool> {};

TEST_P(Mission14LastFrame, CatchLosesAndNoWinFollows) {
    const bool catchIt = GetParam();
    ThrowAndFall(1);
    if (HasFatalFailure()) return;
    // The fall's tween starts in the frame after the one that set it going, so its 8 s end
    // in the frame after these.
    for (int i = 1; i < runner::ScriptRunner::FramesFor(8); ++i)
        engine.Step(runner::kFrameSeconds);
    ASSERT_TRUE(level->m_IsMove) << "the fall ended early";
    if (catchIt) {
        const engine::Vector2 phone = level->m_FlyPhoneTrans->anchoredPosition();
        level->m_StandManTrans->set_anchoredPosition({phone.x - 50, phone.y});
    }
    engine.Step(runner::kFrameSeconds);
    EXPECT_FALSE(level->m_IsMove);
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 3));
    StepSeconds(4);
    EXPECT_EQ(Endings(), 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), catchIt ? 1 : 0);
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), catchIt ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, Mission14LastFrame, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Caught" : "Missed";
                         });

// Once the phone has fallen past him the win is on its way, and the man no longer follows
// the tilt.
TEST_F(Mission14Fall, ManStopsSteeringWhenTheFallEnds) {
    ThrowAndFall(1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(StepUntil([&] { return !level->m_IsMove; }, 9));
    EXPECT_EQ(Endings(), 0) << "the win waits a second";
    const float x = ManX();
    Tilt(-1);
    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(ManX(), x);
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 2));
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 1);
}

// Defending is a turn with no outcome, however often; the swap stays on offer until used.
TEST_F(LevelGame, Mission15DefendingSettlesNothing) {
    OpenLevel(15);
    if (HasFatalFailure()) return;
    auto* level = Level<Mission15>();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(Run("tap Btn_Defend\nwait 0.2\ntap Btn_Defend\nwait 0.2\ntap Btn_Defend\n"
                  "wait 0.7\ntap Btn_Defend\nwait 3\n",
                  "defend"),
              runner::kScriptPassed)
        << errors;
    EXPECT_EQ(Endings(), 0);
    EXPECT_FLOAT_EQ(level->m_VestManHpImage->fillAmount, 1);
    EXPECT_FLOAT_EQ(level->m_VestManImage->color().a, 1);
    EXPECT_TRUE(level->IsMenuButtonOffered());

    ASSERT_EQ(Run("tap Btn_OtherOpen\nwait 0.5\ntap Btn_Exchange\nwait 0.5\n"
                  "tap Btn_OtherOpen\nwait 0.5\nexpect inactive BtnExchange\n",
                  "swap"),
              runner::kScriptPassed)
        << errors;
    EXPECT_TRUE(level->m_Exchange);
    EXPECT_FALSE(level->IsMenuButtonOffered());
    EXPECT_EQ(Endings(), 0);
}

}  // namespace
