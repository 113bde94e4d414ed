// Edge cases of levels 30 to 32: where three fingers count on the marks and that they end the
// level once and never after a prank, the first door's closed state until the block opens,
// and the plate's spot and the three ways the duel is lost.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/levels/LevelCommon.h"
#include "game/levels/Mission30.h"
#include "game/levels/Mission31.h"
#include "game/levels/Mission32.h"
#include "game/shell/UIRoot.h"
#include "tests/levels/level_fixture.h"
#include "tests/support/case_names.h"

namespace {

using namespace level_test;

using level_test::LevelGame;

// ---- Mission30 ----

constexpr const char* kThreeMarks = "touchat Mission30.m_Parent -160 -140 -28 -140 105 -140\n";

struct Fingers {
    const char* what;
    // Pasted into a single touchat command, so the pairs make up one multi-finger touch and their
    // number is the number of fingers.
    const char* points;  // x y pairs in the touch area's coordinates
};

// GoogleTest finds this overload by argument type and prints the case by its label instead of
// dumping the struct's bytes.
void PrintTo(const Fingers& f, std::ostream* os) {
    *os << f.what;
}

class Mission30Fingers : public LevelGame, public ::testing::WithParamInterface<Fingers> {};

// Every case here is one detail away from a valid touch, so a failure points to the rule that was
// broken.
TEST_P(Mission30Fingers, DoNotSetOffTheExplosion) {
    OpenLevel(30);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run(std::string("touchat Mission30.m_Parent ") + GetParam().points + "\nwait 2\n"),
              runner::kScriptPassed)
        << errors;
    // The window count alone would not be enough. The winning test below allows an ending up to
    // three seconds to open, longer than the two seconds waited here, so the input block and the
    // final picture are checked as well.
    EXPECT_EQ(Endings(), 0);
    EXPECT_FALSE(IsInputBlocked());
    EXPECT_FLOAT_EQ(Alpha(Level<Mission30>()->m_Finals[3]), 0);
}

// Each mark is an open interval of x, the band one of y (-190 .. -90, edges included).
INSTANTIATE_TEST_SUITE_P(
    Marks, Mission30Fingers,
    ::testing::Values(Fingers{"third finger below the band", "-160 -140 -28 -140 105 -191"},
                      Fingers{"second finger above the band", "-160 -140 -28 -89 105 -140"},
                      Fingers{"four fingers", "-160 -140 -28 -140 105 -140 100 -150"},
                      Fingers{"two fingers", "-160 -140 -28 -140"},
                      Fingers{"two on one mark", "-160 -140 -150 -140 105 -140"},
                      Fingers{"on the first mark's edge", "-112 -140 -28 -140 105 -140"},
                      Fingers{"on the second mark's edge", "-160 -140 20 -140 105 -140"},
                      Fingers{"on the third mark's edge", "-160 -140 -28 -140 58 -140"}),
    test_support::PrintedName{});

using Mission30Test = LevelGame;

// The x values lie one unit inside the excluded edges that the cases above reject: -111 against
// -112, 19 against 20 and 59 against 58. The y values -90 and -190 are the band's own edges, which
// do count. The first touch must already win; the two kThreeMarks touches that follow must add
// nothing.
TEST_F(Mission30Test, ThreeFingersOnTheBandsEdgesWinOnce) {
    OpenLevel(30);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("touchat Mission30.m_Parent -111 -90 19 -190 59 -100\n"
                  "wait 0.1\n" +
                  std::string(kThreeMarks) + "wait 0.1\n" + kThreeMarks),
              runner::kScriptPassed)
        << errors;
    EXPECT_TRUE(IsInputBlocked());
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 3));
    // Steps on for longer than the three seconds allowed to the first ending, so a second win
    // started by the repeated touches would show up in the count.
    StepSeconds(4);
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 0);
}

