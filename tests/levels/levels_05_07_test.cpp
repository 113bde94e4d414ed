// Levels 5 to 7 beyond their plays: the slingshot's toggle, the tilt's threshold, and the magic
// eye, whose effect must survive the shuffle and must not be faked by a card tapped early.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "game/levels/Mission5.h"
#include "game/levels/Mission6.h"
#include "game/levels/Mission7.h"
#include "game/shell/GameManager.h"
#include "game/shell/Window_Bag.h"
#include "tests/levels/level_fixture.h"

namespace {

using level_test::LevelGame;

class Levels5To7 : public LevelGame {
  protected:
    void Play(const std::string& script) {
        ASSERT_EQ(Run(script), runner::kScriptPassed) << errors;
    }
    // Whether the next end window to open within 5 s is the wake-up (win) or dance (loss) one.
    bool Ends(bool win) {
        const int wins = watch->Opened(WindowName::Window_WakeUp);
        const int losses = watch->Opened(WindowName::Window_Dance);
        StepUntil([&] { return Endings() > wins + losses; }, 5);
        return watch->Opened(WindowName::Window_WakeUp) == wins + (win ? 1 : 0) &&
               watch->Opened(WindowName::Window_Dance) == losses + (win ? 0 : 1);
    }
    bool Won() { return Ends(true); }
    bool Lost() { return Ends(false); }
    void Leave() {
        GameManager::Instance()->BackToStart();
        StepSeconds(3);
    }
};

TEST_F(Levels5To7, SlingshotGivesItsLoadBackAndTheBallPlayerNeedsTheMan) {
    OpenLevel(5);
    Play("tap Btn_GetBird\nwait 1.5\ntapitem Bird\ntap Btn_SetSlingShot\nwait 0.2\n");
    Mission5* level = Level<Mission5>();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->m_SetBird);
    EXPECT_EQ(level->m_SetImages[0]->color().a, 1.0f);

    // Shot at the ball player, only the man counts.
    Play("tap Btn_PanelMove(1)\nwait 1\ntap Btn_XClick\nwait 1.5\ntap Btn_BallPlayerClick\n");
    StepSeconds(3);
    EXPECT_FALSE(level->IsEnded());
    EXPECT_TRUE(level->m_SetBird);

    // A second tap on the slingshot unloads it into the bag again.
    Play("tap Btn_SetSlingShot\nwait 1.5\ntapitem Bird\n");
    EXPECT_FALSE(level->m_SetBird);
    EXPECT_EQ(level->m_SetImages[0]->color().a, 0.0f);
    EXPECT_EQ(level->m_StraightImage->color().a, 1.0f);
    EXPECT_EQ(level->m_BendImage->color().a, 0.0f);
    EXPECT_TRUE(level->m_Bag->IsSelect("Bird"));
}

TEST_F(Levels5To7, CupboardGivesItsConsoleOnce) {
    OpenLevel(5);
    Play(
        "tap Btn_OpenRightTable\nwait 0.5\ntap Btn_GetGameConsolo\nwait 1.5\n"
        "tapat Mission5.m_GameConsoloImage 0 0\nwait 1.5\n");
    Mission5* level = Level<Mission5>();
    EXPECT_FALSE(level->m_GameConsoloImage->raycastTarget());
    EXPECT_FALSE(level->m_TableImages[1]->raycastTarget());
}

// The tilt is a rise of the y acceleration between two fixed steps (0.02 s apart): a sudden
// rise of 0.5 or more wins level 6, a smaller one or the same rise spread over many steps
// does nothing.
struct TiltCase {
    const char* what;
    std::string tilt;
    bool fires;
};

void PrintTo(const TiltCase& c, std::ostream* os) {
    *os << c.what;
}

std::string SlowTilt() {
    std::string s;
    for (int i = 1; i <= 10; ++i)
        s += "tilt 0 " + std::to_string(0.1 * i) + " -0.8\nwait 0.1\n";
    return s;
}

// A test name from a case's words.
std::string Named(std::string what) {
    for (char& ch : what)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return what;
}

class TiltThreshold : public Levels5To7, public ::testing::WithParamInterface<TiltCase> {};

