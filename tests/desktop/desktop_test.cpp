#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/dialogs.h"
#include "platform/desktop/mixer_audio.h"
#include "platform/desktop/overlay.h"
#include "platform/desktop/window_input.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/gui.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/java/bridge.h"
#include "platform/java/sim_classes.h"
#include "platform/vendor/fake_mediation_sdk.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::KeyCode;
using engine::Vector2;

// The window's events go through SDL's own queue, as they do from a real window.
class WindowInputTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    void Feed(SDL_Event e) {
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        SDL_Event got;
        while (SDL_PollEvent(&got))
            input.HandleEvent(got);
    }
    void Button(Uint8 button, bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        Feed(e);
    }
    void Move(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        Feed(e);
    }
    void Key(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        Feed(e);
    }

    desktop::WindowInput input;
};

TEST_F(WindowInputTest, WindowPointsBecomeScreenPixelsFromTheBottomLeft) {
    struct Case {
        int windowW, windowH, drawableW, drawableH;
        int x, y;
        Vector2 screen;
    };
    const Case cases[] = {
        {640, 1136, 640, 1136, 0, 0, {0, 1136}},       // top-left corner
        {640, 1136, 640, 1136, 320, 568, {320, 568}},  // centre
        {640, 1136, 640, 1136, 100, 1136, {100, 0}},   // bottom edge
        {320, 568, 640, 1136, 160, 284, {320, 568}},   // high-density display: 2 pixels a point
        {320, 568, 640, 1136, 10, 0, {20, 1136}},
        {900, 1136, 900, 1136, 850, 100, {850, 1036}},  // widened window
        {400, 710, 400, 710, 200, 710, {200, 0}},       // shrunk to fit a small display
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH) + " at " +
                     std::to_string(c.x) + "," + std::to_string(c.y));
        input.SetSizes(c.windowW, c.windowH, c.drawableW, c.drawableH);
        Move(c.x, c.y);
        const engine::InputSnapshot s = input.Poll();
        EXPECT_FLOAT_EQ(s.mousePosition.x, c.screen.x);
        EXPECT_FLOAT_EQ(s.mousePosition.y, c.screen.y);
        const SDL_FPoint back = input.ToWindow(c.screen);
        EXPECT_FLOAT_EQ(back.x, static_cast<float>(c.x));
        EXPECT_FLOAT_EQ(back.y, static_cast<float>(c.y));
    }
}

TEST_F(WindowInputTest, TheLeftButtonIsTheMouseAloneOrFingerZeroWithThePinsBesideIt) {
    input.SetSizes(640, 1136, 640, 1136);
    // Without pins the left button is the mouse and no finger: one pointer per click.
    Button(SDL_BUTTON_LEFT, true, 320, 568);
    engine::InputSnapshot alone = input.Poll();
    EXPECT_TRUE(alone.mouseHeld);
    EXPECT_TRUE(alone.fingers.empty());
    Button(SDL_BUTTON_LEFT, false, 320, 568);

    Button(SDL_BUTTON_RIGHT, true, 100, 136);
    Button(SDL_BUTTON_RIGHT, false, 100, 136);
    Button(SDL_BUTTON_RIGHT, true, 500, 1036);
    // Pins alone touch nothing: they come down with the left button.
    EXPECT_TRUE(input.Poll().fingers.empty());
    EXPECT_EQ(input.pins().size(), 2u);

    Button(SDL_BUTTON_LEFT, true, 320, 568);
    engine::InputSnapshot s = input.Poll();
    EXPECT_FALSE(s.mouseHeld);
    ASSERT_EQ(s.fingers.size(), 3u);
    EXPECT_EQ(s.fingers[0].id, 0);
    EXPECT_EQ(s.fingers[0].position, (Vector2{320, 568}));
    EXPECT_EQ(s.fingers[1].id, 1);
    EXPECT_EQ(s.fingers[1].position, (Vector2{100, 1000}));
    EXPECT_EQ(s.fingers[2].id, 2);
    EXPECT_EQ(s.fingers[2].position, (Vector2{500, 100}));

    Move(330, 600);
    EXPECT_EQ(input.Poll().fingers[0].position, (Vector2{330, 536}));
    Button(SDL_BUTTON_LEFT, false, 330, 600);
    s = input.Poll();
    EXPECT_FALSE(s.mouseHeld);
    EXPECT_TRUE(s.fingers.empty());

    // A right-click near a pin takes it away; the next pin takes the free id.
    Button(SDL_BUTTON_RIGHT, true, 110, 130);
    ASSERT_EQ(input.pins().size(), 1u);
    EXPECT_EQ(input.pins()[0].id, 2);
    Button(SDL_BUTTON_RIGHT, true, 300, 300);
    ASSERT_EQ(input.pins().size(), 2u);
    EXPECT_EQ(input.pins()[1].id, 1);
}

