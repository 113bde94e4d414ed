// Edge cases of levels 37 to 40: the spring handed out once, the skydive's automatic canopy,
// cut length and drop speed, the top's hold area and hold time, the two-finger pull, the
// table's tilt limits, and the polls that must stay quiet once a level has ended.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/levels/LevelCommon.h"
#include "game/levels/Mission37.h"
#include "game/levels/Mission38.h"
#include "game/levels/Mission39.h"
#include "game/levels/Mission40.h"
#include "game/shell/UIRoot.h"
#include "game/shell/Window_Bag.h"
#include "platform/engine/prefs.h"
#include "tests/levels/level_fixture.h"
#include "tests/support/case_names.h"

namespace {

using namespace level_test;

using level_test::LevelGame;

// An angle about z in (-180, 180].
float Degrees(float z) {
    z = std::fmod(z, 360.0f);
    if (z > 180) z -= 360;
    if (z <= -180) z += 360;
    return z;
}

// ---- Mission37 ----

using Mission37Test = LevelGame;

TEST_F(Mission37Test, SpringButtonGivesTheSpringOnce) {
    OpenLevel(37);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("tap Btn_OtherOpen\nwait 0.5\ntap Btn_Spring\nwait 1.2\n"
                  "tap Btn_OtherOpen\nwait 0.5\nexpect inactive BtnSpring\n"),
              runner::kScriptPassed)
        << errors;
    auto* level = Level<Mission37>();
    EXPECT_TRUE(level->m_GetSpring);
    EXPECT_FALSE(level->IsMenuButtonOffered());
    level->OnMenuButton();
    StepSeconds(1.2f);
    EXPECT_EQ(BagCount("M37Spring"), 1);
}

struct Choice {
    const char* name;
    const char* script;
    bool win;
};

void PrintTo(const Choice& c, std::ostream* os) {
    *os << c.name;
}

class Mission37Choice : public LevelGame, public ::testing::WithParamInterface<Choice> {};

TEST_P(Mission37Choice, ArrowsStayHiddenAfterAnyChoice) {
    const Choice choice = GetParam();
    OpenLevel(37);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run(choice.script), runner::kScriptPassed) << errors;
    auto* level = Level<Mission37>();
    EXPECT_TRUE(IsInputBlocked());
    for (const auto& arrow : {level->m_LeftArrow, level->m_RightArrow}) {
        EXPECT_FLOAT_EQ(Alpha(arrow), 0);
        EXPECT_FALSE(arrow->raycastTarget());
    }
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 6));
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), choice.win ? 1 : 0);
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), choice.win ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, Mission37Choice,
    ::testing::Values(Choice{"left", "tap Btn_LeftArrowClick\nwait 0.1\n", false},
                      Choice{"right", "tap Btn_RightArrowClick\nwait 0.1\n", false},
                      Choice{"spring",
                             "tap Btn_OtherOpen\nwait 0.5\ntap Btn_Spring\nwait 1.2\n"
                             "tapitem M37Spring\ntap Btn_SetSpring\nwait 0.1\n",
                             true}),
    [](const ::testing::TestParamInfo<Choice>& p) { return std::string(p.param.name); });

// Without the spring selected, a tap on the man changes nothing.
TEST_F(Mission37Test, ManTapWithoutTheSpringDoesNothing) {
    OpenLevel(37);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("tap Btn_SetSpring\nwait 3\n"), runner::kScriptPassed) << errors;
    auto* level = Level<Mission37>();
    EXPECT_FALSE(IsInputBlocked());
    EXPECT_FLOAT_EQ(Alpha(level->m_Spring), 0);
    EXPECT_FLOAT_EQ(Alpha(level->m_LeftArrow), 1);
    EXPECT_EQ(Endings(), 0);
}

// ---- Mission38 ----

constexpr const char* kJump = "pressempty\nrelease\n";
// Canopy, cut away, reserve, each tap a little after the jump.
constexpr const char* kToReserve =
    "pressempty\nrelease\nwait 0.5\ntap Btn_ManClick\nwait 1\ntap Btn_ManClick\nwait 0.5\n"
    "tap Btn_ManClick\nwait 0.2\n";

class Mission38Test : public LevelGame {
  protected:
    Mission38* Open() {
        OpenLevel(38);
        return HasFatalFailure() ? nullptr : Level<Mission38>();
    }
    float Y(Mission38* level) const { return level->m_MoveTrans->anchoredPosition().y; }
};

