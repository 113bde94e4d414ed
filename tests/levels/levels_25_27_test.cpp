// Edge cases of levels 25 to 27: how far a swipe must go to slap, slaps that must not win, the
// dream tap's ending and a finger that keeps swiping after it, the wheels that run out, the drag
// that wins once, and the television's counters.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

#include "game/levels/LevelCommon.h"
#include "game/levels/Mission25.h"
#include "game/levels/Mission26.h"
#include "game/levels/Mission27.h"
#include "game/shell/UIRoot.h"
#include "game/shell/Window_Bag.h"
#include "platform/runner/script_world.h"
#include "tests/levels/level_fixture.h"
#include "tests/support/case_names.h"

namespace {

using namespace level_test;

using level_test::LevelGame;

// The screen point at the middle of an object, as script text.
std::string At(const engine::SceneObject& object) {
    const engine::Vector2 p = runner::SceneScriptWorld::ScreenCentre(object);
    std::ostringstream s;
    s << p.x << ' ' << p.y;
    return s.str();
}

// ---- Mission25 ----

struct Swipe {
    float perEvent;  // pixels the finger moves between two drag events
    bool slaps;
};

void PrintTo(const Swipe& s, std::ostream* os) {
    *os << s.perEvent << " px a drag event";
}

class Mission25Swipe : public LevelGame, public ::testing::WithParamInterface<Swipe> {};

TEST_P(Mission25Swipe, OnlyASwipeOfMoreThanTenPixelsAnEventSlaps) {
    const Swipe swipe = GetParam();
    OpenLevel(25);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("drag M25DragFace " + std::to_string(swipe.perEvent * 10) + " 0 10\nwait 0.3\n"),
              runner::kScriptPassed)
        << errors;
    auto* level = Level<Mission25>();
    EXPECT_EQ(level->m_Count, swipe.slaps ? 1 : 0);
    EXPECT_EQ(level->m_FacePos, swipe.slaps ? (swipe.perEvent > 0 ? 1 : -1) : 0);
    EXPECT_EQ(Alpha(level->m_ManSleep) == 0, swipe.slaps);
    EXPECT_EQ(Endings(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Mission25Swipe,
                         ::testing::Values(Swipe{10, false}, Swipe{-10, false}, Swipe{11, true},
                                           Swipe{-11, true}),
                         test_support::PrintedName{});

using Mission25Test = LevelGame;

TEST_F(Mission25Test, TwoSlapsTheSameWayDoNotWin) {
    OpenLevel(25);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("drag M25DragFace 200 0 10\nwait 0.3\ndrag M25DragFace 200 0 10\nwait 2\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_EQ(Level<Mission25>()->m_Count, 1);
    EXPECT_FALSE(IsInputBlocked());
    EXPECT_EQ(Endings(), 0);
}

TEST_F(Mission25Test, DreamTapLosesWithInputBlocked) {
    OpenLevel(25);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("tap Btn_DreamClick(2)\n"), runner::kScriptPassed) << errors;
    auto* level = Level<Mission25>();
    EXPECT_TRUE(IsInputBlocked());
    EXPECT_FLOAT_EQ(Alpha(level->m_Flower), 1);
    for (auto& dream : level->m_DreamGos)
        EXPECT_FALSE(dream->activeSelf());
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 3));
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
}

// The first slap puts the dreams away: none is left to tap.
TEST_F(Mission25Test, FirstSlapEndsTheDreams) {
    OpenLevel(25);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("drag M25DragFace -200 0 10\nwait 0.3\n"), runner::kScriptPassed) << errors;
    for (auto& dream : Level<Mission25>()->m_DreamGos)
        EXPECT_FALSE(dream->activeSelf());
    EXPECT_EQ(Endings(), 0);
}

// A finger already on the face keeps its drag under the input mask: its slaps after a second
// finger has tapped a dream must not turn the loss into a win.
TEST_F(Mission25Test, SwipeGoingOnAfterADreamTapDoesNotSlap) {
    OpenLevel(25);
    ASSERT_FALSE(HasFatalFailure());
    auto* level = Level<Mission25>();
    const engine::Vector2 face =
        runner::SceneScriptWorld::ScreenCentre(*level->m_ManSleep->gameObject());
    std::ostringstream script;
    script << "press " << face.x << ' ' << face.y << "\nmove " << face.x + 5 << ' ' << face.y
           << "\ntouch " << At(*level->m_DreamGos[0]) << "\nmove " << face.x + 35 << ' ' << face.y
           << "\nmove " << face.x - 5 << ' ' << face.y << "\nrelease\nwait 4\n";
    ASSERT_EQ(Run(script.str()), runner::kScriptPassed) << errors;
    EXPECT_EQ(level->m_Count, 0);
    EXPECT_FLOAT_EQ(Alpha(level->m_ManRightHit), 0);
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 0);
}

// ---- Mission26 ----

using Mission26Test = LevelGame;

