// The game's windows over the real start-up: the packed window templates, the UI root, the
// window, level and sound managers, a scripted ad plug-in and a small level of the test's own.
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

namespace {

using engine::SceneObject;
using K_SDK::AdManager;

// A level of the test's own: a strip of three panels with one picture, and the menu button of
// the two levels that have one.
class TestLevel : public MissionBase, public ILevelMenuButton {
    ENGINE_TYPE(TestLevel, MissionBase)
  public:
    // Only m_Offered is registered as a template field. LevelTemplate does not set it, so each
    // level made from it starts with the default, true.
    static void Describe(engine::ClassBuilder<TestLevel>& c) {
        c.field("m_Offered", &TestLevel::m_Offered);
    }
    bool IsMenuButtonOffered() const override { return m_Offered; }
    // Counts the press and withdraws the offer, so the button works once per level. The menu test
    // opens the menu a second time and relies on the offer being gone.
    void OnMenuButton() override {
        ++m_Actions;
        m_Offered = false;
    }
    bool m_Offered = true;
    // Lets a test tell that the window's button reached the level, and that it did so exactly
    // once.
    int m_Actions = 0;
};

// Builds the template text of one level as JSON: a TestLevel on the root, a child "Panels" and one
// picture in it. panelNums counts the panels beyond the first, so 0 gives a single screen and 2
// gives three, with the indices 0 to 2.
engine::Json LevelTemplate(const std::string& name, int panelNums) {
    // The anchors span the parent from (0, 0) to (1, 1) and the size adds nothing to that, so each
    // object using this rect fills its parent.
    const engine::Json stretch = {{"anchorMin", {0, 0}},
                                  {"anchorMax", {1, 1}},
                                  {"pivot", {0.5, 0.5}},
                                  {"pos", {0, 0}},
                                  {"size", {0, 0}}};
    // m_PanelsTrans is bound through {"ref": "Panels"}, so the name there and the name of the
    // child have to change together.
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
    // The three ways a video can end. ShowRewardAd turns each into a different call on the ad
    // manager.
    enum class Reward { Complete, Fail, ClosedEarly };

    // Banner, cube and interstitial are always ready. Whether one of them shows is then decided by
    // the game's own rules, and those are what the tests look at.
    bool IsBannerReady(K_SDK::ADTYPE) override { return true; }
    void ShowBannerAd(K_SDK::ADTYPE) override { bannerUp = true; }
    void HideBannerAd() override { bannerUp = false; }
    bool IsCubeReady(K_SDK::ADTYPE) override { return true; }
    void ShowClueAd(K_SDK::ADTYPE) override { clueUp = true; }
    void HideClueAd() override { clueUp = false; }
    bool IsInterAdReady(K_SDK::ADTYPE) override { return true; }
    // A count, where the banner and the square have a flag, because nothing here ends an
    // interstitial and the tests compare how many were shown.
    void ShowInterstitialAd(K_SDK::ADTYPE) override { ++interstitialShows; }
    bool IsRewardAdReady(K_SDK::ADTYPE) override { return rewardReady; }
    // Reports the ending before it returns, so the ad manager hears of it while the game is still
    // inside its request. The game gets the result in a later step, which is why tests call Steps
    // after asking for a video.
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

    // Holds what the last show or hide call left, so a test may also set it by hand to see whether
    // a later call changes it.
    bool bannerUp = false;
    bool clueUp = false;
    // Off by default: a test that expects a hint or answer without a video needs no set-up, and
    // one that wants a video has to ask for it.
    bool rewardReady = false;
    Reward reward = Reward::Complete;
    int rewardShows = 0;
    int interstitialShows = 0;
};

// Each name stands for a file prefabs/<name>.template.json in the source content. The constructor
// reads every one of them.
constexpr const char* kWindows[] = {
    "Window_Start",   "Window_Common", "Window_Pause",     "Window_WakeUp",
    "Window_Dance",   "Window_Cry",    "Window_GirlSleep", "Window_Result",
    "Window_ShowTip", "Window_Tips",   "Window_CW",        "Window_AdRemove",
};

// The shell's packed test game with the real window templates and pictures, levels of the
// test's own ("Mission2" with two further panels) and a scripted ad plug-in.
class WindowsTest : public shell_test::ShellTest {
  protected:
    // Only prepares content and registrations; the game starts in BootWith. Between the two, a
    // derived fixture or a test can still add files, such as the build settings of the developer
    // tests.
    WindowsTest() {
        namespace fs = std::filesystem;
        // The level templates name "TestLevel" as their component type, so the type has to be
        // known before the first level is made.
        engine::TypeRegistry::Get().Register<TestLevel>();
        const fs::path source = SHELL_TEST_SOURCE_CONTENT;
        for (const char* w : kWindows) {
            const std::string file = std::string("prefabs/") + w + ".template.json";
            SetFile(file, shell_test::ReadFile(source / file));
        }
        for (const auto& entry : fs::directory_iterator(source / "textures")) {
            // Only pictures whose names begin with "ui_" are taken; rfind with position 0 is a
            // test for a prefix. GameRoadTest adds the loading and answer pictures.
            const std::string name = entry.path().filename().string();
            if (name.rfind("ui_", 0) == 0)
                files["textures/" + name] = shell_test::ReadFile(entry.path());
        }
        // Every level gets a template, so a test may open whichever it likes. Mission2 alone has
        // further panels, which is why the panel arrow test uses it.
        for (const std::string& name : MissionNames())
            SetFile("prefabs/" + name + ".template.json",
                    LevelTemplate(name, name == "Mission2" ? 2 : 0).dump());
        // The tone is made under this name because the test of the skipped pictures looks for a
        // clip called "effect_wakeup". It goes to disk first, since the packer writes to a path,
        // and is then read back into the content.
        const fs::path tone = dir / "effect_wakeup.wav";
        // The folder has to exist before WriteTone opens its file there.
        fs::create_directories(dir);
        std::string error;
        EXPECT_TRUE(packer::WriteTone(tone, 0.2f, 660, &error)) << error;
        files["sounds/effect_wakeup.wav"] = shell_test::ReadFile(tone);
        // The event cache does not belong to the fixture, so events of an earlier test could still
        // be in it.
        K_SDK::TalkingDataGA::eventCache().clear();
    }
    // The ad manager outlives the fixture. Taking the plug-in away keeps it from holding on to
    // this test's ads and reporting to them in the next test.
    ~WindowsTest() override { AdManager::SetPlugin(nullptr); }

