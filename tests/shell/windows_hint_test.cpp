// The hint windows: the hint button, rewards and the earned answer.
#include "tests/shell/windows_fixture.h"

namespace windows_test {
namespace {

// Exercises the path from the hint button to the hint and the full answer, with the ad plug-in
// scripted to pay, fail or close early. A click may ask for a rating, show a rewarded video or
// open an answer already earned. Rewards come back in a later engine step, so the tests step
// before checking. What was earned lives in stored keys made of the level name plus "Tip" or
// "TipFull", while ads_ records which ads are up.
TEST_F(WindowsTest, HintButtonTable) {
    // The dialogs share Window_CW: Rate shows its yes/no group, AdNotReady its single OK group.
    enum class Dialog { None, Rate, AdNotReady };
    struct Case {
        const char* name;
        MissionName level;
        // Stored as IsApprise. With 0, Mission4 still goes straight to the ad while Mission5 asks
        // for a rating first; with 1, Mission5 goes to the ad too.
        int apprise;
        // With no ad ready the click has no visible effect, unlike an ad that starts and then
        // fails, which brings up a dialog and an event.
        bool ready;
        ScriptedAds::Reward reward;
        Dialog dialog;
        bool hint;
        const char* event;  // the analytics parameter, if any
    } cases[] = {
        {"early level, ad ready", MissionName::Mission4, 0, true, ScriptedAds::Reward::Complete,
         Dialog::None, true, "看广告"},
        {"rated, ad ready", MissionName::Mission5, 1, true, ScriptedAds::Reward::Complete,
         Dialog::None, true, "看广告"},
        {"not rated", MissionName::Mission5, 0, true, ScriptedAds::Reward::Complete, Dialog::Rate,
         false, nullptr},
        {"no ad ready", MissionName::Mission2, 1, false, ScriptedAds::Reward::Complete,
         Dialog::None, false, nullptr},
        {"ad fails", MissionName::Mission2, 1, true, ScriptedAds::Reward::Fail, Dialog::AdNotReady,
         false, "看广告失败"},
        {"closed without reward", MissionName::Mission2, 1, true, ScriptedAds::Reward::ClosedEarly,
         Dialog::None, false, nullptr},
    };
    BootWith();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLevel(c.level);
        engine::StoredSettings::SetInt("IsApprise", c.apprise);
        // Levels repeat between rows. Without this, the hint Mission5 earns in the "rated" row
        // would still be there in the "not rated" row. It must go before the window opens and
        // reads its state.
        engine::StoredSettings::DeleteKey(MemberName(c.level) + "Tip");
        ads_->rewardReady = c.ready;
        ads_->reward = c.reward;
        // Events pile up over the rows, and the check below wants exactly one from this row.
        K_SDK::TalkingDataGA::eventCache().clear();
        auto* tip =
            WindowManager::Instance()->OpenWindow<Window_ShowTip>(WindowName::Window_ShowTip);
        tip->OnClickHint();
        Steps(3);
        EXPECT_EQ(Stored(MemberName(c.level) + "Tip") == 1, c.hint);
        EXPECT_EQ(Active(tip->m_titleBg.get()), c.hint);
        EXPECT_EQ(tip->m_fullHintBtn->interactable, c.hint);
        auto* cw = Window<Window_CW>(WindowName::Window_CW);
        // The first rows open no dialog, so a missing window counts as none shown.
        const bool dialog = cw && Active(cw);
        EXPECT_EQ(dialog, c.dialog != Dialog::None);
        if (c.dialog == Dialog::AdNotReady) {
            EXPECT_EQ(cw->m_CWContent->text(), "广告尚未就绪，请稍后再试！");
            EXPECT_TRUE(Active(cw->m_CWOkGo.get()));
            EXPECT_FALSE(Active(cw->m_CWYNGo.get()));
        }
        if (c.dialog == Dialog::Rate) {
            EXPECT_TRUE(Active(cw->m_CWYNGo.get()));
            // Holds only because the counter is set back to 0 at the end of each row.
            EXPECT_EQ(ads_->rewardShows, 0);
            // Agreeing to rate grants the hint at once, without an ad.
            cw->Btn_CWYes();
            EXPECT_EQ(Stored("IsApprise"), 1);
            EXPECT_EQ(Stored(MemberName(c.level) + "Tip"), 1);
            EXPECT_TRUE(Active(tip->m_titleBg.get()));
            EXPECT_FALSE(engine::Application::openedURLs().empty());
        }
        const auto& events = K_SDK::TalkingDataGA::eventCache();
        if (c.event) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].eventID, "reg");
            EXPECT_EQ(events[0].parameters.count(c.event), 1u);
        } else {
            EXPECT_TRUE(events.empty());
        }
        if (cw) cw->Close();
        tip->Close();
        ads_->rewardShows = 0;
    }
}