TEST_F(Mission38Test, TapOnTheDiverBeforeTheJumpDoesNothing) {
    Mission38* level = Open();
    ASSERT_TRUE(level);
    ASSERT_EQ(Run("tap Btn_ManClick\nwait 2\n"), runner::kScriptPassed) << errors;
    EXPECT_FALSE(level->m_Started);
    EXPECT_EQ(level->m_Step, 0);
    EXPECT_FLOAT_EQ(Y(level), 0);
    EXPECT_FLOAT_EQ(Alpha(level->m_Parachute1), 0);
}

// The diver is wholly in view before the jump and all the way down, and the first canopy
// opens in view when he pulls it at once; he lands on ground that shows above the bag.
TEST_F(Mission38Test, DiverAndHisFirstCanopyStayInView) {
    Mission38* level = Open();
    ASSERT_TRUE(level);
    EXPECT_TRUE(OnScreen(level->m_ManNormal->rectTransform()));
    ASSERT_EQ(Run(std::string(kJump) + "tap Btn_ManClick\nwait 1.1\n"), runner::kScriptPassed)
        << errors;
    EXPECT_EQ(level->m_Step, 1);
    EXPECT_TRUE(OnScreen(level->m_Parachute1->rectTransform())) << "the canopy opened out of view";
    EXPECT_TRUE(OnScreen(level->m_ManParachute->rectTransform()));
    bool inView = true;
    ASSERT_TRUE(StepUntil(
        [&] {
            inView = inView && OnScreen(level->m_ManParachute->rectTransform());
            return Y(level) <= -2200;
        },
        25));
    EXPECT_TRUE(inView) << "the diver left the screen on his way down";
    auto bottomOf = [](const engine::RectTransform* rect) {
        engine::Vector3 corners[4];
        rect->GetWorldCorners(corners);
        return std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    };
    auto topOf = [](const engine::RectTransform* rect) {
        engine::Vector3 corners[4];
        rect->GetWorldCorners(corners);
        return std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    };
    auto* bag = WindowManager::Instance()->GetWindow<Window_Bag>(WindowName::Window_Bag);
    ASSERT_TRUE(bag && bag->m_VerticalTrans);
    const float bagTop = topOf(bag->m_VerticalTrans.get());
    engine::SceneObject* ground = level->m_MoveTrans->parent()->Find("Ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_GT(topOf(ground->rectTransform()), bagTop) << "the ground lies behind the bag";
    EXPECT_GT(bottomOf(level->m_ManParachute->rectTransform()), bagTop)
        << "he lands behind the bag";
}

// Doing nothing after the jump: the canopy opens by itself below y -900, and the soft
// landing loses with input blocked from the landing on.
TEST_F(Mission38Test, CanopyOpensByItselfAndTheLandingLoses) {
    Mission38* level = Open();
    ASSERT_TRUE(level);
    ASSERT_EQ(Run(kJump), runner::kScriptPassed) << errors;
    EXPECT_TRUE(level->m_Started);
    ASSERT_TRUE(StepUntil([&] { return Y(level) < -900; }, 4));
    EXPECT_EQ(level->m_Step, 0);
    StepSeconds(0.02f);
    EXPECT_EQ(level->m_Step, 1);
    EXPECT_FLOAT_EQ(Alpha(level->m_Parachute1), 1);
    EXPECT_FLOAT_EQ(Alpha(level->m_ManNormal), 0);
    EXPECT_FALSE(IsInputBlocked());
    // Under the canopy the rest of the way takes about 13 s.
    StepSeconds(12.5f);
    EXPECT_FALSE(level->IsEnded());
    ASSERT_TRUE(StepUntil([&] { return level->IsEnded(); }, 1));
    EXPECT_TRUE(IsInputBlocked());
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 1));
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
}