    // Starts the game with these stored settings, up to its start window.
    void BootWith(std::vector<std::pair<std::string, int>> settings = {}) {
        // The settings are captured by value because the lambda is only stored here and runs
        // later, during Boot.
        beforeBoot = [settings] {
            // Read afresh: the build settings may be this test's own.
            K_SDK::BuildSetting::ReLoad();
            for (auto& [key, value] : settings)
                engine::StoredSettings::SetInt(key, value);
        };
        // Set before Boot, so that the start-up already finds the scripted ads.
        AdManager::SetPlugin(ads_);
        Boot();
        // A failed check here ends only BootWith, and the calling test goes on. Tests therefore
        // check the windows and levels they use again.
        ASSERT_TRUE(Shown(WindowName::Window_Start));
    }

    // Opens a level through the game manager, as the start window's button does.
    MissionBase* StartLevel(MissionName name) {
        // This way passes the locks of the start window: tests open Mission3 or Mission39 with no
        // unlock flag stored. OpenFromStart is the way that respects them.
        GameManager::Instance()->StartMission(name, true);
        Steps(3);
        // Gives null when no level is open or when the open one is not a MissionBase. The pointer
        // is good only until the level is closed or restarted.
        return dynamic_cast<MissionBase*>(MissionManager::Instance()->m_MissionNow.get());
    }
    // Lets the level window's loading card pass.
    void PassLoading() { StepSeconds(2); }

    // Press and release take a step each, so the game sees one step with the button held and one
    // with it let go. Both changes in a single step would leave nothing to notice.
    void TapAt(engine::Vector2 screen) {
        auto& input = engine.input().manual().state;
        input.mousePosition = screen;
        input.mouseHeld = true;
        Steps(1);
        input.mouseHeld = false;
        Steps(1);
    }
    // Corners 0 and 2 lie across from each other, so their midpoint is the centre wherever the
    // pivot is. The result is used directly as a screen position.
    static engine::Vector2 CenterOf(SceneObject* object) {
        engine::Vector3 corners[4];
        object->rectTransform()->GetWorldCorners(corners);
        return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    }
    // The tap goes through the input, not to a handler, so the object has to be where a finger
    // would reach it. With a null object it fails and sends no input.
    void Tap(SceneObject* object) {
        ASSERT_NE(object, nullptr);
        TapAt(CenterOf(object));
    }
    engine::NullAudioBackend& Audio() {
        // The cast is to a reference, so with another backend it throws and never yields a null
        // that a test would go on to use.
        return dynamic_cast<engine::NullAudioBackend&>(engine.audio().backend());
    }

    static bool Shown(WindowName name) { return WindowManager::Instance()->IsWindowActive(name); }
    // Takes the parents into account: an active object under an inactive parent counts as not
    // active. Null counts as not active too, so windows that were never made can be asked about.
    static bool Active(engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
    static bool Active(SceneObject* o) { return o && o->activeInHierarchy(); }
    // The default of -1 tells a key that is not stored from one stored as 0. The locked levels and
    // the developer buttons are checked by that difference.
    static int Stored(const std::string& key) { return engine::StoredSettings::GetInt(key, -1); }
    // Looks at the component's own switch and not at its object. The arrows are switched this way,
    // while pages and cards are switched through their objects.
    static bool Enabled(engine::Component* c) { return c && c->enabled(); }

    // Shared with the ad manager, so the test can read what the game showed and script the next
    // video while the game runs.
    std::shared_ptr<ScriptedAds> ads_ = std::make_shared<ScriptedAds>();
};

// Every window template makes its window with every field bound and every handler known.
TEST(WindowTemplates, BindWithoutComplaint) {
    // Works on the packed content directly, without the fixture's test game, and so needs its own
    // engine and type registration before it loads a bundle.
    engine::Engine engine;
    game::RegisterGameTypes();
    engine::RegisterUiTypes();
    const char* content = std::getenv("GAME_TEST_CONTENT");
    // getenv gives null for an unset variable, and joining the path below needs a real string.
    ASSERT_NE(content, nullptr);
    const std::string bundles = std::string(content) + "/StreamingAssets/Android/";
    auto prefabs = engine::AssetBundle::LoadFromFile(bundles + "prefabs");
    auto textures = engine::AssetBundle::LoadFromFile(bundles + "textures");
    ASSERT_TRUE(prefabs && textures);
    engine::SetAssetResolver(engine::ResolveContentAsset);
    struct Case {
        WindowName name;
        Depth depth;
    } cases[] = {
        {WindowName::Window_Start, Depth::Down},    {WindowName::Window_Common, Depth::Down},
        {WindowName::Window_Result, Depth::Top},    {WindowName::Window_Tips, Depth::Top},
        {WindowName::Window_CW, Depth::Top},        {WindowName::Window_AdRemove, Depth::Top},
        {WindowName::Window_Pause, Depth::Top},     {WindowName::Window_WakeUp, Depth::Top},
        {WindowName::Window_Dance, Depth::Top},     {WindowName::Window_Cry, Depth::Top},
        {WindowName::Window_GirlSleep, Depth::Top}, {WindowName::Window_ShowTip, Depth::Top},
    };
    for (const Case& c : cases) {
        // The same string names the template and is compared with the made window's type, so
        // renaming a window means changing enum, template and class together.
        const std::string name = MemberName(c.name);
        auto t = prefabs->LoadAsset<engine::ObjectTemplate>(name);
        ASSERT_TRUE(t) << name;
        // Opened just before Instantiate, so the lines it holds come from making this window. Any
        // of them, whatever its level, fails the test with the window's name.
        engine::LogCapture log;
        SceneObject* made = engine::Instantiate(t);
        ASSERT_NE(made, nullptr) << name;
        auto* window = made->GetComponent<WindowBase>();
        ASSERT_NE(window, nullptr) << name;
        EXPECT_EQ(window->typeName(), name);
        EXPECT_EQ(window->m_Depth, c.depth) << name;
        for (const auto& line : log.lines())
            ADD_FAILURE() << name << ": " << line.text;
        // Every button calls a handler some component of the window has.
        for (auto* button : made->GetComponentsInChildren<engine::Button>(true))
            for (const auto& call : button->onClick.persistentCalls()) {
                // Handlers are searched in the window component's type alone, so a button of the
                // window has to call the window itself.
                const engine::TypeInfo* info = engine::TypeRegistry::Get().Of(*window);
                EXPECT_NE(info->FindHandler(call.handler), nullptr)
                    << name << ": " << button->gameObject()->name() << " -> " << call.handler;
            }
        engine::DestroyImmediate(made);
    }
    auto* start = prefabs->LoadAsset<engine::ObjectTemplate>("Window_Start").get();
    SceneObject* made = engine::Instantiate(*start);
    auto* w = made->GetComponent<Window_Start>();
    ASSERT_EQ(w->m_MissionItems.size(), 40u);
    // Walks the buttons in the order of the list, because the position is what a button passes on:
    // entry 4 must pass 4 to open Mission5. Each has exactly one call, so a press cannot start two
    // levels.
    for (std::size_t i = 0; i < w->m_MissionItems.size(); ++i) {
        ASSERT_TRUE(w->m_MissionItems[i]) << i;
        const auto& calls = w->m_MissionItems[i]->onClick.persistentCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].handler, "Btn_MissionClick");
        EXPECT_EQ(std::get<int>(calls[0].arg), static_cast<int>(i));
    }
    // Resolver and bundles would stay in force after this test, so both are cleared before another
    // one runs.
    engine::SetAssetResolver(nullptr);
    engine::AssetBundle::UnloadAllAssetBundles(true);
}