TEST_P(TiltThreshold, Level6) {
    OpenLevel(6);
    Play("tilt 0 0 -1\ntap Btn_Start\nwait 2.5\n" + GetParam().tilt + "wait 0.1\n");
    Mission6* level = Level<Mission6>();
    EXPECT_EQ(level->m_open, GetParam().fires);
    if (GetParam().fires) {
        EXPECT_TRUE(Won());
    } else {
        StepSeconds(3);
        EXPECT_FALSE(level->IsEnded());
    }
}

INSTANTIATE_TEST_SUITE_P(Rises, TiltThreshold,
                         ::testing::Values(TiltCase{"sudden 0.5", "tilt 0 0.5 -0.8\n", true},
                                           TiltCase{"sudden 0.45", "tilt 0 0.45 -0.8\n", false},
                                           TiltCase{"1 over a second", SlowTilt(), false}),
                         [](const auto& test) { return Named(test.param.what); });

TEST_F(Levels5To7, PhoneAlreadyTiltedWhenTheShuffleEndsWinsAtOnce) {
    OpenLevel(6);
    Play("tilt 0 0.6 -0.8\ntap Btn_Start\nwait 1\n");
    Mission6* level = Level<Mission6>();
    EXPECT_FALSE(level->IsEnded()) << "the tilt is not watched during the shuffle";
    StepUntil([&] { return !level->m_open; }, 3);
    StepSeconds(0.05f);
    EXPECT_TRUE(level->m_open);
    EXPECT_TRUE(Won());
}

TEST_F(Levels5To7, LeavingDuringTheTiltDelayEndsNothing) {
    OpenLevel(6);
    Play("tap Btn_Start\nwait 2.5\ntilt 0 1 -0.5\nwait 0.2\n");
    Leave();
    EXPECT_EQ(Endings(), 0);
}

// Which card wins level 7 depends on how often the eye was opened, before or after the
// shuffle; a tilt never ends the level once the eye has seen through the cards.
struct EyeCase {
    const char* what;
    std::string play;
    bool win;
};

void PrintTo(const EyeCase& c, std::ostream* os) {
    *os << c.what;
}

const std::string kEyeTwice = "tap Btn_OpenEye\nwait 0.2\ntap Btn_OpenEye\nwait 1.2\n";
const std::string kStart = "tap Btn_Start\nwait 2\n";
const std::string kTilt = "tilt 0 0.8 -0.6\nwait 2\n";

class EyeDecides : public Levels5To7, public ::testing::WithParamInterface<EyeCase> {};

TEST_P(EyeDecides, Level7) {
    OpenLevel(7);
    Play(GetParam().play);
    EXPECT_TRUE(GetParam().win ? Won() : Lost());
    StepSeconds(4);
    EXPECT_EQ(Endings(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Plays, EyeDecides,
    ::testing::Values(EyeCase{"no eye, card 2", kStart + "tap Btn_PokerClick(2)\n", false},
                      EyeCase{"eye once, card 2",
                              kStart + "tap Btn_OpenEye\nwait 0.2\ntap Btn_PokerClick(2)\n", false},
                      EyeCase{"eye twice, tilt, card 1",
                              kStart + kEyeTwice + kTilt + "tap Btn_PokerClick(1)\n", false},
                      EyeCase{"eye twice, tilt, card 2",
                              kStart + kEyeTwice + kTilt + "tap Btn_PokerClick(2)\n", true},
                      EyeCase{"eye twice before the start, tilt, card 2",
                              kEyeTwice + kStart + kTilt + "tap Btn_PokerClick(2)\n", true}),
    [](const auto& test) { return Named(test.param.what); });

TEST_F(Levels5To7, CardBeforeTheStartLoses) {
    OpenLevel(7);
    // A tap where card 2 stands only starts the shuffle: the start area lies over the cards.
    Play("tapat Mission7 200 120\nwait 0.1\n");
    Mission7* level = Level<Mission7>();
    EXPECT_FALSE(level->IsEnded());
    EXPECT_FALSE(level->m_Trigger->raycastTarget());
    Leave();

    // Had a card been reached before the start, it would not count as seen through.
    OpenLevel(7);
    Level<Mission7>()->Btn_PokerClick(2);
    EXPECT_TRUE(Lost());
}

}  // namespace
