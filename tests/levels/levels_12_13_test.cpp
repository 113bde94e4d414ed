// Level 12's race against the clock and level 13's race settings, played through the real
// game: which route ends the level, that the clock yields to a route, how the pocket door
// is spent, and which lever and car settings win.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/levels/Mission12.h"
#include "game/levels/Mission13.h"
#include "game/shell/Window_Bag.h"
#include "tests/levels/level_fixture.h"

namespace {

using namespace level_test;

using level_test::LevelGame;

const std::string kStart = "tapat Mission12.m_Trigger 320 0\nwait 1.2\n";
const std::string kTakePoketDoor =
    "tap Btn_GetPoketDoor\nwait 1.5\ntapitem PoketDoor\ntap Btn_PanelMove(1)\nwait 0.6\n";

class Mission12Test : public LevelGame {
  protected:
    void SetUp() override {
        LevelGame::SetUp();
        if (HasFatalFailure()) return;
        OpenLevel(12);
        if (HasFatalFailure()) return;
        level = Level<Mission12>();
        ASSERT_NE(level, nullptr);
        flashStart = level->m_FlashManTrans->anchoredPosition();
    }

    // The messenger still waits off screen: the clock's ending never ran.
    void ExpectMessengerUnused() {
        EXPECT_EQ(level->m_FlashManTrans->anchoredPosition().x, flashStart.x);
        EXPECT_EQ(level->m_FlashManTrans->anchoredPosition().y, flashStart.y);
    }

    Mission12* level = nullptr;
    engine::Vector2 flashStart;
};

struct Route {
    const char* name;
    std::string taps;
    engine::RectTransform* (*figure)(const Mission12&);
    engine::Vector2 office;
};

void PrintTo(const Route& route, std::ostream* os) {
    *os << route.name;
}

class Mission12Route : public Mission12Test, public ::testing::WithParamInterface<Route> {};

// Each ordinary route ends in a loss of its own, long before the clock would, with its
// figure grown back in the office, and the clock stopped where it was.
TEST_P(Mission12Route, LosesInTheOffice) {
    const Route& route = GetParam();
    ASSERT_EQ(Run(kStart + route.taps), runner::kScriptPassed) << errors;
    const float handAtTap = level->m_PointerTrans->localEulerAngles().z;
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 6));
    EXPECT_TRUE(Shown(WindowName::Window_Dance));
    EXPECT_EQ(level->m_PanelsTrans->anchoredPosition().x, -1280);
    engine::RectTransform* figure = route.figure(*level);
    EXPECT_FLOAT_EQ(figure->anchoredPosition().x, route.office.x);
    EXPECT_FLOAT_EQ(figure->anchoredPosition().y, route.office.y);
    EXPECT_FLOAT_EQ(figure->localScale().x, 1);
    StepSeconds(10);
    EXPECT_FLOAT_EQ(level->m_PointerTrans->localEulerAngles().z, handAtTap);
    ExpectMessengerUnused();
    EXPECT_EQ(Endings(), 1);
}

std::vector<Route> Routes() {
    return {
        {"table",
         "tap Btn_TableClick\n",
         [](const Mission12& m) { return m.m_TableManTrans.get(); },
         {1307, -44}},
        {"door",
         "tap Btn_PanelMove(1)\nwait 0.6\ntap Btn_DoorClick\n",
         [](const Mission12& m) { return m.m_DoorManImage->rectTransform(); },
         {459, 68}},
        {"window",
         "tap Btn_PanelMove(1)\nwait 0.6\ntap Btn_WindowClick\n",
         [](const Mission12& m) { return m.m_ManDragonflyTrans.get(); },
         {669, -217}},
        {"portal",
         kTakePoketDoor + "tap Btn_SetPoketDoor\ntap Btn_DemensionDoorClick\n",
         [](const Mission12& m) { return m.m_DemensionManImage->rectTransform(); },
         {623, -204}},
    };
}

