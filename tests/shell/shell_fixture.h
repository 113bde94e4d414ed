// A small packed game for the shell's tests: fixture tables, the real UIRoot template, test
// windows and levels, packed into bundles in a scratch folder, and an engine booted on it
// through GameManager as the start scene would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "game/shell/GameManager.h"
#include "game/shell/WindowManager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace shell_test {

// A window that counts its steps, standing in for the real windows.
class CountingWindow : public WindowBase {
    ENGINE_TYPE(CountingWindow, WindowBase)
  public:
    void Init(WindowName Name) override {
        WindowBase::Init(Name);
        ++inits;
    }
    void Open() override {
        WindowBase::Open();
        ++opens;
    }
    void Close() override {
        WindowBase::Close();
        ++closes;
    }
    int inits = 0;
    int opens = 0;
    int closes = 0;
};

class ShellTest : public test_support::EngineTest {
  protected:
    ShellTest();
    ~ShellTest() override;

    // Replaces (or with an empty text removes) a content file before Boot, by its path below
    // the content folder ("gamedatas/BagItems.json").
    void SetFile(const std::string& path, const std::string& text);
    // Packs the content, starts the platform and the start scene, and steps until
    // GameManager.Init has run (or, when not expected to, for a second).
    void Boot(bool expectInit = true);
    void Steps(int n, float dt = 1.0f / 60);
    void StepSeconds(float seconds, float dt = 1.0f / 60);

    WindowManager& windows() { return *WindowManager::Instance(); }
    template <class T = CountingWindow>
    T* Window(WindowName name) {
        return dynamic_cast<T*>(windows().FindWindow(name));
    }

    test_support::TempDir dir{"shell-test"};
    std::map<std::string, std::string> files;
    // Runs after the platform started, before the scene boots (stored settings, screen...).
    std::function<void()> beforeBoot;
};

// A level template: a level with the given panels and two pop-ups, "PopA" (400 x 300) and
// "PopB" (300 x 200, cut out), and a panel "Panel" that opens behind the veil.
std::string LevelTemplate(const std::string& name, int panelNums = 0);
// A file's bytes (empty when it can't be read), and those of a file of the game's own
// content folder by its path below it ("prefabs/Window_Bag.template.json").
using test_support::ReadFile;
std::string SourceFile(const std::string& path);
// A window template of the counting window at the given depth.
std::string WindowTemplate(const std::string& name, int depth);

}  // namespace shell_test
