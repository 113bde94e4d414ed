// The end windows: the wake-up, dance, cry and sleep sequences and the result.
#include "tests/shell/windows_fixture.h"

namespace windows_test {
namespace {

// Plays the ending windows on a fully booted game and steps the clock to see when each gives way
// to the result. A test boots first, usually starts a level, then opens an ending directly or
// through the level's OpenWakeWindow. From the result, control goes home, replays the level or
// moves on to the next one. Unlocks are read from stored settings keyed by level name, so a key
// written by one pass stays visible to later passes of the same test.
TEST_F(WindowsTest, WakeUpSequencesOpenTheResultOnTime) {
    struct Case {
        bool wakeUp;
        // Expected time from opening to the result, probed 0.1 s on either side. For 2.45 the
        // wake-up window must still be up at 2.35 s and gone by 2.55 s.
        float seconds;
    } cases[] = {{true, 2.45f}, {false, 1.35f}};
    BootWith();
    for (const Case& c : cases) {
        StartLevel(MissionName::Mission3);
        auto* wake =
            WindowManager::Instance()->OpenWindow<Window_WakeUp>(WindowName::Window_WakeUp);
        ASSERT_NE(wake, nullptr);
        wake->Open(c.wakeUp, true);
        // The mask must not catch raycasts here, or taps could not reach the window to skip it.
        EXPECT_FALSE(UIRoot::Instance()->m_InputMask->raycastTarget());
        StepSeconds(c.seconds - 0.1f);
        EXPECT_TRUE(Shown(WindowName::Window_WakeUp)) << c.wakeUp;
        EXPECT_FALSE(Shown(WindowName::Window_Result)) << c.wakeUp;
        StepSeconds(0.2f);
        EXPECT_FALSE(Shown(WindowName::Window_WakeUp)) << c.wakeUp;
        EXPECT_TRUE(Shown(WindowName::Window_Result)) << c.wakeUp;
        // Going home closes this pass, so the next case starts its level from the start window
        // again.
        Window<Window_Result>(WindowName::Window_Result)->Btn_Home();
    }
}

TEST_F(WindowsTest, FirstTapSkipsThePicturesSecondOpensTheResult) {
    BootWith();
    StartLevel(MissionName::Mission3);
    auto* wake = WindowManager::Instance()->OpenWindow<Window_WakeUp>(WindowName::Window_WakeUp);
    wake->Open(true, true);
    // Well inside the 2.45 s sequence, so the last picture can only be opaque below because the
    // click made it so.
    StepSeconds(0.2f);
    auto& backend = Audio();
    // Counted before the click, so a larger count proves that the click itself started a sound. It
    // also guarantees that back() has an entry to read.
    const auto plays = backend.Plays().size();
    wake->Btn_BgClick();
    EXPECT_EQ(wake->m_WakeUpImages[2]->color().a, 1);
    EXPECT_FALSE(Active(wake->m_ZGo.get()));
    ASSERT_GT(backend.Plays().size(), plays);
    EXPECT_EQ(backend.Plays().back().clip, "effect_wakeup");
    // Longer than the whole untouched sequence. The first click must therefore also cancel the
    // timed opening of the result, leaving the window to wait for a second tap.
    StepSeconds(3);
    EXPECT_TRUE(Shown(WindowName::Window_WakeUp));
    EXPECT_FALSE(Shown(WindowName::Window_Result));
    // Unlike the direct call above, this tap is a press and release at the window's centre, so it
    // covers input routing as well.
    Tap(wake->gameObject());
    EXPECT_FALSE(Shown(WindowName::Window_WakeUp));
    EXPECT_TRUE(Shown(WindowName::Window_Result));
    // The pictures are back to the start for the next win.
    EXPECT_EQ(wake->m_WakeUpImages[2]->color().a, 0);
}

// The dance has to be dismissed by a tap and ends in the failed form of the result. Losing
// Mission3 must leave the next level's key unwritten.
TEST_F(WindowsTest, DanceLeadsToTheFailureResultWithoutNewFlags) {
    BootWith();
    StartLevel(MissionName::Mission3);
    auto* dance = WindowManager::Instance()->OpenWindow<Window_Dance>(WindowName::Window_Dance);
    ASSERT_NE(dance, nullptr);
    EXPECT_FALSE(UIRoot::Instance()->m_InputMask->raycastTarget());
    // The dance does not move on by itself: five seconds pass and the result is still closed.
    StepSeconds(5);
    EXPECT_FALSE(Shown(WindowName::Window_Result));
    Tap(dance->gameObject());
    EXPECT_FALSE(Shown(WindowName::Window_Dance));
    auto* result = Window<Window_Result>(WindowName::Window_Result);
    ASSERT_TRUE(Shown(WindowName::Window_Result));
    EXPECT_TRUE(Active(result->m_FailedGo.get()));
    EXPECT_FALSE(Active(result->m_SuccessGo.get()));
    EXPECT_TRUE(Active(result->m_FailedTextTrans.get()));
    // Tests for the key itself, since even a stored 0 would count as a new flag.
    EXPECT_FALSE(engine::StoredSettings::HasKey("Mission4"));
    EXPECT_TRUE(ads_->clueUp);
}

TEST_F(WindowsTest, GirlSleepFadesThenFailsAndATapCutsItShort) {
    BootWith();
    // The untouched pass runs first, so the second opening also shows that the background's alpha
    // returns to 0 after an earlier fade.
    for (bool tap : {false, true}) {
        StartLevel(MissionName::Mission20);
        auto* sleep =
            WindowManager::Instance()->OpenWindow<Window_GirlSleep>(WindowName::Window_GirlSleep);
        ASSERT_NE(sleep, nullptr);
        EXPECT_EQ(sleep->m_Bg->color().a, 0);
        if (tap) {
            StepSeconds(0.5f);
            Tap(sleep->m_Bg->gameObject());
        } else {
            // Samples the fade part way, at 1.5 s, where alpha must lie strictly between the ends.
            // The further 0.6 s makes 2.1 s, by which time the result must have opened.
            StepSeconds(1.5f);
            const float alpha = sleep->m_Bg->color().a;
            EXPECT_GT(alpha, 0.1f);
            EXPECT_LT(alpha, 1.0f);
            EXPECT_FALSE(Shown(WindowName::Window_Result));
            StepSeconds(0.6f);
        }
        EXPECT_FALSE(Shown(WindowName::Window_GirlSleep)) << tap;
        ASSERT_TRUE(Shown(WindowName::Window_Result)) << tap;
        EXPECT_TRUE(Active(Window<Window_Result>(WindowName::Window_Result)->m_FailedGo.get()));
        EXPECT_FALSE(engine::StoredSettings::HasKey("Mission21"));
        Window<Window_Result>(WindowName::Window_Result)->Btn_Home();
    }
}

TEST_F(WindowsTest, SuccessUnlocksTheNextLevelAndOffersItWhenThereIsOne) {
    struct Case {
        MissionName level;
        // Null when nothing follows the level, which skips the unlock checks.
        const char* unlocked;
        bool next;
    } cases[] = {{MissionName::Mission1, "Mission2", true},
                 {MissionName::Mission39, "Mission40", true},
                 {MissionName::Mission40, nullptr, false}};
    BootWith();
    for (const Case& c : cases) {
        StartLevel(c.level);
        auto* result =
            WindowManager::Instance()->OpenWindow<Window_Result>(WindowName::Window_Result);
        result->Open(true);
        EXPECT_TRUE(Active(result->m_SuccessGo.get()));
        EXPECT_FALSE(Active(result->m_FailedGo.get()));
        // The picture offering the next level appears after Mission1 and Mission39 but not after
        // Mission40, the last one.
        EXPECT_EQ(Active(result->m_OverImage.get()), c.next) << MemberName(c.level);
        if (c.unlocked) {
            // Stored gives -1 for an absent key, so 1 means the win really wrote it.
            EXPECT_EQ(Stored(c.unlocked), 1);
            auto* start = Window<Window_Start>(WindowName::Window_Start);
            // Items are indexed by the level's value, so adding 1 reaches the next level's button,
            // which must become usable without a restart of the game.
            EXPECT_TRUE(start->m_MissionItems[static_cast<std::size_t>(ValueOf(c.level) + 1)]
                            ->interactable);
        }
        result->Btn_Home();
    }
}

TEST_F(WindowsTest, ResultButtonsFollowTheLevelThatEnded) {
    BootWith();
    // Opened with no level and no ending: nothing to unlock, and every way out leads home.
    auto* result = WindowManager::Instance()->OpenWindow<Window_Result>(WindowName::Window_Result);
    result->Open(true);
    EXPECT_FALSE(Active(result->m_OverImage.get()));
    result->Btn_Next();
    EXPECT_TRUE(Shown(WindowName::Window_Start));
    EXPECT_FALSE(engine::StoredSettings::HasKey("Mission2"));

    MissionBase* level = StartLevel(MissionName::Mission7);
    // A lost ending with no delay leads to the dance window. The two steps let it open.
    level->OpenWakeWindow(false, false, 0);
    Steps(2);
    ASSERT_TRUE(Shown(WindowName::Window_Dance));
    Tap(Window<Window_Dance>(WindowName::Window_Dance)->gameObject());
    ASSERT_TRUE(Shown(WindowName::Window_Result));
    result->Btn_Restart();
    Steps(2);
    EXPECT_FALSE(Shown(WindowName::Window_Result));
    // Fetched again because the pointer taken before the restart must not be relied on afterwards.
    // `result` can be kept, as windows are made once and reopened.
    level = dynamic_cast<MissionBase*>(MissionManager::Instance()->m_MissionNow.get());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->m_MissionName, MissionName::Mission7);

