// The level window: loading card, panel arrows, tap effect and the level's menu button.
#include "tests/shell/windows_fixture.h"

namespace windows_test {
namespace {

// Checks Window_Common over an open level: the loading card and the banner after it, the sliding
// panel strip, the tap effect and the menu. The window acts on the current level, so each test
// starts one before using it, and most let the card pass first. Results are read from the window's
// parts, the strip's position, the scripted ads and the test level's action counter.
TEST_F(WindowsTest, LoadingCardThenBannerUnlessTheLevelWasLeft) {
    BootWith();
    StartLevel(MissionName::Mission3);
    auto* common = Window<Window_Common>(WindowName::Window_Common);
    ASSERT_NE(common, nullptr);
    EXPECT_TRUE(Active(common->m_LoadingImage.get()));
    EXPECT_FALSE(ads_->bannerUp);
    PassLoading();
    EXPECT_FALSE(Active(common->m_LoadingImage.get()));
    EXPECT_FALSE(Active(common->m_LoadingBg.get()));
    EXPECT_TRUE(ads_->bannerUp);

    // Leaving during the card: no banner over the start window.
    StartLevel(MissionName::Mission3);
    GameManager::Instance()->BackToStart();
    // Cleared by hand after leaving, so only a late show from the abandoned loading card could set
    // it again.
    ads_->bannerUp = false;
    PassLoading();
    EXPECT_FALSE(ads_->bannerUp);
}

TEST_F(WindowsTest, PanelArrowsOverThreePanels) {
    BootWith();
    // Mission2's template is the one with two further panels, giving indexes 0 to 2.
    MissionBase* level = StartLevel(MissionName::Mission2);
    ASSERT_NE(level, nullptr);
    PassLoading();
    auto* common = Window<Window_Common>(WindowName::Window_Common);
    const float x0 = level->m_PanelsTrans->anchoredPosition().x;
    struct Case {
        // A move of 0 checks the opening state. The rows build on each other: the second +1
        // reaches index 2, and the third must stay there.
        int move;
        int index;
        bool pre, next;
    } cases[] = {{0, 0, false, true},  {+1, 1, true, true}, {+1, 2, true, false},
                 {+1, 2, true, false}, {-1, 1, true, true}, {-1, 0, false, true}};
    for (const Case& c : cases) {
        if (c.move) common->Btn_PanelMove(c.move);
        // Long enough for a slide to finish, so the position can be compared exactly.
        StepSeconds(0.6f);
        EXPECT_EQ(common->m_PanelIndex, c.index);
        EXPECT_EQ(Enabled(common->m_PanelPre.get()), c.pre) << c.index;
        EXPECT_EQ(Enabled(common->m_PanelNext.get()), c.next) << c.index;
        // One panel is 640 units wide, so index 2 puts the strip at x0 - 1280.
        EXPECT_FLOAT_EQ(level->m_PanelsTrans->anchoredPosition().x, x0 - 640.0f * c.index);
    }
    // Two taps inside one slide still end on a page.
    common->Btn_PanelMove(+1);
    StepSeconds(0.2f);
    common->Btn_PanelMove(+1);
    StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(level->m_PanelsTrans->anchoredPosition().x, x0 - 1280.0f);
}

TEST_F(WindowsTest, TapEffectOnlyOffTheUi) {
    BootWith();
    MissionBase* level = StartLevel(MissionName::Mission3);
    ASSERT_NE(level, nullptr);
    PassLoading();
    auto* common = Window<Window_Common>(WindowName::Window_Common);
    engine::RectTransform* effect = common->m_ClickEffectTrans.get();
    EXPECT_FLOAT_EQ(effect->localScale().x, 0);  // starts hidden

    SceneObject* help = common->gameObject()->Find("BtnHelp");
    // The button belongs to the UI, so the effect stays hidden. The hint window is closed
    // afterwards to keep it from covering the next tap.
    Tap(help);
    EXPECT_FLOAT_EQ(effect->localScale().x, 0);
    WindowManager::Instance()->CloseWindow(WindowName::Window_ShowTip);

    const engine::Vector2 picture{320, 500};
    // The level's picture is a raycast target too, yet a tap on it must still show the effect.
    TapAt(picture);
    EXPECT_GT(effect->localScale().x, 0.5f);
    EXPECT_NEAR(effect->position().x, picture.x, 0.5f);
    EXPECT_NEAR(effect->position().y, picture.y, 0.5f);
    StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(effect->localScale().x, 0);
}

TEST_F(WindowsTest, MenuOffersTheLevelsOwnButtonUntilUsed) {
    BootWith();
    struct Case {
        MissionName level;
        bool exchange, spring;
    } cases[] = {{MissionName::Mission15, true, false},
                 {MissionName::Mission37, false, true},
                 {MissionName::Mission3, false, false}};
    for (const Case& c : cases) {
        // Every test level starts out offering its button, so Mission3 showing neither proves that
        // the window also goes by which level is open.
        auto* level = dynamic_cast<TestLevel*>(StartLevel(c.level));
        ASSERT_NE(level, nullptr);
        auto* common = Window<Window_Common>(WindowName::Window_Common);
        common->Btn_OtherOpen();
        EXPECT_TRUE(Active(common->m_OtherCloseImage.get()));
        EXPECT_EQ(Active(common->m_ExchangeImage.get()), c.exchange) << MemberName(c.level);
        EXPECT_EQ(Active(common->m_SpringImage.get()), c.spring) << MemberName(c.level);
        if (c.exchange) common->Btn_Exchange();
        if (c.spring) common->Btn_Spring();
        EXPECT_EQ(level->m_Actions, c.exchange || c.spring ? 1 : 0);
        // The level's button closes the menu after its action.
        EXPECT_EQ(Active(common->m_OtherCloseImage.get()), !(c.exchange || c.spring));
        // Using the button withdrew the level's offer, so a reopened menu must show neither
        // picture.
        common->Btn_OtherOpen();
        EXPECT_FALSE(Active(common->m_ExchangeImage.get()));
        EXPECT_FALSE(Active(common->m_SpringImage.get()));
        common->Btn_OtherClose();
    }
}

}  // namespace
}  // namespace windows_test
