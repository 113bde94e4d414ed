#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/application.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60.0f;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

using test_support::TempDir;

// ---- Application ----

class ApplicationTest : public ::testing::Test {
  protected:
    Engine engine;
};

TEST_F(ApplicationTest, DefaultsDescribeAnAndroidPhone) {
    EXPECT_EQ(Application::platform(), RuntimePlatform::Android);
    EXPECT_TRUE(Application::isMobilePlatform());
    EXPECT_FALSE(Application::isEditor());
    EXPECT_STREQ(Application::platformFolderName(), "Android");
    EXPECT_EQ(Application::identifier(), "com.korvane.puzzle");
    EXPECT_EQ(Application::version(), "1.0.0");
    EXPECT_EQ(Application::versionCode(), 1);
    EXPECT_EQ(Application::systemLanguage(), SystemLanguage::English);
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::ViaLocalAreaNetwork);
    EXPECT_EQ(Application::targetFrameRate(), -1);
    EXPECT_EQ(Application::sleepTimeout(), SleepTimeout::SystemSetting);
    EXPECT_FALSE(Application::quitCalled());
    EXPECT_TRUE(Application::openedURLs().empty());
}

TEST_F(ApplicationTest, PlatformDecidesEditorMobileAndBundleFolder) {
    struct Case {
        RuntimePlatform platform;
        bool editor, mobile;
        const char* folder;
    };
    const Case cases[] = {
        {RuntimePlatform::Android, false, true, "Android"},
        {RuntimePlatform::IPhonePlayer, false, true, "iOS"},
        {RuntimePlatform::Editor, true, false, "Linux"},
        {RuntimePlatform::LinuxPlayer, false, false, "Linux"},
        {RuntimePlatform::WindowsPlayer, false, false, "Windows"},
        {RuntimePlatform::WebGL, false, false, "WebGL"},
    };
    for (const Case& c : cases) {
        Application::set_platform(c.platform);
        EXPECT_EQ(Application::isEditor(), c.editor) << c.folder;
        EXPECT_EQ(Application::isMobilePlatform(), c.mobile) << c.folder;
        EXPECT_STREQ(Application::platformFolderName(), c.folder);
    }
}

TEST_F(ApplicationTest, LanguageNamesMatchTheirValues) {
    EXPECT_STREQ(SystemLanguageName(SystemLanguage::ChineseSimplified), "ChineseSimplified");
    EXPECT_STREQ(SystemLanguageName(SystemLanguage::Japanese), "Japanese");
    EXPECT_STREQ(SystemLanguageName(SystemLanguage::Unknown), "Unknown");
    Application::set_systemLanguage(SystemLanguage::Korean);
    EXPECT_EQ(Application::systemLanguage(), SystemLanguage::Korean);
}

TEST_F(ApplicationTest, PersistentDataFolderFollowsXdgThenHomeAndIsMadeOnFirstUse) {
    const TempDir xdg("app-audio-xdg");
    {
        ScopedEnv env("XDG_DATA_HOME", xdg.path().c_str());
        EXPECT_EQ(Application::persistentDataPath(), (xdg / "Puzzle").string());
        EXPECT_TRUE(fs::is_directory(xdg / "Puzzle"));
    }
    const TempDir home("app-audio-home");
    {
        ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
        ScopedEnv env("HOME", home.path().c_str());
        Application::set_persistentDataPath("");
        EXPECT_EQ(Application::persistentDataPath(), (home / ".local/share/Puzzle").string());
        EXPECT_TRUE(fs::is_directory(home / ".local/share/Puzzle"));
    }
    const TempDir givenRoot("app-audio-given");
    const fs::path given = givenRoot / "deep" / "data";
    Application::set_persistentDataPath(given.string());
    EXPECT_FALSE(fs::exists(given));
    EXPECT_EQ(Application::persistentDataPath(), given.string());
    EXPECT_TRUE(fs::is_directory(given));
}

TEST_F(ApplicationTest, StreamingAssetsSitInTheContentFolderUnlessSet) {
    Application::set_contentPath("/packed/content");
    EXPECT_EQ(Application::streamingAssetsPath(), "/packed/content/StreamingAssets");
    Application::set_streamingAssetsPath("/elsewhere");
    EXPECT_EQ(Application::streamingAssetsPath(), "/elsewhere");
}

TEST_F(ApplicationTest, FrameRateOrientationAndSleepWriteThroughToTheEngine) {
    Application::set_targetFrameRate(30);
    EXPECT_EQ(engine.time().targetFrameRate, 30);

    engine.screen().width = 640;
    engine.screen().height = 1136;
    Application::set_orientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(engine.screen().width, 1136);
    Application::set_orientation(ScreenOrientation::LandscapeRight);
    EXPECT_EQ(engine.screen().width, 1136);
    Application::set_orientation(ScreenOrientation::Portrait);
    EXPECT_EQ(engine.screen().width, 640);
    EXPECT_EQ(engine.screen().height, 1136);

    Application::set_sleepTimeout(SleepTimeout::NeverSleep);
    EXPECT_TRUE(engine.screen().keepAwake);
    Application::set_sleepTimeout(SleepTimeout::SystemSetting);
    EXPECT_FALSE(engine.screen().keepAwake);
}