// While a prank plays the level has not ended yet; the marks must not turn it into a win.
TEST_F(Mission30Test, MarksDuringAPrankDoNotWin) {
    OpenLevel(30);
    ASSERT_FALSE(HasFatalFailure());
    // The sign tap starts the prank, and 0.3 s into it come the three marks, then another sign.
    // Both arrive before the prank's own ending has opened, which is the moment under test.
    ASSERT_EQ(Run("tap Btn_SignClick(2)\nwait 0.3\n" + std::string(kThreeMarks) +
                  "tap Btn_SignClick(0)\n"),
              runner::kScriptPassed)
        << errors;
    auto* level = Level<Mission30>();
    EXPECT_FLOAT_EQ(Alpha(level->m_Finals[3]), 0);
    // The second sign tap met the input mask: its rocket stays on the ground.
    EXPECT_FLOAT_EQ(Alpha(level->m_Finals[0]), 0);
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 3));
    StepSeconds(4);
    // Exactly one loss, the prank's own, and no win on top of it.
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 0);
}

// ---- Mission31 ----

constexpr const char* kTwoVisits =
    "tap Btn_DoorClick(0)\nwait 1.2\ntap Btn_DoorClick(0)\nwait 1.2\n";

using Mission31Test = LevelGame;

TEST_F(Mission31Test, FirstDoorIsClosedUntilTheBlockOpens) {
    OpenLevel(31);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("tap Btn_DoorClick(0)\nwait 1.2\n"), runner::kScriptPassed) << errors;
    auto* level = Level<Mission31>();
    // Each visit to the closed door moves m_Step on by one and shows the text with that index:
    // text 1 after the first tap, text 2 after the second. Text 0 is gone from the first visit on.
    EXPECT_EQ(level->m_Step, 1);
    EXPECT_FLOAT_EQ(Alpha(level->m_DoorTexts[0]), 0);
    EXPECT_FLOAT_EQ(Alpha(level->m_DoorTexts[1]), 1);
    // The visit must not lead through the door: input stays free and m_Trans keeps its scale of 1.
    EXPECT_FALSE(IsInputBlocked());
    EXPECT_FLOAT_EQ(level->m_Trans->localScale().x, 1);

    ASSERT_EQ(Run("tap Btn_DoorClick(0)\nwait 1.2\n"), runner::kScriptPassed) << errors;
    EXPECT_EQ(level->m_Step, 2);
    EXPECT_FLOAT_EQ(Alpha(level->m_DoorTexts[2]), 1);
    // The second visit hands the taps over from the door to the block. With its raycast target
    // off, the door no longer catches a tap.
    EXPECT_FALSE(level->m_DoorOpens[0]->raycastTarget());
    EXPECT_TRUE(level->m_BlockImage->raycastTarget());

    // The doorway above the block: nothing answers there now.
    ASSERT_EQ(Run("tapat Mission31.m_Trans -160 60\nwait 2\n"), runner::kScriptPassed) << errors;
    EXPECT_EQ(Endings(), 0);
    EXPECT_FLOAT_EQ(Alpha(level->m_Man), 0);
}

TEST_F(Mission31Test, BlockTakesOnlyTheArrow) {
    OpenLevel(31);
    ASSERT_FALSE(HasFatalFailure());
    // kTwoVisits comes first because the block takes taps only after the second visit. The stick
    // is then collected, selected and used on the block, with waits between the steps that change
    // the scene.
    ASSERT_EQ(Run(std::string(kTwoVisits) +
                  "tapgiver M31Stick\nwait 1.2\ntapitem M31Stick\ntap Btn_BlockClick\nwait 1\n"),
              runner::kScriptPassed)
        << errors;
    auto* level = Level<Mission31>();
    // The wrong item leaves all as it was: the block still visible, its open picture hidden, the
    // door still without taps and the level running.
    EXPECT_GT(Alpha(level->m_BlockImage), 0);
    EXPECT_FLOAT_EQ(Alpha(level->m_BlockOpen), 0);
    EXPECT_FALSE(level->m_DoorOpens[0]->raycastTarget());
    EXPECT_EQ(Endings(), 0);
}

// ---- Mission32 ----

struct Release {
    float x;
    float y;
    // Whether a release at this point leaves the plate on the spot.
    bool onSpot;
};