// The cut needs 100 pixels of sideways rubbing in total, and works only on the open reserve.
TEST_F(Mission38Test, CutNeedsAHundredPixelsOnTheOpenReserve) {
    Mission38* level = Open();
    ASSERT_TRUE(level);
    EXPECT_FALSE(level->m_Parachute2->raycastTarget());
    ASSERT_EQ(Run(kToReserve), runner::kScriptPassed) << errors;
    ASSERT_EQ(level->m_Step, 3);
    EXPECT_TRUE(level->m_Parachute2->raycastTarget());
    auto* cut = level->m_Parachute2->GetComponent<M38Cut>();
    ASSERT_TRUE(cut);
    ASSERT_EQ(Run("drag M38Cut 50 0\ndrag M38Cut -49 0\nwait 0.5\n"), runner::kScriptPassed)
        << errors;
    EXPECT_LE(cut->m_value, 99.01f);
    EXPECT_GT(cut->m_value, 0);
    EXPECT_FALSE(IsInputBlocked());
    EXPECT_FLOAT_EQ(Alpha(level->m_Knife), 0);
    ASSERT_EQ(Run("drag M38Cut 60 0\n"), runner::kScriptPassed) << errors;
    EXPECT_TRUE(IsInputBlocked());
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 10));
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 1);
}

// The drop after the cut takes the height left at 300 units a second: from y -1000, 4 s.
TEST_F(Mission38Test, CutDropTakesTheHeightLeftAtFreeFallSpeed) {
    Mission38* level = Open();
    ASSERT_TRUE(level);
    ASSERT_EQ(Run(kToReserve), runner::kScriptPassed) << errors;
    ASSERT_TRUE(StepUntil([&] { return Y(level) <= -990; }, 10));
    auto* cut = level->m_Parachute2->GetComponent<M38Cut>();
    ASSERT_TRUE(cut);
    engine::PointerEventData rub;
    rub.delta = {120, 0};
    cut->OnDrag(rub);
    StepSeconds(0.1f);
    const float from = Y(level);
    EXPECT_NEAR(from, -1000, 12);
    const float seconds = (from + 2200) / 300;
    StepSeconds(seconds - 0.1f);
    EXPECT_FALSE(level->IsEnded());
    ASSERT_TRUE(StepUntil([&] { return level->IsEnded(); }, 0.2f));
    EXPECT_TRUE(IsInputBlocked());
}

// Finishing the cut happens once: further rubbing shows no second knife.
TEST_F(Mission38Test, CutFinishesOnce) {
    Mission38* level = Open();
    ASSERT_TRUE(level);
    ASSERT_EQ(Run(kToReserve), runner::kScriptPassed) << errors;
    auto* cut = level->m_Parachute2->GetComponent<M38Cut>();
    ASSERT_TRUE(cut);
    engine::PointerEventData rub;
    rub.delta = {150, 0};
    cut->OnDrag(rub);
    EXPECT_FLOAT_EQ(Alpha(level->m_Knife), 1);
    StepSeconds(0.2f);
    EXPECT_FLOAT_EQ(Alpha(level->m_Knife), 0);
    cut->OnDrag(rub);
    EXPECT_FLOAT_EQ(Alpha(level->m_Knife), 0);
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 10));
    StepSeconds(4);
    EXPECT_EQ(Endings(), 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 1);
}

// ---- Mission39 ----

using Mission39Test = LevelGame;

// Letting go before a second cancels the win, and the press counts as a tap on the top; a
// later full hold still wins.
TEST_F(Mission39Test, ShortHoldIsATapAndAFullHoldStillWins) {
    OpenLevel(39);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("hold PlayFrameBySprites 0.9\nwait 2\n"), runner::kScriptPassed) << errors;
    auto* level = Level<Mission39>();
    EXPECT_EQ(level->m_ClickTimes, 1);
    EXPECT_FALSE(IsInputBlocked());
    EXPECT_EQ(Endings(), 0);
    ASSERT_EQ(Run("hold PlayFrameBySprites 1.2\n"), runner::kScriptPassed) << errors;
    EXPECT_TRUE(IsInputBlocked());
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 4));
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 1);
    EXPECT_EQ(level->m_ClickTimes, 1);
}

struct HoldPoint {
    float x;
    float y;
    bool starts;
};

void PrintTo(const HoldPoint& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}

class Mission39Area : public LevelGame, public ::testing::WithParamInterface<HoldPoint> {};

