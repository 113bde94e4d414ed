/*
 * Plays Java's part against the native ad code: a simulated Java runtime sends named messages to
 * the receiver object, and tests check the events, stored settings and callbacks that follow. In
 * the other direction, show requests go through the bridge to a simulated network class that
 * records its calls. Nothing moves by itself, so a test sends or asks, steps engine frames, then
 * compares. Runtime, platform, receivers and settings are process-wide, which is why the fixture
 * resets them or a test puts them back.
 */
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdBase.h"
#include "ads/AdJavaBridge.h"
#include "ads/AdManager.h"
#include "ads/NativeCallBack.h"
#include "core/EventCenter.h"
#include "core/Loom.h"
#include "facade/AndroidLog.h"
#include "facade/KSDK.h"
#include "net/GetServerTime.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/java/bridge.h"
#include "platform/java/sim_ads.h"
#include "platform/java/sim_classes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Korvane::Core::EventCenter;
using Korvane::Core::EventCenterName;
using V = std::vector<std::string>;

// A network whose SDK lives in Java, reached through the generic bridge.
class JavaAds : public AdBase {
  public:
    // Sets only m_IAd, so this plug-in offers the plain interface and not the callback one.
    // AdAndroid::Init returns null off Android, so the platform must be chosen before this runs,
    // as SetUp does.
    void Init() override {
        m_IAd = AdAndroid::Init("{\"appId\":\"1\"}", java::SimAdNetworkClass::kName);
    }
};

class JavaAdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        NativeCallBack::Install();
        K_SDK::KSDK::Install();
        AdManager::InstallServices();
        java::Runtime::Get().Reset();
        engine::Application::set_persistentDataPath(dir.string());
        engine::Application::set_platform(engine::RuntimePlatform::Android);
        run.prefs().Open(dir / "prefs.json");
        java::InstallMessagePump();
        // Events are recorded by name in order of arrival, so a test can compare one vector. The
        // name is captured by value because the loop variable is gone when the handler runs.
        for (EventCenterName name : {EventCenterName::RewardComplete, EventCenterName::RewardClose,
                                     EventCenterName::InterstitialClose})
            EventCenter::AddEvent(&owner, name, [this, name] { events.push_back(ToString(name)); });
        // UserInfo carries the id inside a std::any; any_cast throws if the sender ever changes
        // the payload from std::string.
        EventCenter::AddEvent(&owner, EventCenterName::UserInfo, [this](const std::any& a) {
            events.push_back("UserInfo " + std::any_cast<std::string>(a));
        });
    }
    // The handlers capture this fixture, so they are removed before it is destroyed. The receivers
    // are emptied too, since tests store lambdas there that refer to their own locals.
    void TearDown() override {
        EventCenter::RemoveEvent(&owner);
        NativeCallBack::Receivers::Get() = {};
        java::Runtime::Get().Reset();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            run.Step(0.1f);
    }
    // Addresses the receiver by its object name, so a test first has to create it, by
    // NativeCallBack::Create or by booting with the startup hooks. The effects are read after a
    // Step.
    void FromJava(const std::string& method, const std::string& text = "") {
        java::SendMessageFromJava(NativeCallBack::kObjectName, method, text);
    }
    // Swapping empties the record as it is read, so the next case starts from nothing.
    V Take() {
        V out;
        out.swap(events);
        return out;
    }
    std::shared_ptr<java::SimAdNetworkClass> Network() {
        return java::Runtime::Get().FindAs<java::SimAdNetworkClass>(java::SimAdNetworkClass::kName);
    }

    // Declared before the engine so that it is destroyed after it: the prefs file opened by the
    // engine lies in this folder.
    test_support::TempDir dir{"java-ads-test"};
    engine::Engine run;
    engine::LogCapture log;
    // Its value is never used; its address identifies the fixture's subscriptions for RemoveEvent.
    int owner = 0;
    V events;
};

TEST_F(JavaAdsTest, TheReceiverIsMadeBeforeTheFirstSceneAndTheFacadeJoinsItsRoot) {
    bool seenInScene = false;
    // The check runs inside the scene's own loading. Looking only after Boot could not tell a
    // receiver made before the scene from one made after it.
    run.RegisterScene("Start", [&] {
        engine::SceneObject* root = engine::FindObjectByName(NativeCallBack::kRootName);
        seenInScene = root && root->Find(NativeCallBack::kObjectName) &&
                      root->Find(NativeCallBack::kObjectName)->GetComponent<NativeCallBack>();
    });
    engine::TypeRegistry::Get().InstallStartupHooks(run);
    run.Boot("Start");
    EXPECT_TRUE(seenInScene);
    auto tools = java::Runtime::Get().FindAs<java::SimAppTools>(java::SimAppTools::kName);
    ASSERT_NE(tools, nullptr);
    EXPECT_NE(tools->logProxy(), nullptr);  // the native log proxy went to Java
    K_SDK::KSDK* sdk = K_SDK::KSDK::Instance();
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(sdk->gameObject(), engine::FindObjectByName(NativeCallBack::kRootName));
}