TEST_F(WindowInputTest, ArrowsTiltTheDeviceWhileHeldAndKeysAreHeld) {
    struct Case {
        std::vector<SDL_Keycode> held;
        float x, y;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{SDLK_LEFT}, -0.5f, 0},
        {{SDLK_RIGHT}, 0.5f, 0},
        {{SDLK_UP}, 0, 0.5f},
        {{SDLK_DOWN, SDLK_RIGHT}, 0.5f, -0.5f},
        {{SDLK_LEFT, SDLK_RIGHT}, 0, 0},
    };
    for (const Case& c : cases) {
        for (SDL_Keycode k : c.held)
            Key(k, true);
        const engine::InputSnapshot s = input.Poll();
        EXPECT_FLOAT_EQ(s.acceleration.x, c.x);
        EXPECT_FLOAT_EQ(s.acceleration.y, c.y);
        EXPECT_FLOAT_EQ(s.acceleration.z, -1);
        EXPECT_EQ(s.keysHeld.size(), c.held.size());
        for (SDL_Keycode k : c.held)
            Key(k, false);
        EXPECT_FLOAT_EQ(input.Poll().acceleration.x, 0);
    }

    Key(SDLK_ESCAPE, true);
    Key(SDLK_ESCAPE, true);  // the key's repeat holds it once
    EXPECT_EQ(input.Poll().keysHeld, std::vector<KeyCode>{KeyCode::Escape});
    Key(SDLK_ESCAPE, false);
    EXPECT_TRUE(input.Poll().keysHeld.empty());
}

// A GUI text field over a scroll view.
class GuiField : public engine::Component {
  public:
    void OnGUI() override {
        text = engine::Gui::TextField({10, 10, 300, 40}, text);
        scroll = engine::Gui::BeginScrollView({0, 100, 200, 100}, scroll, {0, 0, 180, 400});
        engine::Gui::EndScrollView();
    }
    std::string text;
    Vector2 scroll;
};

TEST_F(WindowInputTest, TheGuiTakesTheWheelAndTheKeysWhileAFieldHasTheKeyboard) {
    engine::Engine engine;
    engine.input().SetSource(&input);
    auto* field = engine::SceneObject::Create("Field")->AddComponent<GuiField>();
    // As the window hands its events on: the GUI first, then the game's input.
    auto feed = [&](SDL_Event e) {
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        SDL_Event got;
        while (SDL_PollEvent(&got))
            if (!desktop::GuiTakesEvent(engine.gui(), got)) input.HandleEvent(got);
    };
    auto key = [&](SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        feed(e);
    };
    auto type = [&](const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        feed(e);
    };
    auto click = [&](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = x;
        e.button.y = y;
        feed(e);
        engine.Step(1 / 60.0f);
        e.type = SDL_MOUSEBUTTONUP;
        e.button.state = SDL_RELEASED;
        feed(e);
        engine.Step(1 / 60.0f);
    };
    engine.Step(1 / 60.0f);

    // No field has the keyboard: keys are the game's, typed text goes nowhere.
    key(SDLK_m, true);
    EXPECT_EQ(input.Poll().keysHeld, std::vector<KeyCode>{KeyCode::M});
    key(SDLK_m, false);
    type("x");
    engine.Step(1 / 60.0f);
    EXPECT_EQ(field->text, "");

    click(20, 20);
    ASSERT_TRUE(engine.gui().wantsKeyboard());
    type("ab");
    key(SDLK_BACKSPACE, true);
    key(SDLK_BACKSPACE, false);
    type("c");
    key(SDLK_m, true);  // typed into the field, not pressed in the game
    EXPECT_TRUE(input.Poll().keysHeld.empty());
    key(SDLK_m, false);
    engine.Step(1 / 60.0f);
    EXPECT_EQ(field->text, "ac");  // in the order typed
    key(SDLK_ESCAPE, true);
    key(SDLK_ESCAPE, false);
    engine.Step(1 / 60.0f);
    EXPECT_FALSE(engine.gui().wantsKeyboard());
    EXPECT_TRUE(input.Poll().keysHeld.empty());

    // The wheel scrolls the view under the mouse, 20 points a step.
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 50;
    move.motion.y = 150;
    feed(move);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;  // towards the user: further down the content
    feed(wheel);
    engine.Step(1 / 60.0f);
    engine.Step(1 / 60.0f);
    EXPECT_FLOAT_EQ(field->scroll.y, 40);
    engine.input().SetSource(&engine.input().manual());
}