// ---- start window ----

TEST_F(WindowsTest, LevelButtonsFollowTheUnlockFlags) {
    BootWith({{"Mission2", 1}, {"Mission3", 0}, {"Mission5", 1}, {"Mission40", 1}});
    auto* start = Window<Window_Start>(WindowName::Window_Start);
    ASSERT_EQ(start->m_MissionItems.size(), 40u);
    // The level column is an index from 0, one less than the number in the name. The rows cover a
    // flag of 1, a flag of 0, no flag, the first level without a flag and both sides of the end:
    // 38 is locked although 39 is open.
    struct Case {
        int level;
        bool pressable;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, true}, {38, false}, {39, true}};
    for (const Case& c : cases)
        EXPECT_EQ(start->m_MissionItems[static_cast<std::size_t>(c.level)]->interactable,
                  c.pressable)
            << c.level;

    // A locked level's button starts nothing; an unlocked one starts its level.
    start->Btn_MissionClick(2);
    EXPECT_EQ(MissionManager::Instance()->m_MissionNow.get(), nullptr);
    EXPECT_TRUE(Shown(WindowName::Window_Start));
    start->Btn_MissionClick(40);  // no such level
    EXPECT_EQ(MissionManager::Instance()->m_MissionNow.get(), nullptr);
}

TEST_F(WindowsTest, UnlockStopsAtTheLastLevel) {
    BootWith();
    auto* start = Window<Window_Start>(WindowName::Window_Start);
    start->UnLockMission(MissionName::Mission1);
    EXPECT_EQ(Stored("Mission2"), 1);
    EXPECT_TRUE(start->m_MissionItems[1]->interactable);
    // The last step that still has a successor: Mission39 opens Mission40. The call after it, for
    // Mission40 itself, has nothing further to open and must leave the stored flag at 1.
    start->UnLockMission(MissionName::Mission39);
    EXPECT_EQ(Stored("Mission40"), 1);
    start->UnLockMission(MissionName::Mission40);
    EXPECT_FALSE(engine::StoredSettings::HasKey("41"));
    EXPECT_EQ(Stored("Mission40"), 1);
}

TEST_F(WindowsTest, PageArrowsFollowThePageAndClamp) {
    BootWith();
    auto* start = Window<Window_Start>(WindowName::Window_Start);
    Tap(start->gameObject()->Find("BtnStart"));
    ASSERT_TRUE(Active(start->m_SelectPanelGo.get()));
    const int pages = static_cast<int>(start->m_SelectPagesGo.size());
    ASSERT_EQ(pages, 4);
    // Each row starts from the page the row before it left. The first and the fifth press against
    // an end: the page stays, and the arrow on that side stays off.
    struct Case {
        int press;
        int page;
        bool pre, next;
    } cases[] = {{-1, 0, false, true}, {+1, 1, true, true},  {+1, 2, true, true},
                 {+1, 3, true, false}, {+1, 3, true, false}, {-1, 2, true, true}};
    EXPECT_FALSE(Enabled(start->m_PagePreImage.get()));
    for (const Case& c : cases) {
        start->Btn_NextPrePage(c.press);
        EXPECT_EQ(start->m_PageIndex, c.page) << c.press;
        EXPECT_EQ(Enabled(start->m_PagePreImage.get()), c.pre) << c.page;
        EXPECT_EQ(Enabled(start->m_PageNextImage.get()), c.next) << c.page;
        // Goes over all the pages, so that the page left behind has to be hidden and not only the
        // new one shown.
        for (int p = 0; p < pages; ++p)
            EXPECT_EQ(Active(start->m_SelectPagesGo[static_cast<std::size_t>(p)].get()),
                      p == c.page);
    }
    // A disabled arrow takes no tap.
    start->Btn_NextPrePage(-1);
    start->Btn_NextPrePage(-1);
    // Two steps back from page 2, where the table ended. The tap below needs the first page, the
    // one on which the previous arrow is off.
    ASSERT_EQ(start->m_PageIndex, 0);
    Tap(start->m_PagePreImage->gameObject());
    EXPECT_EQ(start->m_PageIndex, 0);
    Tap(start->m_PageNextImage->gameObject());
    EXPECT_EQ(start->m_PageIndex, 1);
}

TEST_F(WindowsTest, SoundSwitchPausesAndResumesTheMusic) {
    BootWith();
    auto* start = Window<Window_Start>(WindowName::Window_Start);
    SoundManager* sound = SoundManager::Instance();
    ASSERT_TRUE(sound->m_ASBGM->isPlaying());
    EXPECT_EQ(start->m_SoundBtnImage->sprite, start->m_SoundBtnSprites[0]);

    Tap(start->m_SoundBtnImage->gameObject());
    EXPECT_EQ(Stored("Sound"), 0);
    EXPECT_EQ(start->m_SoundBtnImage->sprite, start->m_SoundBtnSprites[1]);
    // The music stops through its player and starts again below on the same one, so the test
    // follows isPlaying and not a new play in the backend.
    EXPECT_FALSE(sound->m_ASBGM->isPlaying());
    auto& backend = Audio();
    // Taken after the tap that switched the sound off, so the comparison below covers the
    // PlayEffect call alone.
    const auto playsOff = backend.Plays().size();
    sound->PlayEffect(SoundName::effect_button);
    EXPECT_EQ(backend.Plays().size(), playsOff);

    Tap(start->m_SoundBtnImage->gameObject());
    EXPECT_EQ(Stored("Sound"), 1);
    EXPECT_EQ(start->m_SoundBtnImage->sprite, start->m_SoundBtnSprites[0]);
    EXPECT_TRUE(sound->m_ASBGM->isPlaying());
    sound->PlayEffect(SoundName::effect_button);
    // A lower bound is enough, since the tap that switched the sound back on happened after the
    // count and may have played something itself.
    EXPECT_GT(backend.Plays().size(), playsOff);
}

// ---- level window ----