TEST_F(Mission26Test, DragBeforeTheThirdWheelCountsNothing) {
    OpenLevel(26);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("tap Btn_AddWhell(0)\ntap Btn_AddWhell(1)\ndrag M26Down 0 -300 10\nwait 2\n"),
              runner::kScriptPassed)
        << errors;
    auto* level = Level<Mission26>();
    auto* down = level->gameObject()->GetComponentInChildren<M26Down>();
    ASSERT_NE(down, nullptr);
    EXPECT_FLOAT_EQ(down->m_value, 0);
    EXPECT_EQ(Endings(), 0);

    ASSERT_EQ(Run("tap Btn_AddWhell(2)\ndrag M26Down 0 -300 10\n"), runner::kScriptPassed)
        << errors;
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 3));
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 1);
}

// A used wheel no longer takes taps, and once the man carries three the wall's last wheel
// stays put: the counter never runs past the wheels he can carry.
TEST_F(Mission26Test, WheelsRollOnceAndStopAtThree) {
    OpenLevel(26);
    ASSERT_FALSE(HasFatalFailure());
    auto* level = Level<Mission26>();
    ASSERT_EQ(level->m_Whells.size(), 4u);
    const std::string first = At(*level->m_Whells[0]->gameObject());
    ASSERT_EQ(Run("tapat " + first + "\ntapat " + first + "\n"), runner::kScriptPassed) << errors;
    EXPECT_EQ(level->m_WhellIndex, 1);
    EXPECT_FALSE(level->m_Whells[0]->raycastTarget());

    ASSERT_EQ(Run("tap Btn_AddWhell(1)\ntap Btn_AddWhell(2)\ntap Btn_AddWhell(3)\nwait 0.5\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_EQ(level->m_WhellIndex, 3);
    EXPECT_FLOAT_EQ(Alpha(level->m_Whells[3]), 1);
    for (auto& wheel : level->m_DownWhells)
        EXPECT_TRUE(wheel->activeSelf());
    EXPECT_EQ(Endings(), 0);
}

// The drag goes on after the win: the win is asked for once, not on every drag event.
TEST_F(Mission26Test, LongDragWinsOnce) {
    OpenLevel(26);
    ASSERT_FALSE(HasFatalFailure());
    log.Clear();
    ASSERT_EQ(Run("tap Btn_AddWhell(0)\ntap Btn_AddWhell(1)\ntap Btn_AddWhell(2)\n"
                  "drag M26Down 0 -400 40\nwait 4\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 1);
    EXPECT_FALSE(log.Contains(kSecondEnding));
}

// ---- Mission27 ----

using Mission27Test = LevelGame;

TEST_F(Mission27Test, OnlyTheThirdTapOnTheManGivesTheSwitch) {
    OpenLevel(27);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("tap Btn_ManClick\ntap Btn_ManClick\nwait 1.2\n"), runner::kScriptPassed)
        << errors;
    EXPECT_EQ(BagCount("M27Switch"), 0);
    ASSERT_EQ(Run("tap Btn_ManClick\ntap Btn_ManClick\ntap Btn_ManClick\nwait 1.2\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_EQ(BagCount("M27Switch"), 1);
    EXPECT_EQ(Level<Mission27>()->m_ManClickTime, 5);
    EXPECT_EQ(Endings(), 0);
}

TEST_F(Mission27Test, SwitchOnTheScreenIsAPlainChannelChange) {
    OpenLevel(27);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("tap Btn_ManClick\ntap Btn_ManClick\ntap Btn_ManClick\nwait 1.2\n"
                  "tapitem M27Switch\ntap Btn_ScreenClick\nwait 0.2\n"),
              runner::kScriptPassed)
        << errors;
    auto* level = Level<Mission27>();
    EXPECT_EQ(level->m_SwitchScreen, 1);
    EXPECT_FLOAT_EQ(Alpha(level->m_TVScreen2), 1);
    // The set takes no taps while he switches back.
    EXPECT_FALSE(level->m_TVNormal->raycastTarget());
    EXPECT_EQ(BagCount("M27Switch"), 1);
    StepSeconds(1);
    EXPECT_TRUE(level->m_TVNormal->raycastTarget());
    EXPECT_FLOAT_EQ(Alpha(level->m_TVScreen2), 0);
    EXPECT_FLOAT_EQ(Alpha(level->m_TVScreen1), 1);
    EXPECT_EQ(Endings(), 0);
}

TEST_F(Mission27Test, ToolboxSplitsIntoTheSawAndTheBomb) {
    OpenLevel(27);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("tapgiver M27Toolbox\nwait 1.2\ntapitem M27Toolbox\ntap Btn_BigIconClick\n"
                  "wait 1.2\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_EQ(BagCount("M27Toolbox"), 0);
    EXPECT_EQ(BagCount("M27Saw"), 1);
    EXPECT_EQ(BagCount("M27Boom"), 1);
}

}  // namespace
