// Levels 33 to 36 beyond their play-throughs: what starts the gunfight's countdown and how
// long it shows 0, the hammer after the curtain, the railway's two ending delays, and the
// tightrope's tilt and shake thresholds with the walk that must stop when he leaves the rope.
#include <gtest/gtest.h>

#include <string>

#include "game/levels/Mission33.h"
#include "game/levels/Mission34.h"
#include "game/levels/Mission35.h"
#include "game/levels/Mission36.h"
#include "game/shell/UIRoot.h"
#include "platform/engine/input.h"
#include "tests/levels/level_fixture.h"
#include "tests/support/case_names.h"

namespace {

using level_test::LevelGame;

// Log text that means "ignore ending again". Tests check that it is absent, which shows that
// nothing tried to end the level a second time even where the window count would still be one.
constexpr const char* kLatchLine = "忽略再次结束";

// ---- Mission33 ----

using Mission33Test = LevelGame;

// The five seconds cover the four allowed for the countdown to reach 0 in the next test plus the
// second it stays there, so a countdown started by mistake would have ended the level.
TEST_F(Mission33Test, PressOnTheGunStartsNoCountdown) {
    OpenLevel(33);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("tap Btn_GunClick\nwait 5\n"), runner::kScriptPassed) << errors;
    auto* level = Level<Mission33>();
    EXPECT_FALSE(level->m_Started);
    // The press does have an effect of its own: the gun is flipped and then stops taking taps.
    EXPECT_TRUE(level->m_GunFlip);
    EXPECT_FALSE(level->m_Gun->raycastTarget());
    EXPECT_EQ(level->m_TimeText->text(), "");
    EXPECT_EQ(Endings(), 0);
}

TEST_F(Mission33Test, CountdownShowsZeroForAFullSecondBeforeTheRivalShoots) {
    OpenLevel(33);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("tapempty\n"), runner::kScriptPassed) << errors;
    auto* level = Level<Mission33>();
    ASSERT_TRUE(level->m_Started);
    // Waits for the moment the 0 appears, so the times below are measured from there and not from
    // the start of the countdown.
    ASSERT_TRUE(StepUntil([&] { return level->m_TimeText->text() == "0"; }, 4));
    // 0.9 s after the 0 appears the level still runs, and at 1.1 s it has ended, which places the
    // shot one second after the 0 to within a tenth.
    StepSeconds(0.9f);
    EXPECT_EQ(level->m_TimeText->text(), "0");
    EXPECT_FALSE(level->IsEnded());
    StepSeconds(0.2f);
    EXPECT_TRUE(level->IsEnded());
    EXPECT_FLOAT_EQ(level->m_EnemyShotSelf->color().a, 1);
}

// ---- Mission34 ----

using Mission34Test = LevelGame;

TEST_F(Mission34Test, HammerOnTheAssistantAfterTheCurtainChangesNothing) {
    OpenLevel(34);
    ASSERT_FALSE(HasFatalFailure());
    // The hammer is already selected when the curtain is tapped, so the assistant is hit with it
    // only 0.1 s later, before the loss window has had time to matter. The final 4.5 s let that
    // loss open, and a second ending too if the hit had caused one.
    ASSERT_EQ(Run("tapgiver M34Hummer\nwait 1.5\ntapitem M34Hummer\ntap Btn_CurtainClick\n"
                  "wait 0.1\ntap Btn_AssistantClick\nwait 4.5\n"),
              runner::kScriptPassed)
        << errors;
    auto* level = Level<Mission34>();
    EXPECT_FALSE(level->m_HitAssistant);
    EXPECT_FLOAT_EQ(level->m_AssistantStand->color().a, 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 0);
}

// ---- Mission35 ----

struct RailwayEnd {
    // Must finish with the deciding tap and no wait after it, because the test starts counting
    // when the script returns.
    const char* script;
    float endsAfter;  // seconds from the tap to the dance window
};