TEST_F(WindowsTest, LoadingCardThenBannerUnlessTheLevelWasLeft) {
    BootWith();
    StartLevel(MissionName::Mission3);
    auto* common = Window<Window_Common>(WindowName::Window_Common);
    ASSERT_NE(common, nullptr);
    EXPECT_TRUE(Active(common->m_LoadingImage.get()));
    // The level is open by now, but the banner has to wait for the card. PassLoading then runs 2
    // s, long enough for the card to go.
    EXPECT_FALSE(ads_->bannerUp);
    PassLoading();
    EXPECT_FALSE(Active(common->m_LoadingImage.get()));
    EXPECT_FALSE(Active(common->m_LoadingBg.get()));
    EXPECT_TRUE(ads_->bannerUp);

    // Leaving during the card: no banner over the start window.
    StartLevel(MissionName::Mission3);
    GameManager::Instance()->BackToStart();
    // Lowered by hand after leaving, so that only a show call made later can raise it. Whether
    // leaving hides the banner is left to LeavingALevelHidesTheBanner.
    ads_->bannerUp = false;
    PassLoading();
    EXPECT_FALSE(ads_->bannerUp);
}

TEST_F(WindowsTest, PanelArrowsOverThreePanels) {
    BootWith();
    MissionBase* level = StartLevel(MissionName::Mission2);
    ASSERT_NE(level, nullptr);
    PassLoading();
    auto* common = Window<Window_Common>(WindowName::Window_Common);
    // Positions are compared with the start value, so the test holds wherever the strip begins.
    // One panel is 640 units wide: index 2 stands at x0 - 1280.
    const float x0 = level->m_PanelsTrans->anchoredPosition().x;
    // A move of 0 presses nothing and checks the state on opening. The others build on each other:
    // the index rises to 2, stays there on a further press, and returns to 0.
    struct Case {
        int move;
        int index;
        bool pre, next;
    } cases[] = {{0, 0, false, true},  {+1, 1, true, true}, {+1, 2, true, false},
                 {+1, 2, true, false}, {-1, 1, true, true}, {-1, 0, false, true}};
    for (const Case& c : cases) {
        if (c.move) common->Btn_PanelMove(c.move);
        // Waits for the slide to end, because the position is compared exactly afterwards.
        StepSeconds(0.6f);
        EXPECT_EQ(common->m_PanelIndex, c.index);
        EXPECT_EQ(Enabled(common->m_PanelPre.get()), c.pre) << c.index;
        EXPECT_EQ(Enabled(common->m_PanelNext.get()), c.next) << c.index;
        EXPECT_FLOAT_EQ(level->m_PanelsTrans->anchoredPosition().x, x0 - 640.0f * c.index);
    }
    // Two taps inside one slide still end on a page.
    common->Btn_PanelMove(+1);
    // Only 0.2 s into the slide from index 0. The second tap has to aim from the page already
    // chosen, and not from where the strip happens to be, to end at x0 - 1280.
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
    // The effect is hidden by a scale of 0 while its object may stay active, so the test reads the
    // scale.
    engine::RectTransform* effect = common->m_ClickEffectTrans.get();
    EXPECT_FLOAT_EQ(effect->localScale().x, 0);  // starts hidden

    SceneObject* help = common->gameObject()->Find("BtnHelp");
    Tap(help);
    EXPECT_FLOAT_EQ(effect->localScale().x, 0);
    // The tap on help opened the hint window. It has to go before the next tap, which would
    // otherwise land on that window and not on the level.
    WindowManager::Instance()->CloseWindow(WindowName::Window_ShowTip);

    // A spot where only the level's picture lies. The effect's position is compared with the same
    // numbers, so positions of the UI are in screen units here.
    const engine::Vector2 picture{320, 500};
    TapAt(picture);
    EXPECT_GT(effect->localScale().x, 0.5f);
    EXPECT_NEAR(effect->position().x, picture.x, 0.5f);
    EXPECT_NEAR(effect->position().y, picture.y, 0.5f);
    StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(effect->localScale().x, 0);
}

TEST_F(WindowsTest, MenuOffersTheLevelsOwnButtonUntilUsed) {
    BootWith();
    // Each test level offers its button at first, Mission3 too, yet Mission3 must show neither. So
    // the window has to go by the level opened as well as by the offer.
    struct Case {
        MissionName level;
        bool exchange, spring;
    } cases[] = {{MissionName::Mission15, true, false},
                 {MissionName::Mission37, false, true},
                 {MissionName::Mission3, false, false}};
    for (const Case& c : cases) {
        // Cast to TestLevel and not only to MissionBase, because the count of presses exists on
        // the test's own class. Each round opens a new level, which starts again with 0 presses
        // and a fresh offer.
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
        // Opened a second time to show that the offer is used up: after one press neither button
        // may come back for this level. For Mission3 the menu was still open, and opening it again
        // must change nothing.
        common->Btn_OtherOpen();
        EXPECT_FALSE(Active(common->m_ExchangeImage.get()));
        EXPECT_FALSE(Active(common->m_SpringImage.get()));
        common->Btn_OtherClose();
    }
}

// ---- pause ----

TEST_F(WindowsTest, PauseHoldsTimeAndSwapsTheAds) {
    BootWith();
    StartLevel(MissionName::Mission3);
    PassLoading();
    ASSERT_TRUE(ads_->bannerUp);
    // Stands for the app going to the background, which has to open the pause window by itself. No
    // button is pressed for it.
    engine.SetApplicationPaused(true);
    ASSERT_TRUE(Shown(WindowName::Window_Pause));
    SoundManager* sound = SoundManager::Instance();
    EXPECT_FALSE(ads_->bannerUp);
    EXPECT_TRUE(ads_->clueUp);
    // Time and sound are held separately: the time scale is 0 and both audio sources have a pitch
    // of 0. Continuing has to undo both.
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(sound->m_ASBGM->pitch(), 0);
    EXPECT_EQ(sound->m_ASEffect->pitch(), 0);

    // A real tap, to show that the window takes input and closes although the game's time stands
    // still.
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
    // Closing puts the banner back only if it was due. Here the loading card is still up, so the
    // flag must stay down until PassLoading.
    pause->Close();
    EXPECT_FALSE(ads_->bannerUp);
    PassLoading();
    EXPECT_TRUE(ads_->bannerUp);
}

// ---- end windows ----