INSTANTIATE_TEST_SUITE_P(Ordinary, Mission12Route, ::testing::ValuesIn(Routes()),
                         [](const auto& p) { return std::string(p.param.name); });

// A route taken in the last instant before the hand strikes still plays out, and the
// clock's own ending does not follow.
TEST_F(Mission12Test, RouteInTheLastInstantKeepsTheEnding) {
    ASSERT_EQ(Run(kStart), runner::kScriptPassed) << errors;
    ASSERT_TRUE(StepUntil([&] { return level->m_PointerTrans->localEulerAngles().z < 0.4f; }, 12));
    ASSERT_EQ(Run("tap Btn_TableClick\n"), runner::kScriptPassed) << errors;
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 6));
    StepSeconds(4);
    EXPECT_EQ(Endings(), 1);
    EXPECT_FLOAT_EQ(level->m_TableManTrans->anchoredPosition().x, 1307);
    ExpectMessengerUnused();
}

// Without a route the clock's ending sends the messenger: he drops the man in the office
// and flies off without him.
TEST_F(Mission12Test, ClockRunningOutSendsTheMessenger) {
    ASSERT_EQ(Run(kStart), runner::kScriptPassed) << errors;
    StepSeconds(10.5f);
    EXPECT_EQ(Endings(), 0);
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 5));
    EXPECT_TRUE(Shown(WindowName::Window_Dance));
    EXPECT_FLOAT_EQ(level->m_FlashManTrans->anchoredPosition().x, -571);
    EXPECT_NE(level->m_SendManTrans->gameObject()->parent(), level->m_FlashManTrans->gameObject());
}

struct SpotCase {
    const char* first;
    const char* second;
    engine::Image* (*opened)(const Mission12&);
    engine::Image* (*empty)(const Mission12&);
};

void PrintTo(const SpotCase& c, std::ostream* os) {
    *os << c.first;
}

class Mission12Spots : public Mission12Test, public ::testing::WithParamInterface<SpotCase> {};

