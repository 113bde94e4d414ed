// Levels 1 to 4 beyond their play-throughs: templates that load cleanly, pictures that give
// their item only once, handlers that ignore the wrong item, and the eggs' timing in level 3.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <vector>

#include "game/levels/LevelCommon.h"
#include "game/levels/Mission1.h"
#include "game/levels/Mission3.h"
#include "game/levels/Mission4.h"
#include "game/shell/Window_Bag.h"
#include "platform/engine/tween.h"
#include "tests/levels/level_fixture.h"
#include "tests/support/case_names.h"

namespace {

using namespace level_test;

using level_test::LevelGame;

Window_Bag* Bag() {
    return WindowManager::Instance()->GetWindow<Window_Bag>(WindowName::Window_Bag);
}

class OpensCleanly : public LevelGame, public ::testing::WithParamInterface<int> {};

// Every field and handler of the template binds: opening the level logs no complaint.
TEST_P(OpensCleanly, WithoutWarnings) {
    log.Clear();
    OpenLevel(GetParam());
    if (HasFatalFailure()) return;
    StepSeconds(1);
    for (const engine::LogLine& line : log.lines())
        EXPECT_TRUE(line.type != engine::LogType::Warning && line.type != engine::LogType::Error)
            << line.text;
}

INSTANTIATE_TEST_SUITE_P(Levels, OpensCleanly, ::testing::Values(1, 2, 3, 4),
                         test_support::ValueName{"Mission"});

// A tap the level must ignore: after the set-up, the tap changes nothing and the selected item
// stays selected.
struct Ignored {
    const char* name;
    int level;
    const char* setup;  // ends with the item to keep selected, if any
    const char* tap;
    const char* selected;  // "" for none
    std::function<bool(MissionBase*)> unchanged;
};

class IgnoresTap : public LevelGame, public ::testing::WithParamInterface<Ignored> {};

void PrintTo(const Ignored& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<Ignored>& IgnoredTaps() {
    static const std::vector<Ignored> cases = {
        {"PenOnTheSpot", 1,
         "tap Btn_OpenTable(0)\ntap Btn_OpenTable(1)\ntap Btn_GetPen\ntap Btn_GetEraser\n"
         "wait 1.5\ntapitem Pen\n",
         "tap Btn_Eraser\n", "Pen",
         [](MissionBase* g) {
             auto* m = dynamic_cast<Mission1*>(g);
             return m->m_EraseredImage->color().a == 1 && !m->m_DrawedImage->raycastTarget();
         }},
        {"DrawingWithoutThePen", 1,
         "tap Btn_OpenTable(1)\ntap Btn_GetEraser\nwait 1.5\ntapitem Eraser\ntap Btn_Eraser\n"
         "wait 1.5\n",
         "tap Btn_Draw\n", "",
         [](MissionBase* g) {
             auto* m = dynamic_cast<Mission1*>(g);
             return m->m_DrawedImage->raycastTarget() && m->m_DrawedImage->color().a == 0;
         }},
        {"ManWithNothingSelected", 3, "tap Btn_GetFlower\nwait 1.5\n", "tap Btn_ManClick\n", "",
         [](MissionBase* g) {
             return dynamic_cast<Mission3*>(g)->m_ManSuccess->color().a == 0 &&
                    BagCount("Flower") == 1;
         }},
        {"TornPosterWithNothingSelected", 4, "tap Btn_BreakPoster\n", "tap Btn_BreakPoster\n", "",
         [](MissionBase* g) {
             auto* m = dynamic_cast<Mission4*>(g);
             return m->m_BreakPoster && !m->m_BigHole && m->m_WallBreak->color().a == 0;
         }},
        {"TornPosterWithTheBible", 4,
         "tap Btn_BreakPoster\ntap Btn_GetBible\nwait 1.5\ntapitem M4Bible\nwait 1\n"
         "tap Btn_Close\nwait 1\n",
         "tap Btn_BreakPoster\n", "",
         [](MissionBase* g) {
             auto* m = dynamic_cast<Mission4*>(g);
             return !m->m_BigHole && m->m_HolderImage->color().a == 0 && BagCount("M4Bible") == 1;
         }},
        {"WallWithoutTheHammer", 4, "tap Btn_GetBible\nwait 1.5\n", "tap Btn_BreakWall\n", "",
         [](MissionBase* g) {
             auto* m = dynamic_cast<Mission4*>(g);
             return m->m_BreakWallTrigger->raycastTarget() && m->m_BrikeImage->color().a == 0;
         }},
    };
    return cases;
}

TEST_P(IgnoresTap, AndKeepsTheSelection) {
    const Ignored& c = GetParam();
    OpenLevel(c.level);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Run(c.setup, "setup"), runner::kScriptPassed) << errors;
    ASSERT_EQ(Run(c.tap, "tap"), runner::kScriptPassed) << errors;
    StepSeconds(4);
    EXPECT_EQ(Endings(), 0);
    EXPECT_TRUE(c.unchanged(CurrentLevel()));
    if (*c.selected) {
        EXPECT_TRUE(Bag()->IsSelect(c.selected)) << c.selected << " lost its selection";
    } else {
        EXPECT_FALSE(Bag()->m_SelectedItem) << "an item became selected";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, IgnoresTap, ::testing::ValuesIn(IgnoredTaps()),
                         [](const auto& p) { return std::string(p.param.name); });

// An opened compartment or quilt stays open: tapping it again does not lay out the item that
// was taken from it, so it cannot be taken twice.
struct OpenedOnce {
    int level;
    const char* take;
    const char* reopen;
    const char* item;
};

void PrintTo(const OpenedOnce& c, std::ostream* os) {
    *os << "Mission" << c.level << " " << c.item;
}

class OpensOnce : public LevelGame, public ::testing::WithParamInterface<OpenedOnce> {};

TEST_P(OpensOnce, ItemIsTakenOnce) {
    const OpenedOnce& c = GetParam();
    OpenLevel(c.level);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Run(c.take, "take"), runner::kScriptPassed) << errors;
    StepSeconds(1.5f);
    EXPECT_EQ(BagCount(c.item), 1);
    // The taken item's picture may be tapped (or not found) again: either way nothing comes.
    Run(c.reopen, "reopen");
    Run(c.take, "take again");
    StepSeconds(1.5f);
    EXPECT_EQ(BagCount(c.item), 1) << c.item << " taken twice";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, OpensOnce,
    ::testing::Values(
        OpenedOnce{1, "tap Btn_OpenTable(0)\ntap Btn_GetPen\n", "tap Btn_OpenTable(0)\n", "Pen"},
        OpenedOnce{1, "tap Btn_OpenTable(1)\ntap Btn_GetEraser\n", "tap Btn_OpenTable(1)\n",
                   "Eraser"},
        OpenedOnce{3, "tap Btn_OpenQuilt\ntap Btn_GetEgg\n", "tap Btn_OpenQuilt\n", "Egg"},
        OpenedOnce{4,
                   "tap Btn_GetBible\nwait 1.5\ntapitem M4Bible\nwait 1\n"
                   "tapgiver M4Hummer\n",
                   "tap Btn_Close\nwait 1\ntapitem M4Bible\nwait 1\n", "M4Hummer"}),
    test_support::PrintedName{});

class EggFlight : public LevelGame, public ::testing::WithParamInterface<unsigned> {};

// However the flights are drawn, the win comes 1 s after the last egg lands: between 2.75 s
// and 3 s after the tap.
TEST_P(EggFlight, WinFollowsTheLastEgg) {
    LevelRandom::Seed(GetParam());
    OpenLevel(3);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Run("tap Btn_OpenQuilt\ntap Btn_GetEgg\nwait 1.5\ntapitem Egg\n"),
              runner::kScriptPassed)
        << errors;
    ASSERT_EQ(Run("tap Btn_ManClick\n"), runner::kScriptPassed) << errors;
    int frames = 0;
    while (Endings() == 0 && frames < runner::ScriptRunner::FramesFor(5)) {
        engine.Step(runner::kFrameSeconds);
        ++frames;
    }
    const float seconds = static_cast<float>(frames) * runner::kFrameSeconds;
    EXPECT_GE(seconds, 2.7f);
    EXPECT_LE(seconds, 3.1f);
    auto* level = Level<Mission3>();
    ASSERT_NE(level, nullptr);
    for (const auto& broken : level->m_EggBreakImages)
        EXPECT_EQ(broken->color().a, 1);
    for (const auto& egg : level->m_EggImages)
        EXPECT_EQ(egg->color().a, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, EggFlight, ::testing::Values(1u, 7u, 42u),
                         test_support::ValueName{"Seed"});

}  // namespace
