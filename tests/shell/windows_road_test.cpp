// The game's road, played through the windows' buttons: what each window shows level by level.
#include "tests/shell/windows_fixture.h"

namespace windows_test {
namespace {

TEST_F(GameRoadTest, OpeningALevelShowsTheInterstitialWhenItsPacingAllows) {
    // BootAt stores the unlock flag of Mission3 only. Mission2 needs its own flag here, because
    // OpenFromStart taps real buttons and a locked one starts nothing.
    BootAt(MissionName::Mission3, {{"Mission2", 1}});
    // Straight after the start the pacing holds the interstitial back.
    OpenFromStart(MissionName::Mission2);
    EXPECT_EQ(ads_->interstitialShows, 0);
    Tap(Window<Window_Common>(WindowName::Window_Common)->gameObject()->Find("BtnMenu"));
    StepSeconds(0.3f);
    Tap(Window<Window_Common>(WindowName::Window_Common)->gameObject()->Find("Menu/BtnHome"));
    ASSERT_TRUE(Shown(WindowName::Window_Start));

    // Once the pacing's wait has passed on the start window, the next level opened shows one.
    for (int i = 0; i < 400 && !AdManager::Instance()->IsInterAd_WaitTimeOk(); ++i)
        StepSeconds(0.5f, 0.25f);
    // The loop gives up after 400 rounds of 0.5 s, about 200 s of game time. This check tells a
    // wait that ended from a loop that ran out.
    ASSERT_TRUE(AdManager::Instance()->IsInterAd_WaitTimeOk());
    OpenFromStart(MissionName::Mission3);
    EXPECT_EQ(ads_->interstitialShows, 1);
    // Showing the interstitial starts the wait again. The restart below falls inside that new
    // wait, which is why the count stays at 1.
    EXPECT_FALSE(AdManager::Instance()->IsInterAd_WaitTimeOk());

    // Restarting at once opens the level again without another.
    Tap(Window<Window_Common>(WindowName::Window_Common)->gameObject()->Find("BtnMenu"));
    StepSeconds(0.3f);
    Tap(Window<Window_Common>(WindowName::Window_Common)->gameObject()->Find("Menu/BtnRestart"));
    Steps(2);
    ASSERT_NE(MissionManager::Instance()->m_MissionNow.get(), nullptr);
    EXPECT_EQ(ads_->interstitialShows, 1);
}

TEST_F(GameRoadTest, LeavingALevelHidesTheBanner) {
    // Each case holds only its way out of the level. Opening it, raising the banner and the checks
    // afterwards are the same for both and stand in the loop.
    struct Case {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"menu home",
         [this] {
             auto* common = Window<Window_Common>(WindowName::Window_Common);
             Tap(common->gameObject()->Find("BtnMenu"));
             StepSeconds(0.3f);
             Tap(common->gameObject()->Find("Menu/BtnHome"));
         }},
        {"result home",
         [this] {
             Window_Result* result = WinToResult();
             // A failed ASSERT returns from this lambda only, so the loop still runs the checks
             // below for the case.
             ASSERT_NE(result, nullptr);
             Tap(result->gameObject()->Find("SuccessGo/BtnHome"));
         }},
    };
    BootAt(MissionName::Mission4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFromStart(MissionName::Mission4);
        PassLoading();
        ASSERT_TRUE(ads_->bannerUp);
        c.leave();
        Steps(2);
        EXPECT_TRUE(Shown(WindowName::Window_Start));
        EXPECT_EQ(MissionManager::Instance()->m_MissionNow.get(), nullptr);
        EXPECT_FALSE(ads_->bannerUp);
        // Two more seconds pass on the start window, so that a banner shown late, after the level
        // is gone, is caught as well.
        PassLoading();
        EXPECT_FALSE(ads_->bannerUp);
    }
}

TEST_F(GameRoadTest, LoadingCardShowsThePictureAndTitleOfTheLevelOpened) {
    const MissionName levels[] = {MissionName::Mission1, MissionName::Mission4,
                                  MissionName::Mission12, MissionName::Mission40};
    // Mission1 gets no flag because it can be opened without one. Language 2 goes with column 2 of
    // TableText below.
    BootWith({{"Language", 2}, {"Mission4", 1}, {"Mission12", 1}, {"Mission40", 1}});
    for (MissionName level : levels) {
        SCOPED_TRACE(MemberName(level));
        // Level values start at 0: Mission12 has the value 11, so its card is "Loading11" and its
        // title is the row keyed "11".
        const std::string n = std::to_string(ValueOf(level));
        OpenFromStart(level);
        auto* common = Window<Window_Common>(WindowName::Window_Common);
        ASSERT_NE(common, nullptr);
        EXPECT_TRUE(Active(common->m_LoadingImage.get()));
        EXPECT_TRUE(Active(common->m_LoadingText.get()));
        EXPECT_EQ(SpriteName(common->m_LoadingImage.get()), "Loading" + n);
        EXPECT_EQ(common->m_LoadingText->text(), TableText(n, 2));
        PassLoading();
        EXPECT_FALSE(Active(common->m_LoadingImage.get()));
        // Leaving without a win stores no new unlock flag and brings back the start window, which
        // OpenFromStart needs in the next round.
        GameManager::Instance()->BackToStart();
        Steps(1);
    }
    // Going on from the result shows the next level's card.
    OpenFromStart(MissionName::Mission4);
    Window_Result* result = WinToResult();
    ASSERT_NE(result, nullptr);
    Tap(result->gameObject()->Find("SuccessGo/BtnNext"));
    Steps(2);
    auto* common = Window<Window_Common>(WindowName::Window_Common);
    // Mission4 has the value 3, so the level after it, Mission5, must show "Loading4" and the row
    // keyed "4".
    EXPECT_EQ(SpriteName(common->m_LoadingImage.get()), "Loading4");
    EXPECT_EQ(common->m_LoadingText->text(), TableText("4", 2));
}

TEST_F(GameRoadTest, HintWindowsShowTheHintAnswerAndPictureOfTheLevelOpened) {
    const MissionName levels[] = {MissionName::Mission3, MissionName::Mission12};
    // Both hint flags are stored for each level, so its hint and answer count as earned. No
    // rewarded video is scripted as ready, and none may be needed.
    BootWith({{"Language", 2},
              {"IsApprise", 1},
              {"Mission3", 1},
              {"Mission3Tip", 1},
              {"Mission3TipFull", 1},
              {"Mission12", 1},
              {"Mission12Tip", 1},
              {"Mission12TipFull", 1}});
    for (MissionName level : levels) {
        SCOPED_TRACE(MemberName(level));
        const int n = ValueOf(level);
        OpenFromStart(level);
        PassLoading();
        auto* common = Window<Window_Common>(WindowName::Window_Common);
        Tap(common->gameObject()->Find("BtnHelp"));
        StepSeconds(0.3f);
        ASSERT_TRUE(Shown(WindowName::Window_ShowTip));
        auto* tip = Window<Window_ShowTip>(WindowName::Window_ShowTip);
        EXPECT_TRUE(Active(tip->m_titleBg.get()));
        // Each level has two rows side by side, the hint on the even ID and the answer on the odd
        // one. Mission3 has n = 2, so rows 1004 and 1005; Mission12 has n = 11, so rows 1022 and
        // 1023.
        EXPECT_EQ(tip->m_title->text(), HintText(1000 + 2 * n));
        Tap(tip->gameObject()->Find("Panel/FullHintBtn"));
        ASSERT_TRUE(Shown(WindowName::Window_Tips));
        EXPECT_EQ(ads_->rewardShows, 0);
        auto* answer = Window<Window_Tips>(WindowName::Window_Tips);
        EXPECT_EQ(SpriteName(answer->m_TipImage.get()), "Tip" + std::to_string(n));
        EXPECT_TRUE(Active(answer->m_TipImage.get()));
        EXPECT_EQ(answer->m_contentText->text(), HintText(1001 + 2 * n));
        Tap(answer->gameObject()->Find("Panel/BtnClose"));
        EXPECT_FALSE(Shown(WindowName::Window_Tips));
        GameManager::Instance()->BackToStart();
        Steps(1);
    }
}

TEST_F(GameRoadTest, LastLevelsResultOffersTheOverButtonWhereNextStood) {
    BootAt(MissionName::Mission39);
    OpenFromStart(MissionName::Mission39);
    Window_Result* result = WinToResult();
    ASSERT_NE(result, nullptr);
    SceneObject* next = result->gameObject()->Find("SuccessGo/BtnNext");
    ASSERT_TRUE(Active(next));
    // The centre is measured while the next button is active and then kept as a plain point. The
    // second tap goes to the same point, so it reaches whatever button stands there after the last
    // level.
    const engine::Vector2 spot = CenterOf(next);
    TapAt(spot);
    Steps(2);
    ASSERT_NE(MissionManager::Instance()->m_MissionNow.get(), nullptr);
    EXPECT_EQ(MissionManager::Instance()->m_MissionNow->m_MissionName, MissionName::Mission40);

    // After the last level the same spot is the over button: home, the pages on, the offer.
    result = WinToResult();
    ASSERT_NE(result, nullptr);
    // The pointer from the first result is used again, so the test counts on the result window
    // being kept and reused between levels.
    EXPECT_FALSE(Active(next));
    EXPECT_TRUE(Active(result->gameObject()->Find("SuccessGo/BtnOver")));
    EXPECT_FALSE(engine::StoredSettings::HasKey("Mission41"));
    auto* start = Window<Window_Start>(WindowName::Window_Start);
    start->Btn_NextPrePage(-3);  // the pages back at the first, so the move on shows
    TapAt(spot);
    Steps(2);
    EXPECT_EQ(MissionManager::Instance()->m_MissionNow.get(), nullptr);
    EXPECT_FALSE(Shown(WindowName::Window_Result));
    EXPECT_TRUE(Shown(WindowName::Window_Start));
    // The step of -3 took the pages from index 3 back to 0, so an index of 1 can only come from
    // the over button's own move.
    EXPECT_EQ(start->m_PageIndex, 1);
    EXPECT_TRUE(Shown(WindowName::Window_AdRemove));
}

}  // namespace
}  // namespace windows_test