// Half of gravity is as far as a plain arrow goes, and some levels want more: a lean past one
// half to the left (the race's start line), shakes past one half (the tightrope). Shift held
// with the arrows tips the device all the way, and the help says so.
TEST_F(WindowInputTest, ShiftWithTheArrowsTiltsAFullGravity) {
    struct Case {
        const char* name;
        std::vector<SDL_Keycode> held;
        float x, y;
    };
    const Case cases[] = {
        {"left shift, left", {SDLK_LSHIFT, SDLK_LEFT}, -1, 0},
        {"right shift, up", {SDLK_RSHIFT, SDLK_UP}, 0, 1},
        {"shift after the arrow", {SDLK_DOWN, SDLK_LSHIFT}, 0, -1},
        {"both shifts, right and up", {SDLK_LSHIFT, SDLK_RSHIFT, SDLK_RIGHT, SDLK_UP}, 1, 1},
        {"shift alone", {SDLK_RSHIFT}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (SDL_Keycode k : c.held)
            Key(k, true);
        const engine::InputSnapshot s = input.Poll();
        EXPECT_FLOAT_EQ(s.acceleration.x, c.x);
        EXPECT_FLOAT_EQ(s.acceleration.y, c.y);
        EXPECT_FLOAT_EQ(s.acceleration.z, -1);
        for (KeyCode k : s.keysHeld)
            EXPECT_TRUE(k == KeyCode::Left || k == KeyCode::Right || k == KeyCode::Up ||
                        k == KeyCode::Down)
                << "shift is no key of the game";
        for (SDL_Keycode k : c.held)
            Key(k, false);
        EXPECT_FLOAT_EQ(input.Poll().acceleration.x, 0);
    }

    // Letting Shift go while the arrow stays down falls back to half of gravity; losing the
    // window's focus forgets Shift too.
    Key(SDLK_LSHIFT, true);
    Key(SDLK_LEFT, true);
    EXPECT_FLOAT_EQ(input.Poll().acceleration.x, -1);
    Key(SDLK_LSHIFT, false);
    EXPECT_FLOAT_EQ(input.Poll().acceleration.x, -0.5f);
    Key(SDLK_RSHIFT, true);
    input.ReleaseAll();
    Key(SDLK_LEFT, true);
    EXPECT_FLOAT_EQ(input.Poll().acceleration.x, -0.5f);
    Key(SDLK_LEFT, false);

    bool told = false;
    for (const std::string& line : desktop::Overlay::HelpLines())
        told = told || line.find("Shift") != std::string::npos;
    EXPECT_TRUE(told) << "the F1 help does not mention Shift";
}

std::shared_ptr<engine::AudioClip> Tone(float seconds, int channels) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "tone";
    clip->channels = channels;
    clip->frequency = 22050;
    const int frames = static_cast<int>(seconds * 22050);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            clip->samples.push_back(static_cast<std::int16_t>(8000 * std::sin(i * 0.05)));
    return clip;
}