void PrintTo(const Release& r, std::ostream* os) {
    *os << "released at " << r.x << ", " << r.y;
}

class Mission32Release : public LevelGame, public ::testing::WithParamInterface<Release> {};

TEST_P(Mission32Release, PlateStaysOnlyInsideTheSpot) {
    const Release release = GetParam();
    OpenLevel(32);
    ASSERT_FALSE(HasFatalFailure());
    auto* level = Level<Mission32>();
    auto* plate = level->gameObject()->GetComponentInChildren<M32DragWhite>();
    ASSERT_NE(plate, nullptr);
    // Read before the drag, as this is the place a rejected plate has to return to.
    const engine::Vector2 start = plate->m_RegionPos;
    ASSERT_EQ(Run("dragto M32DragWhite M32DragWhite.m_Parent " + std::to_string(release.x) + " " +
                  std::to_string(release.y) + "\nwait 0.2\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_EQ(level->m_MovePos, release.onSpot);
    const engine::Vector2 at = plate->m_Trans->anchoredPosition();
    // An accepted plate snaps to one fixed point wherever in the spot it was let go. Released at
    // (-204, -236) it ends at (-165, -272); released at (-205, -272) it goes back to its start.
    const engine::Vector2 expected = release.onSpot ? engine::Vector2{-165, -272} : start;
    EXPECT_FLOAT_EQ(at.x, expected.x);
    EXPECT_FLOAT_EQ(at.y, expected.y);
}

// The two accepted releases sit one unit inside opposite corners of the spot. Each rejected one
// lies just past a single side, x -205 or -120, y -306 or -235, with the other coordinate well
// inside, so each side is tested by itself.
INSTANTIATE_TEST_SUITE_P(Spot, Mission32Release,
                         ::testing::Values(Release{-204, -236, true}, Release{-121, -305, true},
                                           Release{-205, -272, false}, Release{-120, -272, false},
                                           Release{-165, -306, false}, Release{-165, -235, false}),
                         test_support::PrintedName{});

struct Loss {
    const char* before;  // taps before the enemy plays
    // A pointer to member, so the one test body can compare each pose of the level with the
    // picture this case expects.
    engine::Ref<engine::Image> Mission32::*picture;
};

void PrintTo(const Loss& l, std::ostream* os) {
    *os << (*l.before ? l.before : "nothing first");
}

class Mission32Loss : public LevelGame, public ::testing::WithParamInterface<Loss> {};

TEST_P(Mission32Loss, ShowsHowTheManWasCaught) {
    OpenLevel(32);
    ASSERT_FALSE(HasFatalFailure());
    // The enemy's tap is appended directly, so a tap given in the case must bring its own newline.
    ASSERT_EQ(Run(std::string(GetParam().before) + "tap Btn_EnemyClick\nwait 0.5\n"),
              runner::kScriptPassed)
        << errors;
    auto* level = Level<Mission32>();
    // Goes through all four poses so that exactly the expected one is visible. No case expects
    // m_ManDie; it is listed to make sure it stays hidden in all three losses.
    for (auto pose :
         {&Mission32::m_ManLeg, &Mission32::m_ManHit, &Mission32::m_ManPot, &Mission32::m_ManDie})
        EXPECT_FLOAT_EQ(Alpha(level->*pose), pose == GetParam().picture ? 1 : 0);
    EXPECT_FLOAT_EQ(Alpha(level->m_ManStand), 0);
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 3));
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
}

// What the player did before the enemy's move decides the picture: no tap gives m_ManHit, a tap on
// the white piece m_ManLeg, a tap on the man m_ManPot.
INSTANTIATE_TEST_SUITE_P(Ways, Mission32Loss,
                         ::testing::Values(Loss{"", &Mission32::m_ManHit},
                                           Loss{"tap Btn_WhiteClick\n", &Mission32::m_ManLeg},
                                           Loss{"tap Btn_ManClick\n", &Mission32::m_ManPot}),
                         test_support::PrintedName{});

}  // namespace