// Only presses strictly inside the top's area start the hold timer.
TEST_P(Mission39Area, HoldAreaExcludesItsBounds) {
    const HoldPoint p = GetParam();
    OpenLevel(39);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("pressat Mission39.m_BgTrans " + std::to_string(p.x) + " " + std::to_string(p.y) +
                  "\nwait 1.2\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_EQ(IsInputBlocked(), p.starts);
}

INSTANTIATE_TEST_SUITE_P(Bounds, Mission39Area,
                         ::testing::Values(HoldPoint{0, 34, false}, HoldPoint{0, 200, false},
                                           HoldPoint{70, 100, false}, HoldPoint{-70, 100, false},
                                           HoldPoint{0, 35, true}, HoldPoint{69, 199, true}),
                         test_support::PrintedName{});

// Once the room's spin has settled a loss, holding the top wins nothing.
TEST_F(Mission39Test, HoldAfterTheLossIsIgnored) {
    OpenLevel(39);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("tap Btn_BgClick\nwait 0.6\npressat Mission39.m_BgTrans 0 117\nwait 1.5\n"
                  "release\n"),
              runner::kScriptPassed)
        << errors;
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 3));
    StepSeconds(4);
    EXPECT_EQ(Endings(), 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 0);
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
    // Nor does the top topple.
    EXPECT_NEAR(Degrees(Level<Mission39>()->m_TopTrans->localEulerAngles().z), 0, 0.01f);
}

// ---- Mission40 ----

struct Fingers {
    const char* name;
    const char* points;  // local points of the touch area
    bool pulls;
};

void PrintTo(const Fingers& f, std::ostream* os) {
    *os << f.name;
}

class Mission40Touch : public LevelGame, public ::testing::WithParamInterface<Fingers> {};

TEST_P(Mission40Touch, OnlyTwoFingersOnEitherSidePullTheStack) {
    const Fingers f = GetParam();
    OpenLevel(40);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run(std::string("touchat Mission40.m_PartentTrans ") + f.points + "\nwait 0.5\n"),
              runner::kScriptPassed)
        << errors;
    auto* level = Level<Mission40>();
    EXPECT_EQ(IsInputBlocked(), f.pulls);
    EXPECT_FLOAT_EQ(Alpha(level->m_StumpTrans->GetComponent<engine::Image>()), f.pulls ? 0 : 1);
    EXPECT_FLOAT_EQ(Alpha(level->m_ManHitted), f.pulls ? 1 : 0);
    StepSeconds(2);
    EXPECT_EQ(Endings(), f.pulls ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Touches, Mission40Touch,
                         ::testing::Values(Fingers{"apart", "-150 0 150 0", true},
                                           Fingers{"both_left", "-200 0 -50 0", false},
                                           Fingers{"both_right", "50 0 200 0", false},
                                           Fingers{"three", "-150 0 150 0 200 100", false},
                                           Fingers{"one", "-150 0", false}),
                         [](const ::testing::TestParamInfo<Fingers>& p) {
                             return std::string(p.param.name);
                         });

struct Tilt {
    const char* handler;
    int index;    // after the first tap, and after any further tap the same way
    float angle;  // the table's resting angle then
};

void PrintTo(const Tilt& t, std::ostream* os) {
    *os << t.handler;
}

class Mission40Tilt : public LevelGame, public ::testing::WithParamInterface<Tilt> {};

// The table tilts one step per tap up to its limit, then stays; tilting never ends the level.
TEST_P(Mission40Tilt, ThirdTapTheSameWayDoesNothing) {
    const Tilt t = GetParam();
    OpenLevel(40);
    ASSERT_FALSE(HasFatalFailure());
    const std::string tap = std::string("tap ") + t.handler + "\nwait 1.2\n";
    ASSERT_EQ(Run(tap), runner::kScriptPassed) << errors;
    auto* level = Level<Mission40>();
    EXPECT_EQ(level->m_RotateIndex, t.index);
    EXPECT_NEAR(Degrees(level->m_TableTrans->localEulerAngles().z), t.angle, 0.01f);
    ASSERT_EQ(Run(tap + tap), runner::kScriptPassed) << errors;
    EXPECT_EQ(level->m_RotateIndex, t.index);
    EXPECT_NEAR(Degrees(level->m_TableTrans->localEulerAngles().z), t.angle, 0.01f);
    StepSeconds(3);
    EXPECT_FALSE(IsInputBlocked());
    EXPECT_EQ(Endings(), 0);
}

INSTANTIATE_TEST_SUITE_P(Directions, Mission40Tilt,
                         ::testing::Values(Tilt{"Btn_LeftClick", -1, -50},
                                           Tilt{"Btn_RightClick", 1, -70}),
                         test_support::PrintedName{});