void PrintTo(const RailwayEnd& e, std::ostream* os) {
    *os << "ends after " << e.endsAfter << " s";
}

class Mission35End : public LevelGame, public ::testing::WithParamInterface<RailwayEnd> {};

TEST_P(Mission35End, LossOpensAfterItsDelay) {
    OpenLevel(35);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run(GetParam().script), runner::kScriptPassed) << errors;
    // Brackets the delay by a tenth of a second on both sides. For 1.5 s nothing may be open at
    // 1.4 s, and the window must be there at 1.6 s.
    StepSeconds(GetParam().endsAfter - 0.1f);
    EXPECT_EQ(Endings(), 0);
    StepSeconds(0.2f);
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, Mission35End,
                         ::testing::Values(RailwayEnd{"tap Btn_SwitchCLick\n", 1.0f},
                                           RailwayEnd{
                                               "tapgiver M35Hummer\nwait 1.5\ntapitem M35Hummer\n"
                                               "tap Btn_ManClick\n",
                                               1.5f}),
                         test_support::PrintedName{});

// ---- Mission36 ----

class Mission36Walk : public LevelGame {
  protected:
    // A failed ASSERT leaves only this helper and not the test that called it, so each test checks
    // HasFatalFailure before it uses level.
    void StartWalking() {
        OpenLevel(36);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Run("tapempty\n"), runner::kScriptPassed) << errors;
        level = Level<Mission36>();
        ASSERT_NE(level, nullptr);
        ASSERT_TRUE(level->m_Started);
    }
    void Tilt(float x, float y) {
        // The reading stays in place until the next Tilt, also while other scripts run. The 0.1 s
        // step gives the level time to poll it.
        engine.input().manual().state.acceleration = {x, y, -1};
        StepSeconds(0.1f);
    }
    // Swings the phone along y: +, -, +, ... `times` readings past the threshold.
    void Shake(int times, float axisX = 0) {
        // The sign alternates because readings in the same direction count as one shake. Shake(3)
        // gives +0.8, -0.8, +0.8. A non-zero axisX only selects the x axis; its size is not used.
        for (int i = 0; i < times; ++i) {
            const float v = i % 2 == 0 ? 0.8f : -0.8f;
            Tilt(axisX ? v : 0, axisX ? 0 : v);
        }
    }
    void TurnMan() { ASSERT_EQ(Run("tap Btn_ManClick\n"), runner::kScriptPassed) << errors; }

    Mission36* level = nullptr;
};

struct SideTilt {
    float x, y;
    bool crawlsOff;
};

void PrintTo(const SideTilt& t, std::ostream* os) {
    *os << "tilt " << t.x << " " << t.y;
}

class Mission36Tilt : public Mission36Walk, public ::testing::WithParamInterface<SideTilt> {};

TEST_P(Mission36Tilt, OnlyAHardSidewaysTiltThrowsHimOff) {
    StartWalking();
    if (HasFatalFailure()) return;
    Tilt(GetParam().x, GetParam().y);
    EXPECT_EQ(level->m_Finish, GetParam().crawlsOff);
    EXPECT_EQ(level->m_ManCrawlImage->color().a == 1, GetParam().crawlsOff);
    if (GetParam().crawlsOff) {
        // The crawl picture is mirrored for a tilt to negative x, so he leaves the rope on the
        // side the phone leans to.
        const float mirror = GetParam().x < 0 ? -1 : 1;
        EXPECT_FLOAT_EQ(level->m_ManCrawlImage->rectTransform()->localScale().x, mirror);
    }
}

// 0.75 itself is still harmless in both directions and 0.76 is enough.
INSTANTIATE_TEST_SUITE_P(Thresholds, Mission36Tilt,
                         ::testing::Values(SideTilt{0.75f, 0.1f, false},
                                           SideTilt{-0.75f, 0.1f, false},
                                           SideTilt{0.76f, 0.1f, true}, SideTilt{-0.9f, 0.2f, true},
                                           // Hard, but along y more than sideways: no crawl.
                                           SideTilt{0.9f, 0.95f, false}),
                         test_support::PrintedName{});