TEST_F(WindowsTest, WakeUpSequencesOpenTheResultOnTime) {
    // The seconds are the length of the whole sequence. Each is checked 0.1 s before and 0.1 s
    // after: for 2.45 the result must still be closed at 2.35 and open at 2.55.
    struct Case {
        bool wakeUp;
        float seconds;
    } cases[] = {{true, 2.45f}, {false, 1.35f}};
    BootWith();
    for (const Case& c : cases) {
        StartLevel(MissionName::Mission3);
        auto* wake =
            WindowManager::Instance()->OpenWindow<Window_WakeUp>(WindowName::Window_WakeUp);
        ASSERT_NE(wake, nullptr);
        wake->Open(c.wakeUp, true);
        // The input mask must be lifted once the window is open, since it would swallow the taps
        // that skip the pictures.
        EXPECT_FALSE(UIRoot::Instance()->m_InputMask->raycastTarget());
        StepSeconds(c.seconds - 0.1f);
        EXPECT_TRUE(Shown(WindowName::Window_WakeUp)) << c.wakeUp;
        EXPECT_FALSE(Shown(WindowName::Window_Result)) << c.wakeUp;
        StepSeconds(0.2f);
        EXPECT_FALSE(Shown(WindowName::Window_WakeUp)) << c.wakeUp;
        EXPECT_TRUE(Shown(WindowName::Window_Result)) << c.wakeUp;
        // Goes home, so that the result is closed again before the second round checks that it is
        // not shown yet.
        Window<Window_Result>(WindowName::Window_Result)->Btn_Home();
    }
}

TEST_F(WindowsTest, FirstTapSkipsThePicturesSecondOpensTheResult) {
    BootWith();
    StartLevel(MissionName::Mission3);
    auto* wake = WindowManager::Instance()->OpenWindow<Window_WakeUp>(WindowName::Window_WakeUp);
    wake->Open(true, true);
    StepSeconds(0.2f);
    auto& backend = Audio();
    const auto plays = backend.Plays().size();
    wake->Btn_BgClick();
    // The tap jumps to the end of the pictures: the third one is fully visible at once and the
    // sound of waking has been played.
    EXPECT_EQ(wake->m_WakeUpImages[2]->color().a, 1);
    EXPECT_FALSE(Active(wake->m_ZGo.get()));
    ASSERT_GT(backend.Plays().size(), plays);
    EXPECT_EQ(backend.Plays().back().clip, "effect_wakeup");
    // Longer than the whole sequence of 2.45 s. The first tap has to call off the automatic change
    // to the result, which from then on waits for a second tap.
    StepSeconds(3);
    EXPECT_TRUE(Shown(WindowName::Window_WakeUp));
    EXPECT_FALSE(Shown(WindowName::Window_Result));
    Tap(wake->gameObject());
    EXPECT_FALSE(Shown(WindowName::Window_WakeUp));
    EXPECT_TRUE(Shown(WindowName::Window_Result));
    // The pictures are back to the start for the next win.
    EXPECT_EQ(wake->m_WakeUpImages[2]->color().a, 0);
}

TEST_F(WindowsTest, DanceLeadsToTheFailureResultWithoutNewFlags) {
    BootWith();
    StartLevel(MissionName::Mission3);
    auto* dance = WindowManager::Instance()->OpenWindow<Window_Dance>(WindowName::Window_Dance);
    ASSERT_NE(dance, nullptr);
    EXPECT_FALSE(UIRoot::Instance()->m_InputMask->raycastTarget());
    // Unlike the wake-up pictures, this window has no end of its own: after 5 s it is still
    // waiting for the tap.
    StepSeconds(5);
    EXPECT_FALSE(Shown(WindowName::Window_Result));
    Tap(dance->gameObject());
    EXPECT_FALSE(Shown(WindowName::Window_Dance));
    auto* result = Window<Window_Result>(WindowName::Window_Result);
    ASSERT_TRUE(Shown(WindowName::Window_Result));
    EXPECT_TRUE(Active(result->m_FailedGo.get()));
    EXPECT_FALSE(Active(result->m_SuccessGo.get()));
    EXPECT_TRUE(Active(result->m_FailedTextTrans.get()));
    // A failure must not open the next level. No test step stored the flag, so the key must not
    // exist at all.
    EXPECT_FALSE(engine::StoredSettings::HasKey("Mission4"));
    EXPECT_TRUE(ads_->clueUp);
}