TEST_F(ApplicationTest, OpenURLIsRecordedAndQuitAsksTheEngine) {
    Application::OpenURL("https://example.org/a");
    Application::OpenURL("market://details?id=x");
    EXPECT_EQ(Application::openedURLs(),
              (std::vector<std::string>{"https://example.org/a", "market://details?id=x"}));
    EXPECT_FALSE(engine.quitRequested());
    Application::Quit();
    EXPECT_TRUE(Application::quitCalled());
    EXPECT_TRUE(engine.quitRequested());
}

TEST(ApplicationDeviceTest, UniqueIdentifierIsStableAcrossRunsUnlessSet) {
    std::string first;
    {
        Engine e;
        first = Application::deviceUniqueIdentifier();
        EXPECT_EQ(first.size(), 32u);
    }
    Engine e;
    EXPECT_EQ(Application::deviceUniqueIdentifier(), first);
    Application::set_deviceUniqueIdentifier("fixed");
    EXPECT_EQ(Application::deviceUniqueIdentifier(), "fixed");
}

// ---- Audio ----

using Kind = NullAudioBackend::Kind;

std::shared_ptr<AudioClip> Clip(const std::string& name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->frequency = 1000;
    c->samples.resize(static_cast<std::size_t>(seconds * 1000));
    return c;
}

class AudioTest : public ::testing::Test {
  protected:
    AudioSource* Source(bool active = true) {
        auto* o = SceneObject::Create("Speaker");
        o->SetActive(active);
        return o->AddComponent<AudioSource>();
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i)
            engine.Step(kFrame);
    }
    std::vector<Kind> Kinds() const {
        std::vector<Kind> out;
        for (auto& e : rec.events)
            out.push_back(e.kind);
        return out;
    }
    Engine engine;
    NullAudioBackend& rec = dynamic_cast<NullAudioBackend&>(engine.audio().backend());
};

TEST_F(AudioTest, PlayRecordsTheClipAndItsSettings) {
    AudioSource* s = Source();
    s->set_clip(Clip("music", 5));
    s->set_loop(true);
    s->set_volume(0.5f);
    s->set_pitch(1.5f);
    s->set_mute(true);
    s->Play();
    const auto plays = rec.Plays();
    ASSERT_EQ(plays.size(), 1u);
    const auto& e = plays[0];
    EXPECT_EQ(e.clip, "music");
    EXPECT_TRUE(e.loop);
    EXPECT_FLOAT_EQ(e.volume, 0.5f);
    EXPECT_FLOAT_EQ(e.pitch, 1.5f);
    EXPECT_TRUE(e.mute);
    EXPECT_FALSE(e.oneShot);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, ClipThatDoesNotLoopStopsAfterItsLengthInUnscaledTime) {
    struct Case {
        float pitch;
        bool loop;
        int framesStillPlaying;  // then one more frame, and it is over (or not, looping)
    };
    const Case cases[] = {{1, false, 59}, {2, false, 29}, {1, true, 200}};
    for (const Case& c : cases) {
        AudioSource* s = Source();
        s->set_clip(Clip("blip", 1));
        s->set_pitch(c.pitch);
        s->set_loop(c.loop);
        Time::set_timeScale(0);  // a paused game doesn't hold sound back
        s->Play();
        for (int i = 0; i < c.framesStillPlaying; ++i)
            engine.Step(kFrame);
        EXPECT_TRUE(s->isPlaying()) << c.pitch;
        engine.Step(kFrame);
        EXPECT_EQ(s->isPlaying(), c.loop) << c.pitch;
        s->Stop();
    }
}

TEST_F(AudioTest, PauseHoldsTheRemainingTime) {
    AudioSource* s = Source();
    s->set_clip(Clip("voice", 1));
    s->Play();
    Run(0.5f);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    Run(2);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    Run(0.4f);
    EXPECT_TRUE(s->isPlaying());
    Run(0.2f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Pause, Kind::Resume}));
}

TEST_F(AudioTest, StopCutsOnlyWhatStillSounds) {
    AudioSource* s = Source();
    s->set_clip(Clip("voice", 1));
    s->Play();
    s->Play();  // restarting cuts the first
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    Run(1.1f);
    s->Stop();  // already over
    EXPECT_EQ(Kinds(),
              (std::vector<Kind>{Kind::Play, Kind::Stop, Kind::Play, Kind::Stop, Kind::Play}));
    EXPECT_EQ(rec.events[1].voiceId, rec.events[0].voiceId);
    EXPECT_NE(rec.events[2].voiceId, rec.events[0].voiceId);
}