TEST_P(Mission12Spots, PoketDoorIsSpentByTheFirstSpot) {
    const SpotCase& c = GetParam();
    ASSERT_EQ(Run(kStart + kTakePoketDoor + "tap " + c.first + "\ntap " + c.second + "\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_EQ(BagCount("PoketDoor"), 0);
    EXPECT_EQ(Alpha(c.opened(*level)), 1);
    EXPECT_TRUE(c.opened(*level)->raycastTarget());
    EXPECT_EQ(Alpha(c.empty(*level)), 0);
    EXPECT_FALSE(c.empty(*level)->raycastTarget());
}

// One pocket door: whichever portal spot takes it first spends it, and the other spot
// then stays empty.
INSTANTIATE_TEST_SUITE_P(
    EitherOrder, Mission12Spots,
    ::testing::Values(SpotCase{"Btn_SetPoketDoor", "Btn_SetSuccessDimension",
                               [](const Mission12& m) { return m.m_DemensionDoorImage.get(); },
                               [](const Mission12& m) { return m.m_SuccessDimensionDoor.get(); }},
                      SpotCase{"Btn_SetSuccessDimension", "Btn_SetPoketDoor",
                               [](const Mission12& m) { return m.m_SuccessDimensionDoor.get(); },
                               [](const Mission12& m) { return m.m_DemensionDoorImage.get(); }}),
    [](const auto& p) { return std::string(p.param.first); });

class Mission13Test : public LevelGame {};

struct RaceCase {
    const char* name;
    bool exchange;  // the wrench swaps in the second car
    int lever1Taps;
    int lever2Taps;
    bool win;
    int face;
    float runSeconds;  // the car's way out
};

void PrintTo(const RaceCase& c, std::ostream* os) {
    *os << c.name;
}

class Mission13Race : public Mission13Test, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(Mission13Race, EndsAsTheSettingsSay) {
    const RaceCase& c = GetParam();
    OpenLevel(13);
    ASSERT_FALSE(HasFatalFailure());
    auto* level = Level<Mission13>();
    ASSERT_NE(level, nullptr);
    std::string script =
        "tap Btn_UpSleepMan\nwait 1.2\ntap Btn_GetWrench\nwait 1.5\n"
        "tapitem Wrench\ntap Btn_RemoveDamp\n";
    if (c.exchange) script += "tapitem Wrench\ntap Btn_ExchangeCar\n";
    for (int i = 0; i < c.lever1Taps; ++i)
        script += "tap Btn_Value1Change\n";
    for (int i = 0; i < c.lever2Taps; ++i)
        script += "tap Btn_Value2Change\n";
    ASSERT_EQ(Run(script), runner::kScriptPassed) << errors;
    EXPECT_FLOAT_EQ(level->m_ValueTrans[0]->anchoredPosition().y,
                    level->m_value1Pos[static_cast<std::size_t>(c.lever1Taps % 3)]);
    EXPECT_FLOAT_EQ(level->m_ValueTrans[1]->anchoredPosition().y,
                    level->m_value2Pos[static_cast<std::size_t>(c.lever2Taps % 2)]);

    ASSERT_EQ(Run("tap Btn_Go\n"), runner::kScriptPassed) << errors;
    engine::Image* face = level->m_FaceImages[static_cast<std::size_t>(c.face)].get();
    StepSeconds(c.runSeconds - 0.1f);
    EXPECT_EQ(Alpha(face), 0) << "the car arrived too early";
    ASSERT_TRUE(StepUntil([&] { return Alpha(face) == 1; }, 0.3f)) << "the car is late";
    for (std::size_t i = 0; i < level->m_FaceImages.size(); ++i) {
        if (i == static_cast<std::size_t>(c.face)) continue;
        EXPECT_EQ(Alpha(level->m_FaceImages[i].get()), 0) << "face " << i;
    }
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 4));
    EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), c.win ? 1 : 0);
    EXPECT_EQ(watch->Opened(WindowName::Window_Dance), c.win ? 0 : 1);
}

// Only the second car with the second lever thrown wins; the first lever sets the pace of
// the slow runs.
INSTANTIATE_TEST_SUITE_P(
    Settings, Mission13Race,
    ::testing::Values(RaceCase{"FirstCarSlow", false, 0, 0, false, 0, 3},
                      RaceCase{"FirstCarFirstLever2", false, 2, 0, false, 0, 1},
                      RaceCase{"FirstCarFast", false, 0, 1, false, 0, 0.1f},
                      RaceCase{"SecondCarFirstLever0", true, 0, 0, false, 1, 3},
                      RaceCase{"SecondCarFirstLever1", true, 1, 0, false, 1, 2},
                      RaceCase{"SecondCarFirstLever2", true, 2, 0, false, 1, 1},
                      RaceCase{"SecondCarSecondLeverBack", true, 1, 2, false, 1, 2},
                      RaceCase{"SecondCarFast", true, 0, 1, true, 2, 0.1f},
                      RaceCase{"SecondCarFastFirstLeverCycled", true, 3, 1, true, 2, 0.1f}),
    [](const auto& p) { return std::string(p.param.name); });

// The damper holds the second lever until the wrench takes it off.
TEST_F(Mission13Test, DamperHoldsTheSecondLever) {
    OpenLevel(13);
    ASSERT_FALSE(HasFatalFailure());
    auto* level = Level<Mission13>();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(Run("tapat Mission13.m_Trigger2 0 0\n"), runner::kScriptPassed) << errors;
    EXPECT_EQ(level->m_value2, 0);
    ASSERT_EQ(Run("tap Btn_UpSleepMan\nwait 1.2\ntap Btn_GetWrench\nwait 1.5\n"
                  "tapitem Wrench\ntap Btn_RemoveDamp\ntap Btn_Value2Change\n"),
              runner::kScriptPassed)
        << errors;
    EXPECT_EQ(level->m_value2, 1);
}

}  // namespace