TEST_F(WindowsTest, GirlSleepFadesThenFailsAndATapCutsItShort) {
    BootWith();
    // The same ending twice, first left alone and then tapped. The second round also shows that
    // the window starts again at alpha 0 after having been used.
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
            // In the middle of the fade, which the bounds on alpha confirm. Another 0.6 s, 2.1 s
            // in all, must be enough for the result to open by itself.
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
    // The rows are the first level, the last one with a successor and the last of all. For
    // Mission40 there is no flag to look for, hence the null.
    struct Case {
        MissionName level;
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
        // m_OverImage is active when another level follows and inactive after Mission40.
        EXPECT_EQ(Active(result->m_OverImage.get()), c.next) << MemberName(c.level);
        if (c.unlocked) {
            EXPECT_EQ(Stored(c.unlocked), 1);
            auto* start = Window<Window_Start>(WindowName::Window_Start);
            // ValueOf starts at 0, so the value plus 1 is the index of the next level: Mission1
            // has the value 0, and item 1 is Mission2. The button must follow at once, without a
            // restart of the game.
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
    // With no level behind the result there is no next one to open, so this button too must end at
    // the start window. The check on "Mission2" makes sure that a success without a level unlocks
    // nothing.
    result->Btn_Next();
    EXPECT_TRUE(Shown(WindowName::Window_Start));
    EXPECT_FALSE(engine::StoredSettings::HasKey("Mission2"));

    MissionBase* level = StartLevel(MissionName::Mission7);
    // Both flags false lead to the dance and so to a failure; both true, further down, lead to the
    // wake-up window and a success. Even with a delay of 0 the window is given two steps to open.
    level->OpenWakeWindow(false, false, 0);
    Steps(2);
    ASSERT_TRUE(Shown(WindowName::Window_Dance));
    Tap(Window<Window_Dance>(WindowName::Window_Dance)->gameObject());
    ASSERT_TRUE(Shown(WindowName::Window_Result));
    result->Btn_Restart();
    Steps(2);
    EXPECT_FALSE(Shown(WindowName::Window_Result));
    // Restarting replaces the level object, so the old pointer must not be used again and the new
    // level is fetched from the manager.
    level = dynamic_cast<MissionBase*>(MissionManager::Instance()->m_MissionNow.get());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->m_MissionName, MissionName::Mission7);

    level->OpenWakeWindow(true, true, 0);
    Steps(2);
    // The first click skips the pictures and the second opens the result.
    Window<Window_WakeUp>(WindowName::Window_WakeUp)->Btn_BgClick();
    Window<Window_WakeUp>(WindowName::Window_WakeUp)->Btn_BgClick();
    ASSERT_TRUE(Shown(WindowName::Window_Result));
    EXPECT_EQ(Stored("Mission8"), 1);
    result->Btn_Next();
    Steps(2);
    // Mission7 was won, so next has to open Mission8, whose flag was stored a moment before.
    EXPECT_EQ(MissionManager::Instance()->m_MissionNow->m_MissionName, MissionName::Mission8);
}

TEST_F(WindowsTest, AnEndingPendingWhenItsLevelClosedStillUnlocksAndReplaysIt) {
    BootWith();
    MissionBase* level = StartLevel(MissionName::Mission7);
    // Raised by hand, so that the later check shows the delayed ending lifting the mask even
    // though its level is gone.
    UIRoot::Instance()->m_InputMask->set_raycastTarget(true);
    level->OpenWakeWindow(true, true, 1);
    // Closes the level inside the 1 s delay of its ending. From here on the level pointer is no
    // longer used.
    GameManager::Instance()->BackToStart();
    StepSeconds(1.1f);
    ASSERT_TRUE(Shown(WindowName::Window_WakeUp));
    EXPECT_FALSE(UIRoot::Instance()->m_InputMask->raycastTarget());
    // Covers the 2.45 s of the wake-up pictures, so the result opens with no tap at all.
    StepSeconds(2.5f);
    auto* result = Window<Window_Result>(WindowName::Window_Result);
    ASSERT_TRUE(Shown(WindowName::Window_Result));
    EXPECT_EQ(Stored("Mission8"), 1);
    EXPECT_TRUE(Active(result->m_OverImage.get()));
    result->Btn_Restart();
    Steps(2);
    ASSERT_NE(MissionManager::Instance()->m_MissionNow.get(), nullptr);
    // No level was open when the result appeared, so it has to know Mission7 from the ending
    // itself, both to unlock Mission8 and to replay.
    EXPECT_EQ(MissionManager::Instance()->m_MissionNow->m_MissionName, MissionName::Mission7);
}

// ---- hints ----

TEST_F(WindowsTest, HintButtonTable) {
    // The dialog that the click has to bring up. Rate asks with yes and no; AdNotReady only tells
    // and has an ok.
    enum class Dialog { None, Rate, AdNotReady };
    // The hint column says whether the click alone earns the hint. Mission4 and Mission5, both
    // unrated with an ad ready, stand on the two sides of the rule: the first gets its video, the
    // second is asked to rate first.
    struct Case {
        const char* name;
        MissionName level;
        int apprise;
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
        // The game is started once for all rows, so what a row stores stays for the next. Mission5
        // appears twice: the hint earned in the rated row would let the unrated one pass without
        // asking.
        engine::StoredSettings::SetInt("IsApprise", c.apprise);
        engine::StoredSettings::DeleteKey(MemberName(c.level) + "Tip");
        ads_->rewardReady = c.ready;
        ads_->reward = c.reward;
        // Cleared after the level was opened, so that only events of the click are counted below.
        K_SDK::TalkingDataGA::eventCache().clear();
        auto* tip =
            WindowManager::Instance()->OpenWindow<Window_ShowTip>(WindowName::Window_ShowTip);
        tip->OnClickHint();
        // The scripted ad has already reported its ending within the click. The steps let the ad
        // manager hand it on to the hint window.
        Steps(3);
        EXPECT_EQ(Stored(MemberName(c.level) + "Tip") == 1, c.hint);
        EXPECT_EQ(Active(tip->m_titleBg.get()), c.hint);
        // The answer can be asked for only once the hint has been earned.
        EXPECT_EQ(tip->m_fullHintBtn->interactable, c.hint);
        auto* cw = Window<Window_CW>(WindowName::Window_CW);
        // The dialog window may never have been made in the early rows, so null has to count as no
        // dialog.
        const bool dialog = cw && Active(cw);
        EXPECT_EQ(dialog, c.dialog != Dialog::None);
        if (c.dialog == Dialog::AdNotReady) {
            EXPECT_EQ(cw->m_CWContent->text(), "广告尚未就绪，请稍后再试！");
            EXPECT_TRUE(Active(cw->m_CWOkGo.get()));
            EXPECT_FALSE(Active(cw->m_CWYNGo.get()));
        }
        if (c.dialog == Dialog::Rate) {
            EXPECT_TRUE(Active(cw->m_CWYNGo.get()));
            EXPECT_EQ(ads_->rewardShows, 0);
            // Agreeing to rate grants the hint at once, without an ad.
            cw->Btn_CWYes();
            EXPECT_EQ(Stored("IsApprise"), 1);
            EXPECT_EQ(Stored(MemberName(c.level) + "Tip"), 1);
            EXPECT_TRUE(Active(tip->m_titleBg.get()));
            // Agreeing has to open a page outside the game. Only that some address was opened is
            // checked, not which one.
            EXPECT_FALSE(engine::Application::openedURLs().empty());
        }
        // Read after the rating branch, so a hint granted for rating must not be recorded as one
        // earned by an ad. The closed video leaves no event either, while the failed one does.
        const auto& events = K_SDK::TalkingDataGA::eventCache();
        if (c.event) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].eventID, "reg");
            EXPECT_EQ(events[0].parameters.count(c.event), 1u);
        } else {
            EXPECT_TRUE(events.empty());
        }
        // Both windows are closed and the count of videos is set back, because the rating row
        // requires that no video was shown.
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
    GameManager::Instance()->BackToStart();
    StartLevel(MissionName::Mission3);
    Steps(3);
    // The reward belongs to Mission2, which is no longer open when it arrives, and it must not go
    // to Mission3, which is. So neither flag may exist.
    EXPECT_FALSE(engine::StoredSettings::HasKey("Mission2Tip"));
    EXPECT_FALSE(engine::StoredSettings::HasKey("Mission3Tip"));
}

