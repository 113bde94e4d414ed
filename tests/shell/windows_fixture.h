// The windows tests' game over the real start-up: the packed window templates, the UI root,
// the window, level and sound managers, a scripted ad plug-in and a small level of the
// test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "analytics/TalkingDataGA.h"
#include "app/start_scene.h"
#include "core/build_setting.h"
#include "core/tools.h"
#include "game/levels/MissionBase.h"
#include "game/shell/EndWindows.h"
#include "game/shell/GameManager.h"
#include "game/shell/HintWindows.h"
#include "game/shell/MissionManager.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIRoot.h"
#include "game/shell/WindowManager.h"
#include "game/shell/Window_Common.h"
#include "game/shell/Window_Pause.h"
#include "game/shell/Window_Start.h"
#include "platform/engine/application.h"
#include "platform/engine/audio.h"
#include "platform/engine/bundle.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/startup.h"
#include "platform/engine/template.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/ui_types.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/case_names.h"
#include "tools/packer/packer.h"

namespace windows_test {

using engine::SceneObject;
using K_SDK::AdManager;

// A level of the test's own: a strip of three panels with one picture, and the menu button of
// the two levels that have one.
class TestLevel : public MissionBase, public ILevelMenuButton {
    ENGINE_TYPE(TestLevel, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<TestLevel>& c) {
        c.field("m_Offered", &TestLevel::m_Offered);
    }
    bool IsMenuButtonOffered() const override { return m_Offered; }
    void OnMenuButton() override {
        ++m_Actions;
        m_Offered = false;
    }
    bool m_Offered = true;
    int m_Actions = 0;
};

inline engine::Json LevelTemplate(const std::string& name, int panelNums) {
    const engine::Json stretch = {{"anchorMin", {0, 0}},
                                  {"anchorMax", {1, 1}},
                                  {"pivot", {0.5, 0.5}},
                                  {"pos", {0, 0}},
                                  {"size", {0, 0}}};
    return {{"name", name},
            {"rect", stretch},
            {"components",
             {{{"type", "TestLevel"},
               {"m_PanelsTrans", {{"ref", "Panels"}}},
               {"m_PanelNums", panelNums}}}},
            {"children",
             {{{"name", "Panels"},
               {"rect", stretch},
               {"children",
                {{{"name", "Picture"},
                  {"rect", stretch},
                  {"components", {{{"type", "Image"}, {"raycastTarget", true}}}}}}}}}}};
}

// Ads as a test scripts them: what is ready, and how a rewarded video ends.
class ScriptedAds : public K_SDK::IAdPlugin {
  public:
    enum class Reward { Complete, Fail, ClosedEarly };

    bool IsBannerReady(K_SDK::ADTYPE) override { return true; }
    void ShowBannerAd(K_SDK::ADTYPE) override { bannerUp = true; }
    void HideBannerAd() override { bannerUp = false; }
    bool IsCubeReady(K_SDK::ADTYPE) override { return true; }
    void ShowClueAd(K_SDK::ADTYPE) override { clueUp = true; }
    void HideClueAd() override { clueUp = false; }
    bool IsInterAdReady(K_SDK::ADTYPE) override { return true; }
    void ShowInterstitialAd(K_SDK::ADTYPE) override { ++interstitialShows; }
    bool IsRewardAdReady(K_SDK::ADTYPE) override { return rewardReady; }
    void ShowRewardAd(K_SDK::ADTYPE) override {
        ++rewardShows;
        AdManager* ads = AdManager::Instance();
        switch (reward) {
            case Reward::Complete:
                ads->OnRewardComplete();
                break;
            case Reward::Fail:
                ads->RewardFail();
                break;
            case Reward::ClosedEarly:
                ads->OnAdRewardClose();
                break;
        }
    }

    bool bannerUp = false;
    bool clueUp = false;
    bool rewardReady = false;
    Reward reward = Reward::Complete;
    int rewardShows = 0;
    int interstitialShows = 0;
};

inline constexpr const char* kWindows[] = {
    "Window_Start",   "Window_Common", "Window_Pause",     "Window_WakeUp",
    "Window_Dance",   "Window_Cry",    "Window_GirlSleep", "Window_Result",
    "Window_ShowTip", "Window_Tips",   "Window_CW",        "Window_AdRemove",
};

// The shell's packed test game with the real window templates and pictures, levels of the
// test's own ("Mission2" with two further panels) and a scripted ad plug-in.
class WindowsTest : public shell_test::ShellTest {
  protected:
    WindowsTest() {
        namespace fs = std::filesystem;
        engine::TypeRegistry::Get().Register<TestLevel>();
        const fs::path source = SHELL_TEST_SOURCE_CONTENT;
        for (const char* w : kWindows) {
            const std::string file = std::string("prefabs/") + w + ".template.json";
            SetFile(file, shell_test::ReadFile(source / file));
        }
        for (const auto& entry : fs::directory_iterator(source / "textures")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("ui_", 0) == 0)
                files["textures/" + name] = shell_test::ReadFile(entry.path());
        }
        for (const std::string& name : MissionNames())
            SetFile("prefabs/" + name + ".template.json",
                    LevelTemplate(name, name == "Mission2" ? 2 : 0).dump());
        const fs::path tone = dir / "effect_wakeup.wav";
        fs::create_directories(dir);
        std::string error;
        EXPECT_TRUE(packer::WriteTone(tone, 0.2f, 660, &error)) << error;
        files["sounds/effect_wakeup.wav"] = shell_test::ReadFile(tone);
        K_SDK::TalkingDataGA::eventCache().clear();
    }
    ~WindowsTest() override { AdManager::SetPlugin(nullptr); }