struct MessageCase {
    const char* name;
    bool reward, interstitial;  // what was asked of Java
    V messages;
    V events;
};

TEST_F(JavaAdsTest, RewardAndCloseCountOnlyWhileARequestWaits) {
    // In "repeated", the first reward gives RewardComplete and the first close gives RewardClose
    // and ends the request, so four messages make two events. In "closed without reward" the close
    // comes first, and the late reward finds no request to answer.
    const std::vector<MessageCase> cases = {
        {"nothing asked", false, false, {"RewardCallBack", "RewardClose", "InterstitialClose"}, {}},
        {"reward then close",
         true,
         false,
         {"RewardCallBack", "RewardClose"},
         {"RewardComplete", "RewardClose"}},
        {"repeated",
         true,
         false,
         {"RewardCallBack", "RewardCallBack", "RewardClose", "RewardClose"},
         {"RewardComplete", "RewardClose"}},
        {"closed without reward", true, false, {"RewardClose", "RewardCallBack"}, {"RewardClose"}},
        {"interstitial",
         false,
         true,
         {"InterstitialClose", "InterstitialClose", "RewardClose"},
         {"InterstitialClose"}},
    };
    // One receiver serves all the cases, so a request left waiting by one would let messages
    // through in the next.
    NativeCallBack::Create();
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reward) NativeCallBack::ExpectReward();
        if (c.interstitial) NativeCallBack::ExpectInterstitialClose();
        for (const std::string& m : c.messages)
            FromJava(m, "1");
        Step(2);
        EXPECT_EQ(Take(), c.events);
        // Whatever was asked, the messages leave no request waiting, and opened none.
        EXPECT_FALSE(NativeCallBack::RewardPending());
        EXPECT_FALSE(NativeCallBack::InterstitialPending());
    }
}

TEST_F(JavaAdsTest, TheUserIdIsStoredAndSent) {
    NativeCallBack::Create();
    for (const std::string uid : {"tp-77", ""}) {
        FromJava("UidCallBack", uid);
        Step(2);
        // The default "unset" differs from both ids, so a missing key cannot pass for a stored
        // one.
        EXPECT_EQ(engine::StoredSettings::GetString("ThirdUID", "unset"), uid);
        EXPECT_EQ(Take(), V{"UserInfo " + uid});
    }
    EXPECT_TRUE(engine::StoredSettings::HasKey("ThirdUID"));
    EXPECT_FALSE(run.prefs().dirty());  // saved
}

TEST_F(JavaAdsTest, ReferrersAndTheAnalyticsStartReachTheirReaders) {
    Korvane::Core::Loom::Initialize();
    NativeCallBack::Create();
    V read;
    auto& receivers = NativeCallBack::Receivers::Get();
    receivers.googlePlayInstallReferrer = [&](const std::string& r) { read.push_back("gp " + r); };
    receivers.metaInstallReferrer = [&](const std::string& r) { read.push_back("meta " + r); };
    receivers.talkingDataInitSuc = [&] { read.push_back("td"); };
    FromJava("OnGooglePlayInstallReferrer", "utm_source=a");
    FromJava("OnMetaInstallReferrer", "m=1");
    FromJava("onTalkingDataIntSuc");
    Step(3);
    // The analytics start is told as the message comes; the referrers are parsed after it.
    EXPECT_EQ(read, (V{"td", "gp utm_source=a", "meta m=1"}));
}