class MixerTest : public test_support::EngineTest {
  protected:
    void UseDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(MixerTest, SourcesPlayPauseRepitchAndStopThroughTheMixer) {
    UseDriver("dummy");
    auto owned = std::make_unique<desktop::MixerAudioBackend>();
    desktop::MixerAudioBackend* mixer = owned.get();
    ASSERT_TRUE(mixer->open());
    engine.audio().SetBackend(std::move(owned));

    auto* source = engine::SceneObject::Create("Music")->AddComponent<engine::AudioSource>();
    source->set_playOnAwake(false);
    source->set_loop(true);
    source->set_clip(Tone(2, 2));
    source->Play();
    source->PlayOneShot(Tone(1, 1), 0.5f);
    // A fresh engine numbers the voices from 1.
    EXPECT_TRUE(mixer->IsPlaying(1));
    EXPECT_TRUE(mixer->IsPlaying(2));

    source->set_pitch(0.5f);
    source->set_volume(0.3f);
    source->set_mute(true);
    source->Pause();
    EXPECT_TRUE(mixer->IsPlaying(1));
    source->UnPause();
    engine::AudioListener::set_pause(true);
    engine::AudioListener::set_pause(false);
    EXPECT_TRUE(mixer->IsPlaying(1));

    source->Stop();
    EXPECT_FALSE(mixer->IsPlaying(1));
    EXPECT_FALSE(mixer->IsPlaying(2));
    EXPECT_FALSE(log.Contains(engine::LogType::Error, "Audio"));
}

TEST_F(MixerTest, WithoutADeviceEverySoundIsSilentWithOneLogLine) {
    UseDriver("no-such-driver");
    desktop::MixerAudioBackend mixer;
    EXPECT_FALSE(mixer.open());
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Audio: no sound device"));
    engine::AudioVoice voice;
    voice.id = 1;
    voice.clip = Tone(1, 1);
    mixer.Play(voice);
    mixer.Change(voice);
    mixer.SetMaster(0.5f, true);
    mixer.Stop(1);
    EXPECT_FALSE(mixer.IsPlaying(1));
}

class Receiver : public engine::Component {
    ENGINE_TYPE(Receiver, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<Receiver>& c) {
        c.handler("AlertCallBack", &Receiver::AlertCallBack);
    }
    void AlertCallBack(const std::string& text) { got.push_back(text); }
    std::vector<std::string> got;
};

// The device's questions wait for a click on the window's overlay.
class DeviceDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::TypeRegistry::Get().Register<Receiver>();
        java::Runtime::Get().Reset();
        desktop::PresentDeviceDialogs(shared);
        java::InstallMessagePump();
        receiver = engine::SceneObject::Create("K_SDK")->AddComponent<Receiver>();
        engine.Step(0.01f);
    }
    void TearDown() override {
        java::Runtime::Get().Reset();
        vendor::MediationSdk::SetCurrent(nullptr);
    }
    // Clicks the middle of a button of the dialog on screen, in a frame of the reference size.
    void ClickButton(std::size_t index) {
        ASSERT_NE(dialogs.current(), nullptr);
        const auto rects = desktop::Overlay::ButtonRects(*dialogs.current(), 640, 1136);
        ASSERT_LT(index, rects.size());
        EXPECT_TRUE(desktop::Overlay::Click(dialogs, rects[index].x + rects[index].w / 2,
                                            rects[index].y + rects[index].h / 2, 640, 1136));
    }

    engine::Engine engine;
    std::shared_ptr<desktop::DialogQueue> shared = std::make_shared<desktop::DialogQueue>();
    desktop::DialogQueue& dialogs = *shared;
    Receiver* receiver = nullptr;
};

TEST_F(DeviceDialogTest, TheNativeAlertReportsTheButtonThePlayerClicks) {
    for (std::size_t button : {1u, 0u}) {
        java::New(java::SimAppUtils::kName)
            ->Call("ShowAlert", java::CurrentActivity(), std::string("Quit?"),
                   std::string("Leave the game"), std::string("Yes"), std::string("No"));
        ASSERT_NE(dialogs.current(), nullptr);
        EXPECT_EQ(dialogs.current()->title, "Quit?");
        EXPECT_EQ(dialogs.current()->buttons, (std::vector<std::string>{"Yes", "No"}));
        engine.Step(0.01f);
        EXPECT_TRUE(receiver->got.empty()) << "answered before the player did";

        // A click beside the buttons answers nothing.
        EXPECT_TRUE(desktop::Overlay::Click(dialogs, 5, 5, 640, 1136));
        ClickButton(button);
        EXPECT_EQ(dialogs.current(), nullptr);
        engine.Step(0.01f);
        EXPECT_EQ(receiver->got, std::vector<std::string>{button == 0 ? "1" : "2"});
        receiver->got.clear();
    }
    EXPECT_FALSE(desktop::Overlay::Click(dialogs, 5, 5, 640, 1136));
}

