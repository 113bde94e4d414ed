// The pause window: time held, ads swapped.
#include "tests/shell/windows_fixture.h"

namespace windows_test {
namespace {

TEST_F(WindowsTest, PauseHoldsTimeAndSwapsTheAds) {
    BootWith();
    StartLevel(MissionName::Mission3);
    PassLoading();
    // The banner has to be up first, or the later check that pausing took it down would hold
    // without any swap having happened.
    ASSERT_TRUE(ads_->bannerUp);
    engine.SetApplicationPaused(true);
    ASSERT_TRUE(Shown(WindowName::Window_Pause));
    SoundManager* sound = SoundManager::Instance();
    EXPECT_FALSE(ads_->bannerUp);
    EXPECT_TRUE(ads_->clueUp);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(sound->m_ASBGM->pitch(), 0);
    EXPECT_EQ(sound->m_ASEffect->pitch(), 0);

    // The button has to answer while the time scale is 0, since this tap is what sets it back to
    // 1.
    Tap(Window<Window_Pause>(WindowName::Window_Pause)->gameObject()->Find("Panel/BtnContinue"));
    EXPECT_FALSE(Shown(WindowName::Window_Pause));
    EXPECT_TRUE(ads_->bannerUp);
    EXPECT_FALSE(ads_->clueUp);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(sound->m_ASBGM->pitch(), 1);
}

TEST_F(WindowsTest, PauseDuringTheLoadingCardShowsNoBannerOnClose) {
    BootWith();
    StartLevel(MissionName::Mission3);
    engine.SetApplicationPaused(true);
    auto* pause = Window<Window_Pause>(WindowName::Window_Pause);
    ASSERT_NE(pause, nullptr);
    pause->Close();
    // The card is still up, so closing the pause window must not bring the banner. It comes once
    // PassLoading has let the card run out.
    EXPECT_FALSE(ads_->bannerUp);
    PassLoading();
    EXPECT_TRUE(ads_->bannerUp);
}

}  // namespace
}  // namespace windows_test