TEST_F(Mission36Walk, ShakesInOneDirectionCountOnce) {
    StartWalking();
    if (HasFatalFailure()) return;
    // Three readings in the same direction, all past the threshold, make one shake even though
    // their strength changes.
    Tilt(0, 0.8f);
    Tilt(0, 0.9f);
    Tilt(0, 0.6f);
    EXPECT_EQ(level->m_UpMoveTimes, 1);
    // Back below the threshold the other way: not a shake.
    Tilt(0, -0.5f);
    EXPECT_EQ(level->m_UpMoveTimes, 1);
    // -0.5 lies on the threshold and does not count; -0.51 is just past it and, being the other
    // direction, makes the second shake.
    Tilt(0, -0.51f);
    EXPECT_EQ(level->m_UpMoveTimes, 2);
}

TEST_F(Mission36Walk, OnlyShakesUpsideDownCountTowardsTheFall) {
    StartWalking();
    if (HasFatalFailure()) return;
    // Three is one short of the four upright shakes that end the level in UprightJumpStopsTheWalk.
    Shake(3);
    EXPECT_EQ(level->m_UpMoveTimes, 3);
    Tilt(0, 0);
    TurnMan();
    // Upside down the x axis counts when it dominates.
    Shake(2, 1);
    // Held level while he is turned, or the upright man would crawl off the rope.
    Tilt(0, 0);
    // Turned upright and back again to show that the two shakes already counted upside down are
    // kept. The next one makes three, not one.
    TurnMan();
    TurnMan();
    Tilt(0, 0.8f);
    EXPECT_EQ(level->m_DownMoveTimes, 3);
    EXPECT_EQ(level->m_UpMoveTimes, 3);
    // Six shakes have been counted by now, three each way up. The level still runs because the two
    // counters are not added together.
    EXPECT_FALSE(level->m_Finish);
    // The fourth shake upside down completes the fall, and this one wins.
    Tilt(0, -0.8f);
    EXPECT_TRUE(level->m_Finish);
    EXPECT_FLOAT_EQ(level->m_ManDieImage->color().a, 1);
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 3));
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 1);
}

TEST_F(Mission36Walk, UprightJumpStopsTheWalk) {
    StartWalking();
    if (HasFatalFailure()) return;
    Shake(4);
    ASSERT_TRUE(level->m_Finish);
    StepSeconds(1.2f);
    const engine::Vector2 at = level->m_ManMoveTrans->anchoredPosition();
    // x 550 is also where the undisturbed walk arrives in the next test.
    EXPECT_FLOAT_EQ(at.x, 550);
    EXPECT_FLOAT_EQ(at.y, 0);
    // Six seconds is what the next test allows for the whole walk. A walk still running after the
    // jump would arrive in this time and try to end the level again, which the log would show.
    StepSeconds(6);
    EXPECT_FALSE(log.Contains(kLatchLine));
    EXPECT_EQ(Endings(), 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
}

TEST_F(Mission36Walk, ArrivalBlocksInputAndEndsThePolling) {
    StartWalking();
    if (HasFatalFailure()) return;
    // No tilt or shake is given, so here the walk itself finishes the level.
    ASSERT_TRUE(StepUntil([&] { return level->m_Finish; }, 6));
    UIRoot* root = UIRoot::Instance();
    ASSERT_TRUE(root && root->m_InputMask);
    EXPECT_TRUE(root->m_InputMask->raycastTarget());
    EXPECT_FLOAT_EQ(level->m_ManMoveTrans->anchoredPosition().x, 550);
    // The level is over: shakes no longer count.
    TurnMan();
    Shake(4);
    EXPECT_EQ(level->m_DownMoveTimes, 0);
    StepSeconds(2);
    EXPECT_FALSE(log.Contains(kLatchLine));
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 0);
}

}  // namespace
