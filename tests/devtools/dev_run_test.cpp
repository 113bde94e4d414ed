// The developer tools as the game's start-up installs them: in a developer run F2 opens the
// panel, F3 shows and hides the console, and the SDK test page's listeners fire; in a normal
// run the keys do nothing and nothing of the tools is made but the inert manager.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstdlib>
#include <string>
#include <utility>

#include "ads/MaxSdkAdapter.h"
#include "app/start_scene.h"
#include "core/EventCenter.h"
#include "devtools/DevGUI.h"
#include "devtools/DevelopeManager.h"
#include "devtools/LogToScreen.h"
#include "devtools/sdk/DevPages.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/gui.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/ui/ui_types.h"
#include "platform/render/renderer.h"
#include "platform/vendor/fake_mediation_sdk.h"
#include "platform/vendor/local_notifications.h"
#include "tests/support/temp_dir.h"

namespace devtools_test {
namespace {

using Korvane::Core::EventCenter;
using Korvane::Core::EventCenterName;
using Korvane::Develope::Dev_SDKTest;
using Korvane::Develope::DevelopeManager;
using Korvane::Develope::DevGUIRenderer;
using Korvane::Develope::LogToScreen;

// Boots an empty scene through the real start-up hooks, in a developer or a normal run, with input
// and clicks fed in by hand.
class DevRun : public ::testing::Test {
  protected:
    explicit DevRun(bool developer) {
        // Set ahead of the services and start-up hooks, which install the tools according to it.
        DevelopeManager::SetDeveloperRun(developer);
        engine::Application::set_persistentDataPath(dir.path().string());
        engine::RegisterUiTypes();
        game::InstallServices();
        engine.RegisterScene("Dev", [] {});
        engine::TypeRegistry::Get().InstallStartupHooks(engine);
        engine.Boot("Dev");
        Steps(2);
    }
    // The flag is static and outlives the fixture, so it is put back for the next test in the same
    // process.
    ~DevRun() override { DevelopeManager::SetDeveloperRun(false); }

    void Steps(int frames) {
        for (int i = 0; i < frames; ++i)
            engine.Step(1.0f / 60);
    }
    // The key held for one frame, then let go.
    void Press(engine::KeyCode key) {
        // Replaces the whole set of held keys. The second frame, with nothing held, lets the same
        // key count as a new press next time.
        engine.input().manual().state.keysHeld = {key};
        Steps(1);
        engine.input().manual().state.keysHeld.clear();
        Steps(1);
    }
    // A click on the GUI control of the last frame with that caption or path.
    bool PressGui(const std::string& name) {
        // Works on the controls recorded in the last frame, so the control must already have been
        // drawn; otherwise the result is false and nothing is pressed.
        auto found = engine.gui().Find(name, true);
        if (found.empty()) return false;
        const engine::Vector2 at = found.front()->pressPoint();
        auto& state = engine.input().manual().state;
        // The GUI measures y from the top and the mouse from the bottom: on a screen 720 high, a
        // control at y 100 is pressed at 620.
        state.mousePosition = {at.x, static_cast<float>(engine.screen().height) - at.y};
        state.mouseHeld = true;
        Steps(1);
        state.mouseHeld = false;
        // Two frames after letting go, so that the control's effect shows in the records the tests
        // read next.
        Steps(2);
        return true;
    }
    // Null both without a manager and with one that carries no console, as in a normal run.
    LogToScreen* Console() {
        DevelopeManager* m = DevelopeManager::Instance();
        return m ? m->gameObject()->GetComponent<LogToScreen>() : nullptr;
    }

