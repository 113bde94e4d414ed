// The real game for level tests: the packed content, the start scene and the services, booted
// to the start window, with the input script's commands at hand and a count of the end
// windows that open.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "game/levels/MissionBase.h"
#include "game/shell/EndWindows.h"
#include "game/shell/MissionName.h"
#include "game/shell/WindowManager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/ui/graphic.h"
#include "platform/runner/script_runner.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_dir.h"

namespace level_test {

// Counts how often each end window opens (goes from hidden to shown), frame by frame.
class EndWindowWatch : public engine::Component {
    ENGINE_TYPE(EndWindowWatch, engine::Component)
  public:
    void LateUpdate() override;
    // Openings of the windows that end a level (a result window counted only when no end
    // window led to it).
    int Endings() const;
    int Opened(WindowName name) const;

  private:
    std::map<WindowName, int> opened_;
    std::map<WindowName, bool> shown_;
    int ledToResult_ = 0;    // end windows whose result window has not opened yet
    int directResults_ = 0;  // result windows opened with no end window before them
};

// Logged by the level base when a level that has ended is asked to end again.
inline constexpr const char* kSecondEnding = "已经结束";

// How many of the bag's slots hold the item.
int BagCount(const std::string& item);
// A picture's alpha; -1 without one.
float Alpha(const engine::Graphic* graphic);
template <class T>
float Alpha(const engine::Ref<T>& graphic) {
    return Alpha(static_cast<const engine::Graphic*>(graphic.get()));
}
// Whether the element's rect lies wholly on the screen.
bool OnScreen(const engine::RectTransform* rect);
// Warnings and errors logged so far (a template field that did not bind, a missing picture).
std::string Complaints(const engine::LogCapture& log);

class LevelGame : public test_support::EngineTest {
  protected:
    // Boots the game to its start window.
    void SetUp() override;
    void TearDown() override;

    // Opens level n (1 to 40) as the start window would, and steps past its loading card.
    void OpenLevel(int n);
    // Runs input script lines (the game's commands included) from the current frame;
    // answers the runner's exit code, with its complaints in errors.
    int Run(const std::string& text, const std::string& name = "script");
    void StepSeconds(float seconds);
    // Steps until done() holds, for at most the given seconds; answers done().
    template <class F>
    bool StepUntil(F done, float seconds) {
        for (int i = 0; i < runner::ScriptRunner::FramesFor(seconds) && !done(); ++i)
            engine.Step(runner::kFrameSeconds);
        return done();
    }
    bool Shown(WindowName name) const;
    Window_Result* Result() const;
    // The open level's component, of its own type.
    template <class T>
    T* Level() const {
        return dynamic_cast<T*>(CurrentLevel());
    }
    MissionBase* CurrentLevel() const;
    int Endings() const { return watch->Endings(); }

    test_support::TempDir dir{"level-test"};
    runner::SceneScriptWorld world;
    EndWindowWatch* watch = nullptr;
    std::string errors;
};

}  // namespace level_test
