// The UI root: fitting the layout to screens, the black veil and its callbacks, the pop-up
// mask and the input mask swallowing taps.
#include <gtest/gtest.h>

#include "game/shell/UIRoot.h"
#include "platform/engine/input.h"
#include "platform/engine/ui/event_system.h"
#include "tests/shell/shell_fixture.h"

namespace shell_test {
namespace {

TEST(ScreenFit, Table) {
    struct Case {
        int w, h;
        bool matchHeight;
        float sizeX, sizeY;
        bool is16Or9;
    } cases[] = {
        // Narrower than the layout: width matched, full size the canvas.
        {1080, 1920, false, 640, 1137.78f, false},  // exactly 16:9 is not "16 or 9"
        {720, 1280, false, 640, 1137.78f, false},
        {1080, 2340, false, 640, 1386.67f, true},
        // Wider: height matched; k = 1 and b = 2048 / 1136.
        {1536, 2048, true, 640 * 2048 / 1136.0f, 2048, false},
        // k = 2: 640 b (676) alone would leave strips on the 852-unit-wide canvas.
        {1800, 2400, true, 852, 1200, false},
        // Under 1136 pixels high: k is held at 1, so b stays defined.
        {480, 800, true, 681.6f, 1136, false},
        {640, 1136, true, 640, 1136, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        UIRoot::ScreenFit fit = UIRoot::FitScreen(c.w, c.h, {640, 1136});
        EXPECT_EQ(fit.matchHeight, c.matchHeight);
        EXPECT_NEAR(fit.fullScreenSize.x, c.sizeX, 0.01f);
        EXPECT_NEAR(fit.fullScreenSize.y, c.sizeY, 0.01f);
        EXPECT_EQ(fit.is16Or9, c.is16Or9);
        EXPECT_TRUE(std::isfinite(fit.fullScreenScale.x));
    }
    UIRoot::ScreenFit tablet = UIRoot::FitScreen(1536, 2048, {640, 1136});
    EXPECT_NEAR(tablet.fullScreenScale.x, 2048 / 1136.0f, 1e-5f);
    EXPECT_EQ(UIRoot::FitScreen(1080, 1920, {640, 1136}).fullScreenScale.x, 1);
}

TEST_F(ShellTest, UIRootFitsTheScreenAndSizesItsMasks) {
    beforeBoot = [this] {
        engine.screen().width = 1536;
        engine.screen().height = 2048;
    };
    Boot();
    UIRoot& root = *UIRoot::Instance();
    EXPECT_EQ(root.GetComponent<engine::CanvasScaler>()->matchWidthOrHeight, 1);
    EXPECT_EQ(root.m_LoadingBg->rectTransform()->sizeDelta(), root.m_FullScreenSize);
    EXPECT_EQ(root.m_PopCloseMask->rectTransform()->sizeDelta(), root.m_FullScreenSize);
    EXPECT_FALSE(root.m_isRemoveAllAd);
    // The veil starts transparent and lets taps through.
    EXPECT_EQ(root.m_LoadingBg->color().a, 0);
    EXPECT_FALSE(root.m_LoadingBg->raycastTarget());
    EXPECT_TRUE(log.Contains("屏幕宽:1536 屏幕高:2048"));
}

TEST_F(ShellTest, BlackVeilFadesAndKeepsEveryCallback) {
    Boot();
    UIRoot& root = *UIRoot::Instance();
    std::vector<std::string> calls;
    root.ShowBlack(false, [&] { calls.push_back("in1"); });
    StepSeconds(0.25f);
    EXPECT_TRUE(calls.empty());
    EXPECT_GT(root.m_LoadingBg->color().a, 0);
    EXPECT_TRUE(root.m_LoadingBg->raycastTarget());
    // A second request for the same end joins the first instead of dropping it.
    root.ShowBlack(false, [&] { calls.push_back("in2"); });
    StepSeconds(0.3f);
    EXPECT_EQ(calls, (std::vector<std::string>{"in1", "in2"}));
    EXPECT_EQ(root.m_LoadingBg->color().a, 1);
    // Already opaque: the callback comes at once.
    root.ShowBlack(false, [&] { calls.push_back("in3"); });
    EXPECT_EQ(calls.back(), "in3");
    // Turning round halfway runs the waiting callback rather than losing it.
    root.HideBlack(false, [&] { calls.push_back("out1"); });
    StepSeconds(0.1f);
    root.ShowBlack(false, [&] { calls.push_back("in4"); });
    EXPECT_EQ(calls.back(), "out1");
    StepSeconds(0.6f);
    EXPECT_EQ(calls.back(), "in4");
    root.HideBlack(true, [&] { calls.push_back("out2"); });
    EXPECT_EQ(calls.back(), "out2");
    EXPECT_EQ(root.m_LoadingBg->color().a, 0);
    EXPECT_FALSE(root.m_LoadingBg->raycastTarget());
}

TEST_F(ShellTest, LoadingVeilBlocksUntilClosed) {
    Boot();
    UIRoot& root = *UIRoot::Instance();
    root.ShowTransLoading();
    EXPECT_NEAR(root.m_LoadingBg->color().a, 0.4f, 1e-5f);
    EXPECT_TRUE(root.m_LoadingBg->raycastTarget());
    EXPECT_TRUE(root.m_LoadingSign->enabled());
    root.CloseLoading(true);
    EXPECT_FALSE(root.m_LoadingSign->enabled());
    EXPECT_FALSE(root.m_LoadingBg->raycastTarget());
    StepSeconds(1);
    EXPECT_GT(root.m_LoadingBg->color().a, 0);
    StepSeconds(1.1f);
    EXPECT_EQ(root.m_LoadingBg->color().a, 0);
    root.ShowLoading(true);
    EXPECT_EQ(root.m_LoadingBg->color().a, 1);
    root.CloseLoading(false);
    EXPECT_EQ(root.m_LoadingBg->color().a, 0);
}

// A level button under the input mask, standing in for anything a level shows.
class TapCounter : public engine::Component, public engine::IPointerClickHandler {
  public:
    void OnPointerClick(engine::PointerEventData&) override { ++taps; }
    int taps = 0;
};

TEST_F(ShellTest, InputMaskSwallowsTapsOnTheLevel) {
    Boot();
    UIRoot& root = *UIRoot::Instance();
    auto* target = engine::SceneObject::Create("Target", root.m_MissionPanel->gameObject(), true);
    target->rectTransform()->set_sizeDelta({200, 200});
    target->AddComponent<engine::Image>();
    auto* counter = target->AddComponent<TapCounter>();
    auto tap = [&] {
        auto& in = engine.input().manual().state;
        in.mousePosition = {320, 568};
        in.mouseHeld = true;
        Steps(1);
        in.mouseHeld = false;
        Steps(1);
    };
    tap();
    EXPECT_EQ(counter->taps, 1);
    root.m_InputMask->set_raycastTarget(true);
    tap();
    EXPECT_EQ(counter->taps, 1);
    root.m_InputMask->set_raycastTarget(false);
    tap();
    EXPECT_EQ(counter->taps, 2);
}

}  // namespace
}  // namespace shell_test