    // Members are destroyed in reverse order, so the engine is gone before its data directory is.
    // The log capture exists before the constructor body runs and therefore also holds the
    // start-up lines.
    test_support::TempDir dir{"devtools-run"};
    engine::Engine engine;
    engine::LogCapture log;
};

class DeveloperRun : public DevRun {
  protected:
    DeveloperRun() : DevRun(true) {}
};
class NormalRun : public DevRun {
  protected:
    NormalRun() : DevRun(false) {}
};

// Checks both the page's tree and what the GUI drew, as an entry can exist in the tree without
// being shown.
TEST_F(DeveloperRun, F2OpensAndClosesThePanelOnItsRootPage) {
    ASSERT_NE(DevelopeManager::Instance(), nullptr);
    EXPECT_EQ(DevelopeManager::Instance()->gameObject()->name(), "[DeveloperManager]");
    Press(engine::KeyCode::F3);  // the console, open from the start, lies over the panel
    Press(engine::KeyCode::F2);
    ASSERT_TRUE(DevGUIRenderer::IsOpen());
    ASSERT_NE(DevGUIRenderer::root(), nullptr);
    const auto* root = DevGUIRenderer::root().get();
    for (const char* entry : {"关闭", "Max调试1", "Max调试2", "Test", "Popups"})
        EXPECT_NE(root->FindChild(entry), nullptr) << entry;
    EXPECT_TRUE(engine.gui().Shows("关闭"));
    EXPECT_TRUE(engine.gui().Shows("Test"));
    Press(engine::KeyCode::F2);
    EXPECT_FALSE(DevGUIRenderer::IsOpen());
    EXPECT_FALSE(engine.gui().Shows("Max调试1"));
}

TEST_F(DeveloperRun, TheMediationPluginsButtonsOpenItsDebuggers) {
    // The plug-in is registered 3.4 s after the first scene.
    Steps(4 * 60);
    auto adapter = MaxSdkAdapter::Adapter();
    ASSERT_NE(adapter, nullptr);
    auto* sdk = dynamic_cast<vendor::FakeMediationSdk*>(&adapter->sdk());
    ASSERT_NE(sdk, nullptr);
    // Hides the console, which would otherwise lie over the panel and its buttons.
    Press(engine::KeyCode::F3);
    Press(engine::KeyCode::F2);
    ASSERT_TRUE(PressGui("Max调试1"));
    EXPECT_EQ(sdk->mediationDebuggerCount(), 1);
    // Shows that the first button opened its own debugger and not both.
    EXPECT_EQ(sdk->creativeDebuggerCount(), 0);
    ASSERT_TRUE(PressGui("Max调试2"));
    EXPECT_EQ(sdk->creativeDebuggerCount(), 1);
}

TEST_F(DeveloperRun, TheConsoleHearsTheLogAndF3HidesAndShowsIt) {
    LogToScreen* console = Console();
    ASSERT_NE(console, nullptr);
    engine::LogInfo("a line for the console");
    Steps(1);
    // Asserted because back() on an empty list is undefined.
    ASSERT_FALSE(console->logs().empty());
    EXPECT_EQ(console->logs().back().message, "a line for the console");
    EXPECT_TRUE(engine.gui().Shows("Console"));
    Press(engine::KeyCode::F3);
    EXPECT_FALSE(console->windowShown());
    EXPECT_FALSE(engine.gui().Shows("Console"));
    Press(engine::KeyCode::F3);
    EXPECT_TRUE(console->windowShown());
}

// Close is pressed last, since the toolbar disappears with the window.
TEST_F(DeveloperRun, TheConsolesToolbarCollapsesClearsAndCloses) {
    LogToScreen* console = Console();
    ASSERT_NE(console, nullptr);
    for (const auto& [caption, tooltip] :
         {std::pair{"Clear", "Clear the contents of the console."},
          std::pair{"Collapse", "Hide repeated messages."}, std::pair{"Close", "Hide Consolo."}}) {
        // Tries the path inside the console window first, then the bare caption.
        auto found = engine.gui().Find(std::string("Console/") + caption);
        if (found.empty()) found = engine.gui().Find(caption);
        ASSERT_FALSE(found.empty()) << caption;
        EXPECT_EQ(found.front()->tooltip, tooltip);
        // All three buttons have to belong to the same window, number 1.
        EXPECT_EQ(found.front()->windowId, 1);
    }
    engine::LogInfo("again");
    engine::LogInfo("again");
    Steps(1);
    ASSERT_TRUE(PressGui("Collapse"));
    EXPECT_TRUE(console->collapse);
    EXPECT_TRUE(engine.gui().Find("Collapse").front()->on);
    ASSERT_TRUE(PressGui("Clear"));
    // PressGui has run three frames by now, so this also needs nothing to be logged in them after
    // the clearing.
    EXPECT_TRUE(console->logs().empty());
    ASSERT_TRUE(PressGui("Close"));
    EXPECT_FALSE(console->windowShown());
    EXPECT_FALSE(engine.gui().Shows("Console"));
}

TEST_F(DeveloperRun, TheTestPagesListenersFireOnTheirEvents) {
    // Opening the panel is what starts the test page; the log line checked below is the sign that
    // it has started.
    Press(engine::KeyCode::F2);
    ASSERT_TRUE(DevGUIRenderer::IsOpen());
    EXPECT_TRUE(log.Contains("=========Test.Start()=============="));
    // The std::string is spelled out because std::any keeps the exact type: a bare literal would
    // be stored as a const char* and a cast to std::string would fail.
    EventCenter::SendEvent(EventCenterName::PlayVideoName, std::any(std::string("A_Auto")));
    EXPECT_TRUE(log.Contains("=========================播放 A_Auto 广告"));
    EventCenter::SendEvent(EventCenterName::RewardClose);
    EXPECT_EQ(Dev_SDKTest::Report().text, "激励视频关闭了");
    // The ad facade still hears the close too.
    EXPECT_TRUE(log.Contains("====:激励广告关闭回调!"));
    // Sent again, they are still there.
    Dev_SDKTest::Report().text.clear();
    // The report was emptied first, so the text below can only come from this second event.
    EventCenter::SendEvent(EventCenterName::RewardClose);
    EXPECT_EQ(Dev_SDKTest::Report().text, "激励视频关闭了");
}

TEST_F(DeveloperRun, ATappedNotificationReachesTheTestPage) {
    Press(engine::KeyCode::F2);
    vendor::LocalNotifications::SimulateClick("n7");
    EXPECT_EQ(Dev_SDKTest::Report().text, "这是点击通知的ID:n7");
    EXPECT_TRUE(log.Contains("===OnNotificationClick===:n7"));
    // Reached even when a check above fails, as those are EXPECTs, so the simulated click isn't
    // left behind for later tests.
    vendor::LocalNotifications::Reset();
}

// The pixels of a screenshot's rect (screen pixels, origin top-left) near a colour.
int PixelsNear(SDL_Surface* shot, engine::Rect rect, engine::Color colour) {
    int near = 0;
    // The rect is cut to the picture, so a control partly outside can't lead to reads beyond the
    // pixels: an x of -5 starts at 0.
    const int x0 = std::max(0, static_cast<int>(rect.x));
    const int y0 = std::max(0, static_cast<int>(rect.y));
    const int x1 = std::min(shot->w, static_cast<int>(rect.x + rect.width));
    const int y1 = std::min(shot->h, static_cast<int>(rect.y + rect.height));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Rows are stepped by pitch, which may be larger than width times 4.
            const auto* p = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch + x * 4;
            // The wide tolerance lets in part of the smoothed glyph edges: for a channel of 1.0,
            // values from 196 up count.
            auto close = [](Uint8 v, float c) { return std::abs(v - c * 255) < 60; };
            if (close(p[0], colour.r) && close(p[1], colour.g) && close(p[2], colour.b)) ++near;
        }
    return near;
}

TEST_F(DeveloperRun, AScreenshotOfThePanelShowsItsCaptions) {
    Press(engine::KeyCode::F3);
    Press(engine::KeyCode::F2);
    const std::string path = (dir / "panel.png").string();
    ASSERT_TRUE(render::Screenshot(engine, path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    // IMG_Load keeps the file's own pixel format; PixelsNear needs four bytes a pixel in the order
    // red, green, blue, alpha.
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // Freed before the assert, which would leave the test early.
    SDL_FreeSurface(loaded);
    ASSERT_NE(shot, nullptr);
    // Equal widths mean that a control's rect can be used directly as pixels of the picture.
    EXPECT_EQ(shot->w, engine.screen().width);
    for (const char* caption : {"关闭", "Max调试1", "Max调试2", "Test", "Popups"}) {
        auto found = engine.gui().Find(caption);
        ASSERT_FALSE(found.empty()) << caption;
        const engine::GuiRecord& r = *found.front();
        EXPECT_EQ(r.kind, engine::GuiControlKind::Button) << caption;
        // The caption's strokes in the text colour, over the button's background.
        const int text = PixelsNear(shot, r.rect, r.textColor);
        // More than 10 matching pixels show that a caption was drawn. Fewer than half of the
        // button show that the match isn't just its background: for 200 by 40 pixels the limit is
        // 4000.
        EXPECT_GT(text, 10) << caption;
        EXPECT_LT(text, static_cast<int>(r.rect.width * r.rect.height) / 2) << caption;
    }
    SDL_FreeSurface(shot);
}

TEST_F(NormalRun, TheKeysDoNothingAndNoConsoleIsMade) {
    ASSERT_NE(DevelopeManager::Instance(), nullptr);
    Press(engine::KeyCode::F2);
    Press(engine::KeyCode::F3);
    EXPECT_FALSE(DevGUIRenderer::IsOpen());
    EXPECT_EQ(DevGUIRenderer::root(), nullptr);
    EXPECT_EQ(Console(), nullptr);
    // Opening the panel by a direct call is refused as well, so the normal run doesn't depend on
    // the keys alone.
    DevelopeManager::Instance()->Open();
    EXPECT_FALSE(DevGUIRenderer::IsOpen());
    EXPECT_FALSE(engine.gui().Shows("关闭"));
}

}  // namespace
}  // namespace devtools_test