// The supports pulled in any order: after each pull every piece still in view rests on the
// highest piece left under it (or on the floor), never sunk into it nor floating above it.
struct PullOrder {
    const char* name;
    std::vector<const char*> handlers;
};

void PrintTo(const PullOrder& o, std::ostream* os) {
    *os << o.name;
}

class Mission40Pulls : public LevelGame, public ::testing::WithParamInterface<PullOrder> {};

TEST_P(Mission40Pulls, EveryPieceRestsOnWhatIsLeftBelowIt) {
    OpenLevel(40);
    ASSERT_FALSE(HasFatalFailure());
    auto* level = Level<Mission40>();
    // Bottom to top.
    const engine::RectTransform* pieces[] = {level->m_StumpTrans.get(), level->m_TableTrans.get(),
                                             level->m_ChairTrans.get(), level->m_ManTrans.get()};
    auto span = [](const engine::RectTransform* rect) {
        engine::Vector3 c[4];
        rect->GetWorldCorners(c);
        float lo = c[0].y, hi = c[0].y;
        for (const engine::Vector3& v : c) {
            lo = std::min(lo, v.y);
            hi = std::max(hi, v.y);
        }
        return std::pair{lo, hi};
    };
    const float floor = span(pieces[0]).first;
    auto check = [&](const std::string& after) {
        for (int i = 1; i < 4; ++i) {
            if (Alpha(pieces[i]->GetComponent<engine::Image>()) <= 0) continue;
            float base = floor;
            for (int j = i - 1; j >= 0; --j)
                if (Alpha(pieces[j]->GetComponent<engine::Image>()) > 0) {
                    base = span(pieces[j]).second;
                    break;
                }
            EXPECT_NEAR(span(pieces[i]).first, base, 2)
                << pieces[i]->gameObject()->name() << " after " << after;
        }
    };
    check("nothing");
    for (const char* handler : GetParam().handlers) {
        ASSERT_EQ(Run(std::string("tap ") + handler + "\nwait 0.5\n"), runner::kScriptPassed)
            << errors;
        check(handler);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, Mission40Pulls,
    ::testing::Values(
        PullOrder{"top_down", {"Btn_ChairClick", "Btn_TableClick", "Btn_StumpClick"}},
        PullOrder{"bottom_up", {"Btn_StumpClick", "Btn_TableClick", "Btn_ChairClick"}},
        PullOrder{"middle_first", {"Btn_TableClick", "Btn_ChairClick", "Btn_StumpClick"}},
        PullOrder{"chair_then_stump", {"Btn_ChairClick", "Btn_StumpClick", "Btn_TableClick"}}),
    [](const ::testing::TestParamInfo<PullOrder>& p) { return std::string(p.param.name); });

// Once the last support is gone and the loss is settled, two fingers pull nothing.
using Mission40Test = LevelGame;

TEST_F(Mission40Test, TwoFingersAfterTheLossPullNothing) {
    OpenLevel(40);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("tap Btn_StumpClick\nwait 0.5\ntap Btn_TableClick\nwait 0.5\n"
                  "tap Btn_ChairClick\nwait 0.1\ntouchat Mission40.m_PartentTrans -150 0 150 0\n"
                  "wait 0.5\n"),
              runner::kScriptPassed)
        << errors;
    auto* level = Level<Mission40>();
    EXPECT_TRUE(IsInputBlocked());
    EXPECT_FLOAT_EQ(Alpha(level->m_ManHitted), 0);
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 3));
    StepSeconds(4);
    EXPECT_EQ(Endings(), 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 0);
}

// The last level's win offers no next level: the result window hides its over image and no
// flag for a level after it is stored.
TEST_F(Mission40Test, LastWinOffersNoNextLevel) {
    OpenLevel(40);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Run("touchat Mission40.m_PartentTrans -150 0 150 0\n"), runner::kScriptPassed)
        << errors;
    ASSERT_TRUE(StepUntil([&] { return Shown(WindowName::Window_Result); }, 15));
    Window_Result* result = Result();
    ASSERT_TRUE(result && result->m_SuccessGo && result->m_OverImage);
    EXPECT_TRUE(result->m_SuccessGo->activeSelf());
    EXPECT_FALSE(result->m_OverImage->gameObject()->activeSelf());
    EXPECT_EQ(engine::StoredSettings::GetInt("Mission41", 0), 0);
}

}  // namespace