// A referrer Java reports before the service start, and a worker's result handed over then,
// wait for the start instead of being dropped by it.
TEST_F(JavaAdsTest, WorkQueuedBeforeTheServiceStartRunsAfterIt) {
    K_SDK::ServerTimeSettings& time = K_SDK::GetServerTime::Settings();
    time.httpSources.clear();  // the start samples server time: no source here
    time.ntpUrl_en.clear();
    time.ntpUrl_cn.clear();
    run.RegisterScene("Start", [] {});
    engine::TypeRegistry::Get().InstallStartupHooks(run);
    run.Boot("Start");
    V read;
    NativeCallBack::Receivers::Get().googlePlayInstallReferrer = [&](const std::string& r) {
        read.push_back("gp " + r);
    };
    FromJava("OnGooglePlayInstallReferrer", "utm_source=early");
    std::thread worker([&read] {
        // The thread is joined before the next frame, so the job is surely queued before the
        // services start.
        Korvane::Core::Loom::QueueOnMainThread([&read](const std::any&) { read.push_back("job"); });
    });
    worker.join();
    // This frame passes before Init, so the referrer message can be delivered while the services
    // are not yet started.
    Step(1);
    K_SDK::KSDK::Instance()->Init();
    Step(3);
    // The job comes first although the referrer was sent earlier: a message needs a frame to be
    // delivered, while the worker queues straight into Loom.
    EXPECT_EQ(read, (V{"job", "gp utm_source=early"}));
    // The settings outlive the test, so the defaults go back for the tests that follow.
    K_SDK::GetServerTime::Settings() = K_SDK::ServerTimeSettings{};
}

struct RoadCase {
    const char* name;
    java::SimAdNetworkClass::RewardResult result;
    // The exact answers expected: an empty list means the game's callback is not called at all,
    // not that it gets false.
    std::vector<bool> callbacks;
};

TEST_F(JavaAdsTest, ARewardedVideoFromJavaReachesTheGameOnce) {
    const std::vector<RoadCase> cases = {
        {"watched", java::SimAdNetworkClass::RewardResult::Watched, {true}},
        {"skipped", java::SimAdNetworkClass::RewardResult::Skipped, {}},
    };
    Korvane::Core::Loom::Initialize();
    NativeCallBack::Create();
    AdManager::Create();
    AdManager::Instance()->AdCtr().RegisterAd(AdBase::CreateObj<JavaAds>(K_SDK::ADTYPE::A_Auto));
    // No frame has run yet, so the config shows that creating and registering the plug-in already
    // called Init.
    EXPECT_EQ(Network()->config(), "{\"appId\":\"1\"}");
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Network()->SetRewardResult(c.result);
        ASSERT_TRUE(AdManager::Instance()->IsRewardAdOk(K_SDK::ADTYPE::A_Auto));
        std::vector<bool> got;
        AdManager::Instance()->ShowRewardAd([&](bool ok) { got.push_back(ok); },
                                            K_SDK::ADTYPE::A_Auto);
        EXPECT_TRUE(Network()->CallsOf("showRewardVideo").empty());  // Java is asked later
        Step(5);
        EXPECT_EQ(Network()->CallsOf("showRewardVideo").size(), 1u);
        EXPECT_EQ(got, c.callbacks);
        // A stray reward afterwards is not a second one.
        FromJava("RewardCallBack", "1");
        Step(3);
        EXPECT_EQ(got, c.callbacks);
        // The same network object serves both cases; without this the second would count the first
        // one's show as well.
        Network()->ClearCalls();
        Take();
    }
}

TEST_F(JavaAdsTest, OffAndroidTheBridgeAnswersFalseWithoutJava) {
    engine::Application::set_platform(engine::RuntimePlatform::LinuxPlayer);
    EXPECT_EQ(AdAndroid::Init("{}", java::SimAdNetworkClass::kName), nullptr);
    // This bridge is built by hand with a class name that does exist, so the false answers come
    // from the platform and not from a failed lookup.
    AdAndroid bridge;
    bridge.javaClass = java::SimAdNetworkClass::kName;
    EXPECT_FALSE(bridge.IsRewardAdReady(K_SDK::ADTYPE::A_Auto));
    EXPECT_FALSE(bridge.IsInterAdReady(K_SDK::ADTYPE::A_Auto));
    bridge.ShowRewardAd(K_SDK::ADTYPE::A_Auto);
    Step(3);
    EXPECT_TRUE(Network()->Calls().empty());
    // No request may wait here, because Java was never asked and would never answer it.
    EXPECT_FALSE(NativeCallBack::RewardPending());
}

TEST_F(JavaAdsTest, AMissingJavaClassIsAnErrorLineNotACrash) {
    // Unlike the off-Android case, the bridge object is still made; it logs the error and then
    // reports no ad ready.
    auto bridge = AdAndroid::Init("{}", "com.example.NoSuchAds");
    ASSERT_NE(bridge, nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "com.example.NoSuchAds"));
    EXPECT_FALSE(bridge->IsRewardAdReady(K_SDK::ADTYPE::A_Auto));
}

}  // namespace