    level->OpenWakeWindow(true, true, 0);
    Steps(2);
    // The first click only skips the pictures; the second opens the result.
    Window<Window_WakeUp>(WindowName::Window_WakeUp)->Btn_BgClick();
    Window<Window_WakeUp>(WindowName::Window_WakeUp)->Btn_BgClick();
    ASSERT_TRUE(Shown(WindowName::Window_Result));
    EXPECT_EQ(Stored("Mission8"), 1);
    result->Btn_Next();
    Steps(2);
    EXPECT_EQ(MissionManager::Instance()->m_MissionNow->m_MissionName, MissionName::Mission8);
}

// A win is scheduled one second ahead and the level is left before it fires. The ending must still
// know which level it belongs to, for the unlock, the next-level offer and the replay.
TEST_F(WindowsTest, AnEndingPendingWhenItsLevelClosedStillUnlocksAndReplaysIt) {
    BootWith();
    MissionBase* level = StartLevel(MissionName::Mission7);
    // Raised by hand so that the later check proves the wake-up window lowers it, even with its
    // level closed.
    UIRoot::Instance()->m_InputMask->set_raycastTarget(true);
    level->OpenWakeWindow(true, true, 1);
    GameManager::Instance()->BackToStart();
    StepSeconds(1.1f);
    ASSERT_TRUE(Shown(WindowName::Window_WakeUp));
    EXPECT_FALSE(UIRoot::Instance()->m_InputMask->raycastTarget());
    // With the 0.1 s already run since the window opened, this makes about 2.6 s, just past the
    // 2.45 s sequence.
    StepSeconds(2.5f);
    auto* result = Window<Window_Result>(WindowName::Window_Result);
    ASSERT_TRUE(Shown(WindowName::Window_Result));
    EXPECT_EQ(Stored("Mission8"), 1);
    EXPECT_TRUE(Active(result->m_OverImage.get()));
    result->Btn_Restart();
    Steps(2);
    ASSERT_NE(MissionManager::Instance()->m_MissionNow.get(), nullptr);
    EXPECT_EQ(MissionManager::Instance()->m_MissionNow->m_MissionName, MissionName::Mission7);
}

}  // namespace
}  // namespace windows_test