TEST_F(WindowsTest, EarnedAnswerOpensWithoutAdAndClosingBringsBackTheCentreSquare) {
    // The first hint of Mission6 is already earned and its answer is not: the state in which the
    // answer button can be pressed but still costs a video.
    BootWith({{"Mission6Tip", 1}, {"IsApprise", 1}});
    StartLevel(MissionName::Mission6);
    auto* result = WindowManager::Instance()->OpenWindow<Window_Result>(WindowName::Window_Result);
    result->Open(false);
    ASSERT_TRUE(ads_->clueUp);
    result->Btn_GetHint();
    // Only one window at a time may have the square. The hint window opens over the result, so it
    // is taken down until the result is in front again.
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
    // The answer window replaces the hint window but still covers the result, so the square stays
    // down until the answer is closed too.
    EXPECT_FALSE(ads_->clueUp);
    WindowManager::Instance()->CloseWindow(WindowName::Window_Tips);
    EXPECT_TRUE(ads_->clueUp);

    result->Btn_GetHint();
    EXPECT_TRUE(Active(tip->m_haveFullHintText.get()));
    EXPECT_FALSE(Active(tip->m_fullHintText.get()));
    // With no video ready, the answer can open only because it was earned before. The count of
    // videos stays at 1.
    ads_->rewardReady = false;
    tip->OnClickFullHint();
    EXPECT_TRUE(Shown(WindowName::Window_Tips));
    EXPECT_EQ(ads_->rewardShows, 1);

    // Closing the hint window itself over the result also gives the square back.
    WindowManager::Instance()->CloseWindow(WindowName::Window_Tips);
    result->Btn_GetHint();
    EXPECT_FALSE(ads_->clueUp);
    // The second way back to the result: the hint window is closed directly, without going through
    // the answer.
    tip->Btn_CloseWindow();
    EXPECT_TRUE(ads_->clueUp);
}

// ---- the game's road, played through its buttons ----

// The windows test game with the shipped text and hint tables and the levels' loading and
// answer pictures, so what a window shows can be told apart level by level.
class GameRoadTest : public WindowsTest {
  protected:
    // Runs after the WindowsTest constructor, so these files come on top of the ones prepared
    // there, and still before the game is started.
    GameRoadTest() {
        namespace fs = std::filesystem;
        const fs::path source = SHELL_TEST_SOURCE_CONTENT;
        for (const char* table : {"gamedatas/LanguageText.json", "gamedatas/Tipsword.json"})
            SetFile(table, shell_test::ReadFile(source / table));
        for (const auto& entry : fs::directory_iterator(source / "textures")) {
            const std::string name = entry.path().filename().string();
            // Takes the pictures named "Loading" plus a level's value and "Tip" plus a level's
            // value, the names that the road tests compare.
            if (name.rfind("Loading", 0) == 0 || name.rfind("Tip", 0) == 0)
                files["textures/" + name] = shell_test::ReadFile(entry.path());
        }
    }

    // English texts, the given level unlocked, and these further settings.
    void BootAt(MissionName level, std::vector<std::pair<std::string, int>> more = {}) {
        // Added behind the caller's settings and stored in that order, so the language and the
        // level's flag win if the caller gave the same keys.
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
        // Ten levels stand on a page. Mission12 has the value 11 and is on page 1; Mission40 has
        // the value 39 and is on page 3.
        const int page = value / 10;
        // The window keeps the page it was last left on, so the way may lead back or forward. At
        // most one of the two loops does anything.
        while (start->m_PageIndex > page)
            Tap(root->Find("SelectPanel/PagePre"));
        while (start->m_PageIndex < page)
            Tap(root->Find("SelectPanel/PageNext"));
        // Taps by the path of the button, page first. A locked level takes the tap and opens
        // nothing, which the check at the end reports.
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
        // EXPECT with a return of null, because the ASSERT macros can be used only in functions
        // that return nothing. Callers check the pointer themselves.
        EXPECT_NE(level, nullptr);
        if (!level) return nullptr;
        level->OpenWakeWindow(true, true, 0);
        Steps(2);
        auto* wake = Window<Window_WakeUp>(WindowName::Window_WakeUp);
        EXPECT_TRUE(Shown(WindowName::Window_WakeUp));
        if (!wake) return nullptr;
        // The first tap skips the pictures and the second opens the result. This avoids waiting
        // for the whole sequence.
        Tap(wake->gameObject());
        Tap(wake->gameObject());
        EXPECT_TRUE(Shown(WindowName::Window_Result));
        return Window<Window_Result>(WindowName::Window_Result);
    }

    // A text of the shipped tables: the row keyed `key` in a language column, or a hint row.
    static std::string TableText(const std::string& key, int column) {
        // Parsed without exceptions. In each row the first text is the key and the same array
        // holds the languages, so column 2 is the text shown with Language 2.
        auto table = engine::Json::parse(shell_test::SourceFile("gamedatas/LanguageText.json"),
                                         nullptr, false);
        for (const auto& row : table["Infos"])
            if (row["Texts"][0] == key) return row["Texts"][column].get<std::string>();
        // Reports the key that was not found, which a plain mismatch with an empty text would not
        // show.
        ADD_FAILURE() << "no text " << key;
        return {};
    }
    static std::string HintText(int id) {
        // Rows are found by their ID, not by their place in the table. The text column is the same
        // whatever language is set.
        auto table =
            engine::Json::parse(shell_test::SourceFile("gamedatas/Tipsword.json"), nullptr, false);
        for (const auto& row : table["tipsword"])
            if (row["ID"] == id) return row["TextCN"].get<std::string>();
        ADD_FAILURE() << "no hint row " << id;
        return {};
    }
    static std::string SpriteName(engine::Image* image) {
        // The fallback is a name no picture of the tests has, so an image without a sprite shows
        // up as a readable mismatch.
        return image && image->sprite ? image->sprite->name : std::string("(none)");
    }
};

TEST_F(GameRoadTest, OpeningALevelShowsTheInterstitialWhenItsPacingAllows) {
    // Mission3 is opened by BootAt and Mission2 by the extra flag; the test goes through both by
    // tapping their buttons.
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
    // At most 400 rounds of 0.5 s are run. Should the wait be longer than these 200 s, the test
    // stops here and not at a puzzling count later.
    ASSERT_TRUE(AdManager::Instance()->IsInterAd_WaitTimeOk());
    OpenFromStart(MissionName::Mission3);
    EXPECT_EQ(ads_->interstitialShows, 1);
    // The shown interstitial has set the wait going again, and the restart below comes well within
    // it.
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
    struct Case {
        const char* name;
        // The lambdas capture the fixture for its tap and window helpers. They run inside the
        // loop, each after a freshly opened level with its banner up.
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
        // Lets another 2 s go by at the start window, because a banner raised late by the closed
        // level would not show in the first check.
        PassLoading();
        EXPECT_FALSE(ads_->bannerUp);
    }
}

