/*
 * Drives the KSDK facade inside a real engine that the tests advance frame by frame, with scratch
 * folders on disk and a simulated Java side. Nothing moves between frames: routines, Java messages
 * and key changes take effect when a test calls Steps. The facade's outward services are replaced
 * by small recorders, so a test can compare which were called and in what order. Some tests go
 * through several cases and call NewRun for each, which replaces the engine and the Java side but
 * keeps the folders.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assets/ABMgr.h"
#include "assets/Asset.h"
#include "core/EventCenter.h"
#include "core/MainThreadDispatcher.h"
#include "core/hooks.h"
#include "core/tools.h"
#include "facade/AndroidJavaClassMgr.h"
#include "facade/KSDK.h"
#include "facade/OverlayPopups.h"
#include "net/UserData.h"
#include "platform/engine/application.h"
#include "platform/engine/bundle.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/routine.h"
#include "platform/java/bridge.h"
#include "platform/java/sim_classes.h"
#include "tests/support/temp_dir.h"
#include "tools/packer/packer.h"

namespace {

namespace fs = std::filesystem;
using engine::LogType;
using K_SDK::KSDK;

// Gives an empty path when the variable is not set. The shipped-bundle test treats that like a
// missing file and skips itself.
fs::path BuiltBundles() {
    const char* root = std::getenv("GAME_TEST_CONTENT");
    return root ? fs::path(root) / "StreamingAssets" / "Android" : fs::path();
}

// Has no behaviour of its own; it gives a routine a component to run on.
class Host : public engine::Component {};

// Wraps the awaited start-up in a routine of its own, so that StartRoutine can run it and its
// handle can tell when it has finished.
engine::Routine RunAssetInit() {
    co_await ABMgr::Init();
}

// A running engine with scratch data and streaming-assets folders, the simulated Java side
// and the facade's services recorded in call order.
class KsdkTest : public ::testing::Test {
  protected:
    // The bundle folder is made and both facades are installed before the first run starts. The
    // recorders capture this fixture, so they must be removed again before it is destroyed.
    KsdkTest() {
        bundles = dir / "StreamingAssets" / "Android";
        fs::create_directories(bundles);
        K_SDK::AndroidJavaClassMgr::Install();
        KSDK::Install();
        NewRun();
        auto& services = KSDK::Services::Get();
        services.analyzeInit = [this] { calls.push_back("analytics"); };
        services.adManagerCreate = [this] { calls.push_back("ads"); };
        services.iapManagerCreate = [this] { calls.push_back("purchases"); };
        services.adManagerExitGame = [this] { calls.push_back("exit"); };
        services.addDevRealTime = [this](float s) { devClock += s; };
    }
    ~KsdkTest() override {
        // The recorders go first, because they point into this fixture. The engine is then
        // destroyed by hand: left to member order it would go last, after the temporary folder and
        // the log capture declared below it.
        KSDK::Services::Get() = {};
        engine::AssetBundle::UnloadAllAssetBundles(false);
        run.reset();
        K_SDK::AndroidJavaClassMgr::Reset();
        java::Runtime::Get().Reset();
    }
    // A fresh engine (one run of the game) over the same folders, with a fresh Java side.
    void NewRun(java::DeviceSettings device = {}) {
        engine::AssetBundle::UnloadAllAssetBundles(false);
        // The old engine is destroyed before the next one is built. Assigning directly would
        // construct the new engine while the old one was still alive.
        run.reset();
        run = std::make_unique<engine::Engine>();
        engine::Application::set_persistentDataPath((dir / "data").string());
        engine::Application::set_streamingAssetsPath((dir / "StreamingAssets").string());
        // The file lies in the shared scratch folder, so preferences saved in one run are on disk
        // for the next run of the same test.
        run->prefs().Open(dir / "data" / "prefs.json");
        java::Runtime::Get().Reset();
        java::Runtime::Get().SetDevice(device);
        // Drops what the manager holds from the previous Java side, which was reset just above.
        K_SDK::AndroidJavaClassMgr::Reset();
        // The pump is what brings messages sent from Java to their target object during later
        // frames, so it is set up again for each new engine.
        java::InstallMessagePump();
    }
    // With the default step, ten calls make one second of game time; the frame counts in the tests
    // below rest on that.
    void Steps(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i)
            run->Step(dt);
    }
    // Runs the asset library's start-up, as the game does before it loads its bundles.
    void StartAssets() {
        auto* host = engine::SceneObject::Create("host")->AddComponent<Host>();
        auto handle = engine::StartRoutine(host, RunAssetInit());
        // At most ten frames, so a start-up that hangs fails the check below instead of looping
        // forever. A failed assertion here leaves this helper, not the test that called it.
        for (int i = 0; i < 10 && handle.running(); ++i)
            run->Step(0.016f);
        ASSERT_FALSE(handle.running());
    }
    void WriteFontBundle(const std::vector<std::string>& fontNames) {
        std::vector<packer::PackItem> items;
        // Each item is a font with four bytes of content. That is enough here, since the tests
        // that use this bundle look at the font's name and not at its data.
        for (const auto& name : fontNames)
            items.push_back({name, "font", name + ".ttf", {0, 1, 0, 0}});
        std::string error;
        ASSERT_TRUE(packer::WriteArchive(items, bundles / "font", &error)) << error;
    }
    std::shared_ptr<java::SimClass> Utils() {
        return java::Runtime::Get().Find(java::SimAppUtils::kName);
    }

    std::unique_ptr<engine::Engine> run;
    engine::LogCapture log;
    test_support::TempDir dir{"ksdk-test"};
    fs::path bundles;
    std::vector<std::string> calls;
    // Sum of all the seconds handed to the developer clock, so both the number of ticks and their
    // size show in it.
    float devClock = 0;
};

TEST_F(KsdkTest, InitRunsOnceInOrderAndCountsOneLaunch) {
    KSDK* sdk = KSDK::Instance();
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(sdk->gameObject()->name(), "K_SDK");
    // Creating the facade does not start the services; that waits for an explicit Init.
    EXPECT_FALSE(sdk->IsSdkInit());
    sdk->Init();
    EXPECT_TRUE(sdk->IsSdkInit());
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(engine::Application::sleepTimeout(), engine::SleepTimeout::NeverSleep);
    EXPECT_EQ(K_SDK::UserData::GetData().startCount, 1);
    // The first Init must not take the path meant for repeated calls, whose log line is expected
    // further down.
    EXPECT_FALSE(log.Contains("KSDK IsSdkInit true"));

    // The ad registration calls it again later: it only logs.
    Steps(3);
    KSDK::Instance()->Init();
    EXPECT_TRUE(log.Contains(LogType::Log, "KSDK IsSdkInit true"));
    // Compared after both Init calls: the list still has three entries, so the second call started
    // nothing again. The launch count stays at one for the same reason.
    EXPECT_EQ(calls, (std::vector<std::string>{"analytics", "ads", "purchases"}));
    EXPECT_EQ(K_SDK::UserData::GetData().startCount, 1);
}

// The facade's install brings the main-thread dispatcher up before the first scene, so a
// worker's result handed over at start-up reaches the main thread.
TEST_F(KsdkTest, TheDispatcherRunsFromBeforeTheFirstScene) {
    bool presentAtLoad = false;
    run->RegisterScene("Start", [&] {
        presentAtLoad = engine::FindObjectByName("MainThreadDispatcher") != nullptr;
    });
    // The start-up hooks have to be installed before Boot, which loads the scene. The scene
    // callback then records whether the dispatcher's object already exists.
    engine::TypeRegistry::Get().InstallStartupHooks(*run);
    run->Boot("Start");
    EXPECT_TRUE(presentAtLoad);
    std::thread::id ranOn;
    std::thread worker([&] {
        Korvane::Core::MainThreadDispatcher::Enqueue([&] { ranOn = std::this_thread::get_id(); });
    });
    // Joining first makes sure that the action is queued before the frame runs. The id starts as
    // the value that stands for no thread, so an action that is not run fails the comparison.
    worker.join();
    Steps(1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(KsdkTest, UsesAnExistingReceiverObject) {
    // Made before the facade is first asked for, so Instance must add itself to this object rather
    // than create a second one with the same name.
    engine::SceneObject* receiver = engine::SceneObject::Create("K_SDK");
    KSDK* sdk = KSDK::Instance();
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(sdk->gameObject(), receiver);
    EXPECT_EQ(KSDK::Instance(), sdk);
}

// The play-time counter adds at once and every 5 s; the network check ticks the developer
// clock every 3 s. Both count scaled time, so a paused game holds them.
TEST_F(KsdkTest, RoutinesFollowScaledGameTime) {
    KSDK::Instance();
    Steps(1, 0.01f);  // starts the facade
    EXPECT_EQ(K_SDK::UserData::GetData().gameTotalTime, 5);
    // 49 steps of 0.1 s make 4.9 s since the routines started. The second play-time addition is
    // due at 5 s, so the total is still 5, while the 3 s clock has ticked once.
    Steps(49);  // 4.9 s
    EXPECT_EQ(K_SDK::UserData::GetData().gameTotalTime, 5);
    EXPECT_FLOAT_EQ(devClock, 3);
    // At 5.1 s the second addition has been made and the total is 10.
    Steps(2);
    EXPECT_EQ(K_SDK::UserData::GetData().gameTotalTime, 10);
    Steps(10);  // 6.1 s
    EXPECT_FLOAT_EQ(devClock, 6);

    // At scale zero, 100 steps add no game time, so both counters stand still. The waits go on
    // from where they stopped: 40 more steps reach 10.1 s of scaled time, just past the third
    // addition.
    engine::Time::set_timeScale(0);
    Steps(100);
    EXPECT_EQ(K_SDK::UserData::GetData().gameTotalTime, 10);
    EXPECT_FLOAT_EQ(devClock, 6);
    engine::Time::set_timeScale(1);
    Steps(40);
    EXPECT_EQ(K_SDK::UserData::GetData().gameTotalTime, 15);
}

TEST_F(KsdkTest, NoNetworkAlertShowsOnceInTheSystemLanguageAndItsButtonQuits) {
    struct Case {
        engine::SystemLanguage language;
        const char* title;
        const char* button;
    };
    const Case cases[] = {
        {engine::SystemLanguage::ChineseTraditional, "网络错误", "退出游戏"},
        {engine::SystemLanguage::Japanese, "ネットワークエラー", "クローズ"},
        {engine::SystemLanguage::French, "Network error", "Exit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::SystemLanguageName(c.language));
        java::DeviceSettings device;
        // The simulated Java side answers the alert with "1" by itself, which stands for a press
        // of its one button.
        device.alertAnswer = "1";
        // Each language gets its own engine and Java side, so an earlier quit or alert cannot
        // count for this case.
        NewRun(device);
        engine::Application::set_systemLanguage(c.language);
        engine::Application::set_internetReachability(engine::NetworkReachability::NotReachable);
        KSDK* sdk = KSDK::Instance();
        // The check is off by default and must be turned on for the alert to appear.
        sdk->StartNetWorkCheck = true;
        // Waits up to ten seconds of game time and stops at the first frame in which the game has
        // asked to quit.
        for (int i = 0; i < 100 && !engine::Application::quitCalled(); ++i)
            Steps(1);
        EXPECT_TRUE(engine::Application::quitCalled());
        // Another ten seconds with the network still away. The check has come round several times
        // by then, yet there must still be a single alert.
        Steps(100);
        const auto alerts = Utils()->CallsOf("ShowAlert");
        ASSERT_EQ(alerts.size(), 1u);
        const auto& args = alerts[0].args;
        ASSERT_EQ(args.size(), 5u);  // the activity first
        EXPECT_EQ(std::get<std::string>(args[1]), c.title);
        EXPECT_EQ(std::get<std::string>(args[3]), c.button);
        // The second button's text is empty, which leaves the alert with one button to press.
        EXPECT_EQ(std::get<std::string>(args[4]), "");
    }
}

TEST_F(KsdkTest, NetworkCheckStaysQuietWhenOffOrOnline) {
    engine::Application::set_internetReachability(engine::NetworkReachability::NotReachable);
    KSDK::Instance();  // the check is off unless something turns it on
    // Ten seconds, well beyond the three-second interval of the check, without a network but with
    // the check off. The second half turns this round: the check is on, but carrier data counts as
    // online.
    Steps(100);
    engine::Application::set_internetReachability(
        engine::NetworkReachability::ViaCarrierDataNetwork);
    KSDK::Instance()->StartNetWorkCheck = true;
    Steps(100);
    EXPECT_TRUE(Utils()->CallsOf("ShowAlert").empty());
    EXPECT_FALSE(engine::Application::quitCalled());
}

TEST_F(KsdkTest, BackKeyAsksTheAdLayerToExit) {
    KSDK::Instance();
    Steps(1);
    // A reference into the engine's manual input state, so changing the list changes which keys
    // the next frame sees as held.
    auto& keys = run->input().manual().state.keysHeld;
    keys.push_back(engine::KeyCode::Escape);
    Steps(2);
    EXPECT_TRUE(calls.empty());  // on release, not on press
    // Emptying the list is the release. The next frame sees a key that was held and no longer is,
    // and that change triggers the exit.
    keys.clear();
    Steps(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"exit"}));
}

// The font routine asks for the font bundle itself once the asset library runs, and keeps
// the first font whose name has "HanSans"; anything else leaves the default font.
TEST_F(KsdkTest, FontRoutinePicksTheServiceFontOrFallsBack) {
    struct Case {
        const char* name;
        std::vector<std::string> fonts;  // empty: no bundle; {"!"}: a damaged file
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"two candidates", {"Arial", "SourceHanSansSC", "NotoHanSansJP"}, "NotoHanSansJP"},
        {"no service font", {"Arial"}, KSDK::kDefaultFontName},
        {"no bundle", {}, KSDK::kDefaultFontName},
        {"damaged bundle", {"!"}, KSDK::kDefaultFontName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewRun();
        std::error_code ec;
        // The folder outlives NewRun, so the previous case's bundle has to be removed or the cases
        // without one would still find it.
        fs::remove(bundles / "font", ec);
        if (c.fonts == std::vector<std::string>{"!"})
            std::ofstream(bundles / "font", std::ios::binary) << "not a bundle";
        else if (!c.fonts.empty())
            WriteFontBundle(c.fonts);
        KSDK* sdk = KSDK::Instance();
        // The font routine is already running here, but without the asset library it has to keep
        // waiting and must not settle for the default font yet.
        Steps(5);
        EXPECT_EQ(sdk->font(), nullptr);  // no asset library yet
        EXPECT_EQ(K_SDK::OverlayFont::Get(), nullptr);
        StartAssets();
        // The bundle is loaded over several frames, so the font gets up to twenty to appear.
        for (int i = 0; i < 20 && !sdk->font(); ++i)
            Steps(1);
        ASSERT_NE(sdk->font(), nullptr);
        // "NotoHanSansJP" sorts before "SourceHanSansSC": the bundle lists by name.
        EXPECT_EQ(sdk->font()->name, c.expected);
        // The overlays must be given the very same font object, not a second one of the same name.
        EXPECT_EQ(K_SDK::OverlayFont::Get(), sdk->font());
    }
}

TEST_F(KsdkTest, ShippedFontBundleHoldsTheServiceFont) {
    if (BuiltBundles().empty() || !fs::exists(BuiltBundles() / "font"))
        GTEST_SKIP() << "no packed font bundle (the system font package is missing)";
    // Copied into the scratch folder, because the engine of this test reads its streaming assets
    // from there.
    fs::copy_file(BuiltBundles() / "font", bundles / "font");
    KSDK* sdk = KSDK::Instance();
    StartAssets();
    for (int i = 0; i < 20 && !sdk->font(); ++i)
        Steps(1);
    ASSERT_NE(sdk->font(), nullptr);
    EXPECT_NE(sdk->font()->name.find("HanSans"), std::string::npos);
    // Taken without unpacking it: that waits for a text to draw.
    EXPECT_FALSE(sdk->font()->unpacked());
    EXPECT_GT(sdk->font()->size(), 1000u);
    EXPECT_GT(sdk->font()->bytes().size(), 1000u);
}

// Java reaches the facade by method name on "K_SDK", in a later frame on the main thread.
TEST_F(KsdkTest, NativeCallbacksByMethodName) {
    KSDK* sdk = KSDK::Instance();
    std::vector<std::string> seen;
    sdk->OnAlertCallBack = [&](std::string id) { seen.push_back("alert " + id); };
    sdk->OnUnZipCallBack = [&](bool ok, std::string message) {
        seen.push_back(std::string("unzip ") + (ok ? "ok" : "failed") + message);
    };
    // The consent is stored and on disk before the callback acts on it.
    sdk->OnPrivacyCall = [&] {
        // A separate Prefs object reads the file afresh, so it sees what is on disk and not what
        // the engine holds in memory. The recorded "privacy 1" therefore means that the consent
        // was saved before the callback ran.
        engine::Prefs probe;
        probe.Open(dir / "data" / "prefs.json");
        seen.push_back("privacy " + std::to_string(probe.GetInt("GamePrivacyOk", 0)));
    };
    // Sending only queues the messages: the list is still empty before the next frame, and
    // afterwards the entries stand in the order sent. "1" reports a successful unzip and "0" a
    // failed one, both with an empty message.
    java::SendMessageFromJava("K_SDK", "AlertCallBack", "2");
    java::SendMessageFromJava("K_SDK", "PrivacyCall", "");
    java::SendMessageFromJava("K_SDK", "UnZipCallBack", "1");
    java::SendMessageFromJava("K_SDK", "UnZipCallBack", "0");
    EXPECT_TRUE(seen.empty());
    Steps(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"alert 2", "privacy 1", "unzip ok", "unzip failed"}));
    EXPECT_TRUE(log.Contains("===同意了隐私协议==="));

    // Without handlers nothing happens.
    sdk->OnAlertCallBack = nullptr;
    sdk->OnUnZipCallBack = nullptr;
    sdk->AlertCallBack("1");
    sdk->UnZipCallBack("1");
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(KsdkTest, AdvertisingIdIsKeptSentAndNotLogged) {
    KSDK* sdk = KSDK::Instance();
    std::string received;
    // Its address serves as the key under which the handler is added and later removed.
    int owner = 0;
    Korvane::Core::EventCenter::AddEvent(&owner, Korvane::Core::EventCenterName::IDFA,
                                         [&](const std::any& a) {
                                             // The pointer form of any_cast gives null for another
                                             // type instead of throwing, so a wrong payload would
                                             // leave the received text empty.
                                             if (auto* s = std::any_cast<std::string>(&a))
                                                 received = *s;
                                         });
    const std::string idfa = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
    sdk->IdafCallBack(idfa);
    EXPECT_EQ(K_SDK::Tools::IOSADFA(), idfa);
    EXPECT_EQ(received, idfa);
    EXPECT_TRUE(log.Contains("===IOS IDFA:"));
    EXPECT_FALSE(log.Contains(idfa));
    // The handler refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    Korvane::Core::EventCenter::RemoveEvent(&owner);
}

TEST_F(KsdkTest, DeviceInfoStoresOnlyAHashedTextDeviceId) {
    struct Case {
        const char* json;
        bool stored;
    };
    const Case cases[] = {
        {"", false},
        {"not json", false},
        {"[1,2]", false},
        {R"({"other":"x"})", false},
        {R"({"device_id":""})", false},
        {R"({"device_id":12345})", false},
        {R"({"device_id":null})", false},
        {R"({"device_id":"abc"})", true},
        {R"({"device_id":"second"})", false},  // only the first device id is kept
    };
    KSDK* sdk = KSDK::Instance();
    // The order of the rows matters: "abc" is the first usable id and "second" must come after it,
    // to show that a stored id is not replaced.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Comparing with the value from before works whether nothing is stored yet, as in the
        // early rows, or the first id is already there, as in the last one.
        const auto before = K_SDK::UserData::GetData().deviceID;
        sdk->DeviceInfo(c.json);
        const auto after = K_SDK::UserData::GetData().deviceID;
        if (c.stored) {
            // The MD5 digest of "abc" in hexadecimal. The plain id must not be what is stored.
            EXPECT_EQ(after, std::optional<std::string>("900150983cd24fb0d6963f7d28e17f72"));
        } else {
            EXPECT_EQ(after, before);
        }
    }
}

TEST_F(KsdkTest, ShowWebOpensOnlyHttpsAddresses) {
    struct Case {
        const char* url;
        bool opened;
    };
    // The scheme is compared without regard to case, so "HTTPS" passes. An address without a host,
    // one with a space in it and the empty text are refused, as are the other schemes.
    const Case cases[] = {
        {"https://example.com/privacy.html", true},
        {"HTTPS://example.com/terms", true},
        {"http://example.com/privacy.html", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"https://example.com/a b", false},
        {"", false},
    };
    KSDK* sdk = KSDK::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Utils()->ClearCalls();
        sdk->ShowWeb(c.url);
        const auto opened = Utils()->CallsOf("ShowWeb");
        ASSERT_EQ(opened.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            // The accepted address reaches Java exactly as given, with its capital letters kept.
            EXPECT_EQ(std::get<std::string>(opened[0].args.back()), c.url);
        }
    }
}

// Uses no fixture, because the fixture would create an engine. Without one there is nothing to
// attach the facade to, so callers get null and have to be ready for it.
TEST(KsdkWithoutEngine, InstanceIsNoneWithAWarning) {
    engine::LogCapture log;
    EXPECT_EQ(KSDK::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Warning, " KSDK is NUll"));
}

}  // namespace
