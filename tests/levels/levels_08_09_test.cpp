// Levels 8 and 9 beyond their plain plays: which of the thief's getaways each rigging of the
// safe plays, the opened safe and the alarm rung too late, and the four places counting what
// they hold.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/levels/Mission8.h"
#include "game/levels/Mission9.h"
#include "game/shell/Window_Bag.h"
#include "tests/levels/level_fixture.h"

namespace {

using namespace level_test;

class Levels0809 : public level_test::LevelGame {
  protected:
    bool InBag(const std::string& name) const {
        const Mission8* m8 = Level<Mission8>();
        const Mission9* m9 = Level<Mission9>();
        const Window_Bag* bag = m8 ? m8->m_Bag.get() : m9 ? m9->m_Bag.get() : nullptr;
        if (!bag) return false;
        for (const auto& slot : bag->m_ItemList)
            if (slot && slot->m_Info && slot->m_Info->m_ItemName == name) return true;
        return false;
    }
    void Play(const std::string& script) {
        ASSERT_EQ(Run(script), runner::kScriptPassed) << errors;
    }
};

// The losing plays of the safe's riggings each run their own getaway: once the thief is at
// work, the pictures and flags of that rigging show.
struct Rigging {
    const char* play;  // plays/Mission8.<play>.txt
    bool (*played)(const Mission8&);
};

const Rigging kRiggings[] = {
    {"lose-board",
     [](const Mission8& m) { return m.m_SetBoard && !m.m_SetRope && Alpha(m.m_BoobImage) == 1; }},
    {"lose-rope", [](const Mission8& m) { return m.m_SetRope && Alpha(m.m_KnifeImage) == 1; }},
    {"lose-ring", [](const Mission8& m) { return !m.m_Open && Alpha(m.m_RingImage) == 1; }},
    {"lose-alarm", [](const Mission8& m) { return !m.m_Open && Alpha(m.m_AlarmOpenImage) == 1; }},
    {"win", [](const Mission8& m) { return m.m_Open && Alpha(m.m_PoliceImage.at(1)) == 1; }},
};

void PrintTo(const Rigging& r, std::ostream* os) {
    *os << r.play;
}

std::string ReadPlay(const std::string& name) {
    std::ifstream in(std::string(LEVEL_PLAYS_DIR) + "/Mission8." + name + ".txt");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class SafeRigging : public Levels0809, public ::testing::WithParamInterface<Rigging> {};

TEST_P(SafeRigging, PlaysItsOwnGetaway) {
    OpenLevel(8);
    if (HasFatalFailure()) return;
    const std::string script = ReadPlay(GetParam().play);
    ASSERT_FALSE(script.empty());
    Play(script + "wait 0.2\n");
    const Mission8* level = Level<Mission8>();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(GetParam().played(*level));
}

INSTANTIATE_TEST_SUITE_P(Mission8, SafeRigging, ::testing::ValuesIn(kRiggings),
                         [](const ::testing::TestParamInfo<Rigging>& p) {
                             std::string name = p.param.play;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// With a board fitted, the next tap on the safe blows it open whatever is selected: the rope
// can't be tied on as well.
TEST_F(Levels0809, BoardedSafeIgnoresTheRope) {
    OpenLevel(8);
    Play(
        "tap Btn_GetRope\ntap Btn_OpenTable(0)\nwait 0.5\ntap Btn_GetAxe\nwait 1\ntapitem Axe\n"
        "tap Btn_BreakTables\nwait 0.5\ntap Btn_GetBoard\nwait 1\ntapitem Board\n"
        "tap Btn_OpenSafeBox\nwait 0.5\ntapitem Rope\ntap Btn_OpenSafeBox\nwait 0.2\n");
    const Mission8* level = Level<Mission8>();
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->m_SetRope);
    EXPECT_EQ(Alpha(level->m_BoobImage), 1);
    EXPECT_TRUE(InBag("Rope"));
}

// The bare safe, once open, takes no second tap: a ring selected afterwards stays in the bag
// and the alarm still wins.
TEST_F(Levels0809, OpenedSafeTakesNoSecondTap) {
    OpenLevel(8);
    Play(
        "tap Btn_OpenTable(1)\nwait 0.5\ntap Btn_GetRing\nwait 1\ntap Btn_OpenSafeBox\n"
        "tapitem Ring\ntap Btn_OpenSafeBox\nwait 0.2\n");
    const Mission8* level = Level<Mission8>();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->m_Open);
    EXPECT_EQ(Alpha(level->m_RingImage), 0);
    EXPECT_TRUE(InBag("Ring"));
    Play("tap Btn_OpenAlarm\n");
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 5));
    StepSeconds(4);
    EXPECT_EQ(Endings(), 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 0);
}

// The alarm rung after the thief is gone, while his loss is still on its delay: the loss
// stands and no win follows.
TEST_F(Levels0809, AlarmAfterTheGetawayStillLoses) {
    OpenLevel(8);
    Play("tap Btn_OpenSafeBox\nwait 2.3\n");
    const Mission8* level = Level<Mission8>();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(level->IsEnded());
    Play("tap Btn_OpenAlarm\n");
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 5));
    StepSeconds(4);
    EXPECT_EQ(Endings(), 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 1);
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 0);
    EXPECT_TRUE(log.Contains("Mission8"));
}

// Go needs all four places filled; a thing taken back and set again counts once more.
TEST_F(Levels0809, GoNeedsAllFourPlaces) {
    OpenLevel(9);
    Play(
        "tap Btn_GetItem(0)\ntap Btn_GetItem(1)\ntap Btn_GetItem(2)\ntap Btn_GetItem(3)\nwait 1\n"
        "tapitem Egg\ntap Btn_SetItems\nwait 0.3\ntapitem Box\ntap Btn_SetItems\nwait 0.3\n"
        "tapitem Banana\ntap Btn_SetItems\nwait 0.3\ntap Btn_Go\nwait 2\n");
    const Mission9* level = Level<Mission9>();
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->IsEnded());

    Play(
        "tapitem Magazine\ntap Btn_SetItems\nwait 1.2\ntap Btn_GetSetItems(1)\nwait 1.2\n"
        "tap Btn_Go\nwait 2\n");
    EXPECT_FALSE(level->IsEnded());
    EXPECT_FALSE(level->m_IsSet[1]);
    EXPECT_TRUE(InBag("Box"));

    Play("tapitem Box\ntap Btn_SetItems\nwait 0.3\ntap Btn_Go\n");
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 5));
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 1);
}

}  // namespace