TEST_F(WindowsTest, RewardForALevelLeftMeanwhileIsDropped) {
    BootWith();
    StartLevel(MissionName::Mission2);
    ads_->rewardReady = true;
    ads_->reward = ScriptedAds::Reward::Complete;
    auto* tip = WindowManager::Instance()->OpenWindow<Window_ShowTip>(WindowName::Window_ShowTip);
    tip->OnClickHint();  // the result arrives in the ad facade's next step
    // Leaves before any step has run, so the reward is still on its way.
    GameManager::Instance()->BackToStart();
    // StartLevel runs three steps itself, so the reward arrives around the change to Mission3.
    // Neither the level left nor the one now open may receive it.
    StartLevel(MissionName::Mission3);
    Steps(3);
    EXPECT_FALSE(engine::StoredSettings::HasKey("Mission2Tip"));
    EXPECT_FALSE(engine::StoredSettings::HasKey("Mission3Tip"));
}

TEST_F(WindowsTest, EarnedAnswerOpensWithoutAdAndClosingBringsBackTheCentreSquare) {
    // The first hint is stored as earned, so the full answer's button is usable as soon as the
    // hint window opens.
    BootWith({{"Mission6Tip", 1}, {"IsApprise", 1}});
    StartLevel(MissionName::Mission6);
    auto* result = WindowManager::Instance()->OpenWindow<Window_Result>(WindowName::Window_Result);
    result->Open(false);
    ASSERT_TRUE(ads_->clueUp);
    result->Btn_GetHint();
    // The hint window covers the result, so the square ad comes down until the player is back
    // there.
    EXPECT_FALSE(ads_->clueUp);
    auto* tip = Window<Window_ShowTip>(WindowName::Window_ShowTip);
    ASSERT_TRUE(Shown(WindowName::Window_ShowTip));
    EXPECT_TRUE(Active(tip->m_titleBg.get()));
    EXPECT_TRUE(tip->m_fullHintBtn->interactable);

    // The answer for a rewarded video, then again without one.
    ads_->rewardReady = true;
    tip->OnClickFullHint();
    Steps(3);
    EXPECT_EQ(Stored("Mission6TipFull"), 1);
    EXPECT_EQ(ads_->rewardShows, 1);
    ASSERT_TRUE(Shown(WindowName::Window_Tips));
    EXPECT_FALSE(Shown(WindowName::Window_ShowTip));
    // Moving from the hint window to the answer closes the first, but must not restore the square:
    // the result is still covered.
    EXPECT_FALSE(ads_->clueUp);
    WindowManager::Instance()->CloseWindow(WindowName::Window_Tips);
    EXPECT_TRUE(ads_->clueUp);

    result->Btn_GetHint();
    EXPECT_TRUE(Active(tip->m_haveFullHintText.get()));
    EXPECT_FALSE(Active(tip->m_fullHintText.get()));
    // With no ad available, the answer can only open because Mission6TipFull is stored. No steps
    // are needed this time, and the count of shows stays at 1.
    ads_->rewardReady = false;
    tip->OnClickFullHint();
    EXPECT_TRUE(Shown(WindowName::Window_Tips));
    EXPECT_EQ(ads_->rewardShows, 1);

    // Closing the hint window itself over the result also gives the square back.
    WindowManager::Instance()->CloseWindow(WindowName::Window_Tips);
    result->Btn_GetHint();
    EXPECT_FALSE(ads_->clueUp);
    tip->Btn_CloseWindow();
    EXPECT_TRUE(ads_->clueUp);
}

}  // namespace
}  // namespace windows_test