TEST_F(GameRoadTest, LoadingCardShowsThePictureAndTitleOfTheLevelOpened) {
    const MissionName levels[] = {MissionName::Mission1, MissionName::Mission4,
                                  MissionName::Mission12, MissionName::Mission40};
    BootWith({{"Language", 2}, {"Mission4", 1}, {"Mission12", 1}, {"Mission40", 1}});
    for (MissionName level : levels) {
        SCOPED_TRACE(MemberName(level));
        // The value, not the number in the level's name: Mission40 looks for "Loading39" and the
        // row keyed "39".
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
        // Back to the start window without a result, so the next round begins where OpenFromStart
        // expects it.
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
    // The level won was Mission4 with the value 3. The card must already be that of Mission5,
    // value 4.
    EXPECT_EQ(SpriteName(common->m_LoadingImage.get()), "Loading4");
    EXPECT_EQ(common->m_LoadingText->text(), TableText("4", 2));
}

TEST_F(GameRoadTest, HintWindowsShowTheHintAnswerAndPictureOfTheLevelOpened) {
    const MissionName levels[] = {MissionName::Mission3, MissionName::Mission12};
    // Everything is earned beforehand, so both windows open with their texts at once. The check
    // that no video was shown depends on this.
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
        // For Mission12, n is 11: its hint is row 1000 + 22 = 1022 and its answer row 1023.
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
    // Kept as a point, since the button is hidden after the last level and the tap then has to
    // reach the one in its place.
    const engine::Vector2 spot = CenterOf(next);
    TapAt(spot);
    Steps(2);
    ASSERT_NE(MissionManager::Instance()->m_MissionNow.get(), nullptr);
    EXPECT_EQ(MissionManager::Instance()->m_MissionNow->m_MissionName, MissionName::Mission40);

    // After the last level the same spot is the over button: home, the pages on, the offer.
    result = WinToResult();
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(Active(next));
    EXPECT_TRUE(Active(result->gameObject()->Find("SuccessGo/BtnOver")));
    // Winning the last level must not store a flag for a level that does not exist.
    EXPECT_FALSE(engine::StoredSettings::HasKey("Mission41"));
    auto* start = Window<Window_Start>(WindowName::Window_Start);
    start->Btn_NextPrePage(-3);  // the pages back at the first, so the move on shows
    TapAt(spot);
    Steps(2);
    EXPECT_EQ(MissionManager::Instance()->m_MissionNow.get(), nullptr);
    EXPECT_FALSE(Shown(WindowName::Window_Result));
    EXPECT_TRUE(Shown(WindowName::Window_Start));
    // The pages stood at 0 before the tap, so this index shows that the over button moved them on
    // by one.
    EXPECT_EQ(start->m_PageIndex, 1);
    EXPECT_TRUE(Shown(WindowName::Window_AdRemove));
}

// ---- developer buttons ----

struct DevCase {
    // Names the case in the test's output, through both PrintTo and the suite's name generator.
    const char* name;
    const char* buildSet;  // none: no build settings at all
    bool shown;
};

// The test library looks for a function of this name to print a parameter. Without it a failing
// case would be shown as raw bytes.
void PrintTo(const DevCase& c, std::ostream* os) {
    *os << c.name;
}

// The one marker in the cases below that brings the developer buttons up. The reset test needs the
// same build.
constexpr const char* kDebugBuild = R"({"db": 500})";

class DevButtonsTest : public GameRoadTest, public ::testing::WithParamInterface<DevCase> {};

TEST_P(DevButtonsTest, ShowAndWorkOnlyInDebugBuilds) {
    const DevCase& c = GetParam();
    // Has to come before BootWith, which reads the build settings afresh while the game starts. A
    // null entry becomes an empty text.
    SetFile("resources/BuildSet.json", c.buildSet ? c.buildSet : "");
    BootWith();
    auto* start = Window<Window_Start>(WindowName::Window_Start);
    SceneObject* dev = start->gameObject()->Find("DevButtons");
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(Active(dev), c.shown);
    EXPECT_EQ(Active(start->gameObject()->Find("DevButtons/BtnUnLock")), c.shown);
    EXPECT_EQ(Active(start->gameObject()->Find("DevButtons/BtnLock")), c.shown);
    if (c.shown)
        Tap(start->gameObject()->Find("DevButtons/BtnUnLock"));
    else
        start->Btn_UnLockMission();  // reached anyway, the button still unlocks nothing
    for (const std::string& name : MissionNames())
        EXPECT_EQ(Stored(name), name == "Mission1" || c.shown ? 1 : -1) << name;
    EXPECT_TRUE(Shown(WindowName::Window_Start));

    // From here on only builds without the buttons: the reset is called directly and must leave
    // the progress as it is. What it does in a debug build has its own test below.
    if (c.shown) return;
    engine::StoredSettings::SetInt("Mission3Tip", 1);
    start->Btn_LockMission();
    EXPECT_EQ(Stored("Mission1"), 1);
    EXPECT_EQ(Stored("Mission3Tip"), 1);
}

INSTANTIATE_TEST_SUITE_P(Builds, DevButtonsTest,
                         ::testing::Values(DevCase{"no build settings", nullptr, false},
                                           DevCase{"release marker", R"({"db": 0})", false},
                                           DevCase{"other marker", R"({"db": 1})", false},
                                           DevCase{"debug marker", kDebugBuild, true}),
                         test_support::PrintedName{});

// The developer reset starts the game's progress over and leaves the service layer's
// records alone: the device id, the privacy consent and what was bought.
TEST_F(GameRoadTest, DeveloperResetKeepsDeviceIdConsentAndPurchases) {
    SetFile("resources/BuildSet.json", kDebugBuild);
    BootWith({{"Mission2", 1},
              {"Mission7", 1},
              {"Mission3Tip", 1},
              {"Mission3TipFull", 1},
              {"Sound", 0},
              {"Language", 2},
              {"GamePrivacyOk", 1},
              {"r17_remove_ad", 1}});
    // A text setting, which BootWith cannot take, so it is stored after the start and before the
    // reset.
    engine::StoredSettings::SetString("IAPBuy", "r17_remove_ad");
    const std::string device = K_SDK::Tools::GetDeviceID();
    ASSERT_FALSE(device.empty());
    // Not among the settings above, yet stored by now. Checking it first gives the later check
    // that it is gone its meaning.
    ASSERT_EQ(Stored("IsApprise"), 1);

    auto* start = Window<Window_Start>(WindowName::Window_Start);
    Tap(start->gameObject()->Find("DevButtons/BtnLock"));

    // The reset removes the keys and does not set them to 0. Mission1 goes too, although it is
    // stored without being given above.
    for (const char* gone : {"Mission1", "Mission2", "Mission7", "Mission3Tip", "Mission3TipFull",
                             "Sound", "Language", "IsApprise"})
        EXPECT_FALSE(engine::StoredSettings::HasKey(gone)) << gone;
    EXPECT_EQ(Stored("GamePrivacyOk"), 1);
    EXPECT_EQ(Stored("r17_remove_ad"), 1);
    EXPECT_EQ(engine::StoredSettings::GetString("IAPBuy"), "r17_remove_ad");
    // Compared with the id read before the reset, since a newly made one would also be non-empty.
    EXPECT_EQ(K_SDK::Tools::GetDeviceID(), device);
}

}  // namespace