    // Starts the game with these stored settings, up to its start window.
    void BootWith(std::vector<std::pair<std::string, int>> settings = {}) {
        beforeBoot = [settings] {
            // Read afresh: the build settings may be this test's own.
            K_SDK::BuildSetting::ReLoad();
            for (auto& [key, value] : settings)
                engine::StoredSettings::SetInt(key, value);
        };
        AdManager::SetPlugin(ads_);
        Boot();
        ASSERT_TRUE(Shown(WindowName::Window_Start));
    }

    // Opens a level through the game manager, as the start window's button does.
    MissionBase* StartLevel(MissionName name) {
        GameManager::Instance()->StartMission(name, true);
        Steps(3);
        return dynamic_cast<MissionBase*>(MissionManager::Instance()->m_MissionNow.get());
    }
    // Lets the level window's loading card pass.
    void PassLoading() { StepSeconds(2); }

    void TapAt(engine::Vector2 screen) {
        auto& input = engine.input().manual().state;
        input.mousePosition = screen;
        input.mouseHeld = true;
        Steps(1);
        input.mouseHeld = false;
        Steps(1);
    }
    static engine::Vector2 CenterOf(SceneObject* object) {
        engine::Vector3 corners[4];
        object->rectTransform()->GetWorldCorners(corners);
        return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    }
    void Tap(SceneObject* object) {
        ASSERT_NE(object, nullptr);
        TapAt(CenterOf(object));
    }
    engine::NullAudioBackend& Audio() {
        return dynamic_cast<engine::NullAudioBackend&>(engine.audio().backend());
    }

    static bool Shown(WindowName name) { return WindowManager::Instance()->IsWindowActive(name); }
    static bool Active(engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
    static bool Active(SceneObject* o) { return o && o->activeInHierarchy(); }
    static int Stored(const std::string& key) { return engine::StoredSettings::GetInt(key, -1); }
    static bool Enabled(engine::Component* c) { return c && c->enabled(); }

    std::shared_ptr<ScriptedAds> ads_ = std::make_shared<ScriptedAds>();
};

// The windows test game with the shipped text and hint tables and the levels' loading and
// answer pictures, so what a window shows can be told apart level by level.
class GameRoadTest : public WindowsTest {
  protected:
    GameRoadTest() {
        namespace fs = std::filesystem;
        const fs::path source = SHELL_TEST_SOURCE_CONTENT;
        for (const char* table : {"gamedatas/LanguageText.json", "gamedatas/Tipsword.json"})
            SetFile(table, shell_test::ReadFile(source / table));
        for (const auto& entry : fs::directory_iterator(source / "textures")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("Loading", 0) == 0 || name.rfind("Tip", 0) == 0)
                files["textures/" + name] = shell_test::ReadFile(entry.path());
        }
    }

    // English texts, the given level unlocked, and these further settings.
    void BootAt(MissionName level, std::vector<std::pair<std::string, int>> more = {}) {
        more.emplace_back("Language", 2);
        more.emplace_back(MemberName(level), 1);
        BootWith(std::move(more));
    }

    // Opens the level as a player does: the start button, the page arrows, the level's button.
    MissionBase* OpenFromStart(MissionName level) {
        auto* start = Window<Window_Start>(WindowName::Window_Start);
        EXPECT_TRUE(Shown(WindowName::Window_Start));
        if (!start) return nullptr;
        SceneObject* root = start->gameObject();
        Tap(root->Find("BtnStart"));
        const int value = ValueOf(level);
        const int page = value / 10;
        while (start->m_PageIndex > page)
            Tap(root->Find("SelectPanel/PagePre"));
        while (start->m_PageIndex < page)
            Tap(root->Find("SelectPanel/PageNext"));
        Tap(root->Find("SelectPanel/Pages/Page" + std::to_string(page) + "/" + MemberName(level)));
        Steps(2);
        MissionBase* open =
            dynamic_cast<MissionBase*>(MissionManager::Instance()->m_MissionNow.get());
        EXPECT_TRUE(open && open->m_MissionName == level) << MemberName(level);
        return open;
    }

    // Ends the open level as a win and taps through the wake-up pictures to the result.
    Window_Result* WinToResult() {
        MissionBase* level =
            dynamic_cast<MissionBase*>(MissionManager::Instance()->m_MissionNow.get());
        EXPECT_NE(level, nullptr);
        if (!level) return nullptr;
        level->OpenWakeWindow(true, true, 0);
        Steps(2);
        auto* wake = Window<Window_WakeUp>(WindowName::Window_WakeUp);
        EXPECT_TRUE(Shown(WindowName::Window_WakeUp));
        if (!wake) return nullptr;
        Tap(wake->gameObject());
        Tap(wake->gameObject());
        EXPECT_TRUE(Shown(WindowName::Window_Result));
        return Window<Window_Result>(WindowName::Window_Result);
    }

    // A text of the shipped tables: the row keyed `key` in a language column, or a hint row.
    static std::string TableText(const std::string& key, int column) {
        auto table = engine::Json::parse(shell_test::SourceFile("gamedatas/LanguageText.json"),
                                         nullptr, false);
        for (const auto& row : table["Infos"])
            if (row["Texts"][0] == key) return row["Texts"][column].get<std::string>();
        ADD_FAILURE() << "no text " << key;
        return {};
    }
    static std::string HintText(int id) {
        auto table =
            engine::Json::parse(shell_test::SourceFile("gamedatas/Tipsword.json"), nullptr, false);
        for (const auto& row : table["tipsword"])
            if (row["ID"] == id) return row["TextCN"].get<std::string>();
        ADD_FAILURE() << "no hint row " << id;
        return {};
    }
    static std::string SpriteName(engine::Image* image) {
        return image && image->sprite ? image->sprite->name : std::string("(none)");
    }
};

}  // namespace windows_test