TEST_F(DeviceDialogTest, AnAdPlaysOutAsThePlayerAnswersItsCard) {
    auto sdk = std::dynamic_pointer_cast<vendor::FakeMediationSdk>(vendor::MediationSdk::Current());
    ASSERT_TRUE(sdk);
    std::vector<std::string> seen;
    sdk->Rewarded.OnAdDisplayed.Subscribe(
        [&](const std::string&, const vendor::MediationAdInfo&) { seen.push_back("displayed"); });
    sdk->Rewarded.OnAdReceivedReward.Subscribe(
        [&](const std::string&, const vendor::MediationReward&, const vendor::MediationAdInfo&) {
            seen.push_back("reward");
        });
    sdk->Rewarded.OnAdHidden.Subscribe(
        [&](const std::string&, const vendor::MediationAdInfo&) { seen.push_back("hidden"); });

    for (std::size_t button : {0u, 1u}) {
        sdk->LoadRewardedAd("unit");
        sdk->Advance(2);
        sdk->ShowRewardedAd("unit", "hint", "");
        ASSERT_NE(dialogs.current(), nullptr);
        EXPECT_EQ(dialogs.current()->buttons.size(), 2u);
        sdk->Advance(5);
        EXPECT_TRUE(seen.empty()) << "the ad played before the player answered";
        ClickButton(button);
        sdk->Advance(1);
        EXPECT_EQ(seen, button == 0 ? (std::vector<std::string>{"displayed", "reward", "hidden"})
                                    : (std::vector<std::string>{"displayed", "hidden"}));
        seen.clear();
    }

    // An ad that isn't ready fails at once, with no card.
    sdk->ShowRewardedAd("other", "", "");
    EXPECT_EQ(dialogs.current(), nullptr);
}

// One ad at a time: a request while a card is up, or while the chosen ad plays, gets no card of
// its own but the refusal the SDK gives while an ad is on screen.
TEST_F(DeviceDialogTest, ARequestWhileAnAdIsUpIsRefusedWithoutACard) {
    auto sdk = std::dynamic_pointer_cast<vendor::FakeMediationSdk>(vendor::MediationSdk::Current());
    ASSERT_TRUE(sdk);
    std::vector<std::string> failed;
    auto note = [&](const std::string& unit, const vendor::MediationErrorInfo& error,
                    const vendor::MediationAdInfo&) {
        failed.push_back(unit + " " + vendor::MediationErrorCodeName(error.code));
    };
    sdk->Rewarded.OnAdDisplayFailed.Subscribe(note);
    sdk->Interstitial.OnAdDisplayFailed.Subscribe(note);
    sdk->LoadRewardedAd("unit");
    sdk->LoadInterstitial("inter");
    sdk->Advance(2);

    sdk->ShowRewardedAd("unit", "hint", "");
    ASSERT_NE(dialogs.current(), nullptr);
    sdk->ShowRewardedAd("unit", "hint", "");  // the same ad again
    sdk->ShowInterstitial("inter", "", "");   // another one
    sdk->Advance(0);
    EXPECT_EQ(failed, (std::vector<std::string>{"unit FullscreenAdAlreadyShowing",
                                                "inter FullscreenAdAlreadyShowing"}));
    ClickButton(0);
    EXPECT_EQ(dialogs.current(), nullptr) << "a second card was queued";
    sdk->Advance(0.1);
    sdk->ShowInterstitial("inter", "", "");  // while the watched ad plays
    sdk->Advance(0);
    EXPECT_EQ(dialogs.current(), nullptr);
    ASSERT_EQ(failed.size(), 3u);
    EXPECT_EQ(failed.back(), "inter FullscreenAdAlreadyShowing");

    // Once it is over, the next request gets its card.
    sdk->Advance(1);
    sdk->ShowInterstitial("inter", "", "");
    ASSERT_NE(dialogs.current(), nullptr);
    EXPECT_EQ(dialogs.current()->title, "Ad");
}

}  // namespace