TEST_F(AudioTest, OneShotPlaysOverTheClipAtScaledVolumeAndStopCutsIt) {
    AudioSource* s = Source();
    s->set_volume(0.8f);
    s->PlayOneShot(Clip("click", 1), 0.5f);
    EXPECT_FALSE(s->isPlaying());
    ASSERT_EQ(rec.Plays().size(), 1u);
    EXPECT_TRUE(rec.Plays()[0].oneShot);
    EXPECT_FALSE(rec.Plays()[0].loop);
    EXPECT_FLOAT_EQ(rec.Plays()[0].volume, 0.4f);
    s->PlayOneShot(Clip("pop", 0.1f));
    Run(0.5f);  // pop is over, click is not
    s->Stop();
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Play, Kind::Stop}));
    EXPECT_EQ(rec.events[2].voiceId, rec.events[0].voiceId);
}

TEST_F(AudioTest, PlayOnAwakePlaysWhenTheSourceComesAliveWithAClip) {
    AudioSource* s = Source(false);
    s->set_clip(Clip("theme", 3));
    AudioSource* quiet = Source(false);
    quiet->set_clip(Clip("other", 3));
    quiet->set_playOnAwake(false);
    AudioSource* empty = Source(false);
    LogCapture log;
    for (auto* src : {s, quiet, empty})
        src->gameObject()->SetActive(true);
    ASSERT_EQ(rec.Plays().size(), 1u);
    EXPECT_EQ(rec.Plays()[0].clip, "theme");
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(log.lines().empty());

    s->gameObject()->SetActive(false);  // leaving the hierarchy cuts the sound
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(rec.events.back().kind, Kind::Stop);
}

TEST_F(AudioTest, InactiveOrClipLessSourceWarnsAndPlaysNothing) {
    LogCapture log;
    AudioSource* off = Source(false);
    off->set_clip(Clip("x", 1));
    off->Play();
    Source()->Play();
    EXPECT_TRUE(rec.events.empty());
    EXPECT_TRUE(log.Contains(LogType::Warning, "can't play while inactive"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "has no clip"));
}

TEST_F(AudioTest, ListenerPauseFreezesEverySoundAndMuteReachesTheBackend) {
    AudioSource* s = Source();
    s->set_clip(Clip("voice", 1));
    s->Play();
    Run(0.5f);
    AudioListener::set_pause(true);
    Run(3);
    AudioListener::set_pause(false);
    EXPECT_TRUE(s->isPlaying());
    Run(0.6f);
    EXPECT_FALSE(s->isPlaying());

    s->Play();
    s->set_mute(true);
    AudioListener::set_volume(0.25f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.25f);
    ASSERT_GE(rec.events.size(), 2u);
    const auto& change = rec.events[rec.events.size() - 2];
    EXPECT_EQ(change.kind, Kind::Change);
    EXPECT_TRUE(change.mute);
    EXPECT_EQ(rec.events.back().kind, Kind::Master);
    EXPECT_FLOAT_EQ(rec.events.back().volume, 0.25f);
}

class NoBind : public BindContext {
  public:
    SceneObject* ResolveObject(const Json&) override { return nullptr; }
    std::shared_ptr<Asset> ResolveAsset(const Json&, AssetType) override { return clip; }
    std::shared_ptr<Asset> clip = Clip("bound", 1);
};

TEST_F(AudioTest, SourceFieldsAreSetByNameThroughTheRegistry) {
    const TypeInfo* t = TypeRegistry::Get().Find("AudioSource");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(TypeRegistry::Get().Find("AudioListener"), nullptr);
    AudioSource* s = Source(false);
    NoBind ctx;
    std::string error;
    const std::pair<const char*, Json> values[] = {
        {"clip", "sounds/bound"}, {"loop", true}, {"volume", 0.3},
        {"pitch", 1.25},          {"mute", true}, {"playOnAwake", false},
    };
    for (const auto& [field, value] : values) {
        const FieldInfo* f = t->FindField(field);
        ASSERT_NE(f, nullptr) << field;
        EXPECT_TRUE(f->set(*s, value, ctx, &error)) << field << ": " << error;
    }
    EXPECT_EQ(s->clip()->name, "bound");
    EXPECT_TRUE(s->loop());
    EXPECT_FLOAT_EQ(s->volume(), 0.3f);
    EXPECT_FLOAT_EQ(s->pitch(), 1.25f);
    EXPECT_TRUE(s->mute());
    EXPECT_FALSE(s->playOnAwake());
}

}  // namespace
}  // namespace engine
