/*
 * Runs the mediation plug-in from its packed settings to the game's callbacks, against a simulated
 * SDK whose loads and shows can be scripted. Start packs and mounts the settings, makes the SDK
 * current and boots an engine; frames of 0.1 s then carry the test through the delayed
 * registration, the SDK's start and the first loads. Requests mostly enter through AdManager, and
 * results are read from callbacks, events, the user record and the SDK's own counters. Much of
 * this state is process-wide, so table tests call TearDown and SetUp between cases to begin
 * afresh.
 */
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdManager.h"
#include "ads/MaxSdkAdapter.h"
#include "ads/MaxSdkPlugin.h"
#include "core/EventCenter.h"
#include "core/platform.h"
#include "facade/KSDK.h"
#include "net/GetServerTime.h"
#include "net/UserData.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/vendor/fake_mediation_sdk.h"
#include "tests/support/temp_dir.h"
#include "tools/packer/packer.h"

namespace {

namespace fs = std::filesystem;
using Korvane::Core::EventCenter;
using Korvane::Core::EventCenterName;
using vendor::FakeMediationSdk;
using Kind = FakeMediationSdk::AdKind;
using Load = FakeMediationSdk::LoadOutcome;
using Show = FakeMediationSdk::ShowOutcome;
using ADTYPE = K_SDK::ADTYPE;

// The registration test searches every captured log line for this text, so it has to be
// distinctive enough never to turn up by chance.
constexpr const char* kKey =
    "k3yForTheTestRunOnly_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXY";
// The unit ids differ from each other because the SDK's scripts, load counts and show counts are
// looked up by kind and unit.
constexpr const char* kReward = "rv-1";
constexpr const char* kInter = "in-1";
constexpr const char* kInter2 = "in-2";

std::string Asset(const std::string& key, const std::string& reward, const std::string& inter,
                  const std::string& inter2) {
    // Values are pasted in without escaping, so they must hold no quotes or backslashes. With a,
    // b, c and d the text begins {"sdkKey":"a","RewardVideoCodeID_Android":"b" and goes on with c
    // and d. The key names must keep this spelling to match what the adapter reads.
    return R"({"sdkKey":")" + key + R"(","RewardVideoCodeID_Android":")" + reward +
           R"(","InterteristalCodeID_Android":")" + inter +
           R"(","InterteristalCodeID2_Android":")" + inter2 + R"("})";
}

// The game's start-up as far as the ads go: the facade (which brings the main-thread
// dispatcher), the ad facade's services and the mediation registration, over a resources
// container of the test's own and the simulated SDK on the engine's frames.
class MediationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch.emplace("mediation-test");
        dir = scratch->path();
        fs::create_directories(dir / "data");
        K_SDK::KSDK::Install();
        AdManager::InstallServices();
        MaxAdSDKRegister::Install();
        // The facade's start samples server time: no time source here.
        K_SDK::ServerTimeSettings& time = K_SDK::GetServerTime::Settings();
        time.httpSources.clear();
        time.ntpUrl_en.clear();
        time.ntpUrl_cn.clear();
    }
    void TearDown() override {
        // The engine goes first, while the SDK and the resources its objects may use are still
        // there. The scratch folder goes last, since the mounted bundle and the prefs file lie in
        // it.
        run.reset();
        vendor::MediationSdk::SetCurrent(nullptr);
        engine::Resources::Unmount();
        K_SDK::KSDK::Services::Get() = {};
        AdManager::InstallServices();
        K_SDK::GetServerTime::Settings() = K_SDK::ServerTimeSettings{};
        scratch.reset();
    }

    // assetJson: the text of "MaxSdkAsset"; none leaves the resource out.
    void Start(std::optional<std::string> assetJson = Asset(kKey, kReward, kInter, kInter2),
               FakeMediationSdk::Options options = {}) {
        fs::create_directories(dir / "resources");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the folder is packed. Without a value no file is written, and the container then lacks
        // the resource.
        if (assetJson) std::ofstream(dir / "resources" / "MaxSdkAsset.json") << *assetJson;
        std::ofstream(dir / "resources" / "BuildSet.json") << R"({"db": false})";
        std::vector<packer::PackItem> items;
        std::string error;
        ASSERT_TRUE(packer::CollectFolder(dir / "resources", true, &items, &error)) << error;
        ASSERT_TRUE(packer::WriteArchive(items, dir / "resources.bundle", &error)) << error;
        ASSERT_TRUE(engine::Resources::Mount((dir / "resources.bundle").string()));

        sdk = std::make_shared<FakeMediationSdk>(options);
        // The SDK must be current before the frames reach the registration, which looks it up only
        // some seconds after Boot.
        vendor::MediationSdk::SetCurrent(sdk);
        run = std::make_unique<engine::Engine>();
        engine::Application::set_persistentDataPath((dir / "data").string());
        // The engine reports no network, yet loads still succeed, because their answers come from
        // the simulated SDK.
        engine::Application::set_internetReachability(engine::NetworkReachability::NotReachable);
        run->prefs().Open(dir / "data" / "prefs.json");
        run->RegisterScene("Start", [] {});
        engine::TypeRegistry::Get().InstallStartupHooks(*run);
        run->Boot("Start");
    }

    void Step(int frames = 1, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i)
            run->Step(dt);
    }
    // Frames of 0.1 s until the condition holds; false after the limit.
    bool StepUntil(const std::function<bool()>& done, int limit = 600) {
        // The condition is asked before each frame and once more after the last, so one that
        // already holds costs no frame. Conditions may have side effects: polling RewardReady can
        // itself start a load when an earlier one has gone unanswered too long.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            run->Step(0.1f);
        }
        return done();
    }
    // Frames of 0.1 s for that much time, counted in whole frames.
    void StepFor(double seconds) { Step(static_cast<int>(seconds * 10 + 0.5)); }
    static AdManager* Ads() { return AdManager::Instance(); }
    // Not a plain read: asking is also what replaces a load that has stayed unanswered for 20 s.
    bool RewardReady() { return Ads()->IsRewardAdOk(ADTYPE::A_Auto); }
    // Past the registration, the SDK's start and the first loads.
    void StartAndLoad() {
        Start();
        // The limit of 100 frames is 10 s. Registration at 3.4 s, the SDK's start and a load of 1
        // s need about 4.5 s, so running out means a real failure. Only the rewarded ad is waited
        // for, not the interstitials.
        ASSERT_TRUE(StepUntil([this] { return RewardReady(); }, 100));
    }
    std::int64_t Frame() const { return run->time().frameCount; }

    // A fresh folder each set-up: a test may tear down and set up again between its cases.
    std::optional<test_support::TempDir> scratch;
    fs::path dir;
    // Lives as long as the fixture and is not renewed by SetUp, so a table test that looks for the
    // same line in several cases has to clear it.
    engine::LogCapture log;
    // Each Start makes a new one, so scripts, subscriptions and counts do not carry over from one
    // case to the next.
    std::shared_ptr<FakeMediationSdk> sdk;
    std::unique_ptr<engine::Engine> run;
};

TEST_F(MediationTest, RegistrationComesAfterThreePointFourSecondsThenTheLoads) {
    Start();
    // 33 frames end at 3.3 s, just before the registration, and the two below end at 3.5 s, just
    // after it. The pair pins the delay from both sides.
    Step(33);
    EXPECT_FALSE(log.Contains("==注册MAX广告插件"));
    EXPECT_EQ(sdk->initializeCount(), 0);
    Step(2);
    EXPECT_TRUE(log.Contains("==注册MAX广告插件"));
    EXPECT_EQ(sdk->initializeCount(), 1);
    EXPECT_EQ(sdk->sdkKey(), kKey);
    EXPECT_EQ(sdk->muted(), false);
    EXPECT_TRUE(log.Contains("MaxSdk版本:" + std::string(FakeMediationSdk::kVersion)));
    ASSERT_NE(Ads()->AdCtr().m_AdDic.Find(ADTYPE::A_Auto), nullptr);
    EXPECT_EQ(K_SDK::Platform::PlatformEnum(), K_SDK::PlatformEnum::IOS_GP);

    // The start report makes the placements, which load at once; loads answer after 1 s.
    Step(1);
    EXPECT_EQ(sdk->LoadCount(Kind::Rewarded, kReward), 1);
    EXPECT_EQ(sdk->LoadCount(Kind::Interstitial, kInter), 1);
    EXPECT_EQ(sdk->LoadCount(Kind::Interstitial, kInter2), 1);
    EXPECT_FALSE(RewardReady());
    // 12 frames are 1.2 s: the load's 1 s and a little room for its answer to reach the main
    // thread.
    EXPECT_TRUE(StepUntil([this] { return RewardReady(); }, 12));
    EXPECT_TRUE(Ads()->IsInterAdOk(ADTYPE::A_Auto));
    EXPECT_TRUE(MaxSdkAdapter::Adapter()->IsFullScreenVideoAdReady());
    // The SDK key must not appear in any line logged during start-up.
    for (const engine::LogLine& line : log.lines())
        EXPECT_EQ(line.text.find(kKey), std::string::npos) << line.text;
}

struct RewardCase {
    const char* name;
    Show show;
    // Empty means the callback is never called, while {false} means it is called once with false.
    // A skipped video gives the first, a failed display the second.
    std::vector<bool> callbacks;
    int rewardCompleted;  // added to the user record
};

TEST_F(MediationTest, ARewardedVideoAnswersOnceAsTheShowEnds) {
    const std::vector<RewardCase> cases = {
        {"watched", Show::Watched(1), {true}, 1},
        {"reward after hidden", Show::Watched(1, true), {true}, 1},
        {"skipped", Show::Skipped(1), {}, 0},
        {"display failed",
         Show::FailDisplay(vendor::MediationErrorCode::AdDisplayFailed, "x"),
         {false},
         0},
    };
    for (const RewardCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartAndLoad();
        // The script has to be set before the show is asked for, because the SDK plays the show by
        // it.
        sdk->ScriptShow(Kind::Rewarded, kReward, c.show);
        std::int64_t rewardFrame = -1;
        // Listens to the SDK directly to note the frame of the raw reward report, against which
        // the game's callback is timed below.
        sdk->Rewarded.OnAdReceivedReward.Subscribe(
            [&](const std::string&, const vendor::MediationReward&,
                const vendor::MediationAdInfo&) { rewardFrame = Frame(); });
        std::vector<bool> got;
        std::int64_t callbackFrame = -1;
        K_SDK::UserData& user = K_SDK::UserData::GetData();
        // The record may already hold counts from earlier cases or tests, so only the differences
        // are checked.
        const int shown = user.adShowRewardCount, completed = user.adRewardCompleteCount;
        Ads()->ShowRewardAd(
            [&](bool ok) {
                got.push_back(ok);
                callbackFrame = Frame();
            },
            ADTYPE::A_Auto);
        // 40 frames are 4 s, enough for the show of 1 s, the pause of 1 s before the reload and
        // the load of 1 s, with a second to spare.
        Step(40);
        EXPECT_EQ(got, c.callbacks);
        if (c.rewardCompleted) {
            // The report is handed over to the main-thread dispatcher, so the game hears of it one
            // frame later and not inside the SDK's own call.
            EXPECT_EQ(callbackFrame, rewardFrame + 1);
        }
        EXPECT_EQ(user.adRewardCompleteCount - completed, c.rewardCompleted);
        // A display that failed never reached the screen, so it must not count as a shown ad.
        const bool displayed = c.show.kind != Show::Kind::DisplayFailed;
        EXPECT_EQ(user.adShowRewardCount - shown, displayed ? 1 : 0);
        // Spent either way, the placement loads again and is offered again.
        EXPECT_EQ(sdk->LoadCount(Kind::Rewarded, kReward), 2);
        EXPECT_TRUE(RewardReady());
        TearDown();
        // The last round also ends with a set-up, which gives the framework's own TearDown
        // something to undo.
        SetUp();
    }
}

TEST_F(MediationTest, TheReloadAfterAShowComesOneSecondLater) {
    StartAndLoad();
    // Negative until the ad is hidden, so a time of zero could not be mistaken for "not yet".
    double hiddenAt = -1;
    sdk->Rewarded.OnAdHidden.Subscribe(
        [&](const std::string&, const vendor::MediationAdInfo&) { hiddenAt = run->time().time; });
    Ads()->ShowRewardAd([](bool) {}, ADTYPE::A_Auto);
    ASSERT_TRUE(StepUntil([&] { return hiddenAt >= 0; }, 30));
    // Only the SDK's counter is read here, so the reload has to come by itself and not because
    // someone asked for readiness.
    ASSERT_TRUE(StepUntil([&] { return sdk->LoadCount(Kind::Rewarded, kReward) == 2; }, 30));
    // Frames are 0.1 s long, so the reload may be seen up to a frame late; 0.15 allows that and a
    // rounding error, but not two frames.
    EXPECT_NEAR(run->time().time - hiddenAt, 1.0, 0.15);
}

TEST_F(MediationTest, ALoadThatNeverAnswersIsAskedAgainAfterTwentySeconds) {
    for (Kind kind : {Kind::Rewarded, Kind::Interstitial}) {
        SCOPED_TRACE(kind == Kind::Rewarded ? "rewarded" : "interstitial");
        const char* unit = kind == Kind::Rewarded ? kReward : kInter;
        auto ready = [&] {
            return kind == Kind::Rewarded ? RewardReady() : Ads()->IsInterAdOk(ADTYPE::A_Auto);
        };
        Start(Asset(kKey, kReward, kInter, ""));
        // Registration is still seconds away, so the script is in place before the first load of
        // this unit.
        sdk->ScriptLoad(kind, unit, Load::NeverAnswer());
        ASSERT_TRUE(StepUntil([&] { return sdk->LoadCount(kind, unit) == 1; }, 50));
        // The waits add up to 19.5 s and then 20.5 s, one on each side of the 20 s limit. No
        // readiness is asked in between, so it is the query that decides.
        StepFor(19.5);  // asking does not reload yet
        EXPECT_FALSE(ready());
        EXPECT_EQ(sdk->LoadCount(kind, unit), 1);
        StepFor(1);
        EXPECT_FALSE(ready());  // this query starts the new load
        // No frame passes between the query and this count: the query answered false and sent the
        // new load in the same call. That second load is not scripted and succeeds.
        EXPECT_EQ(sdk->LoadCount(kind, unit), 2);
        EXPECT_TRUE(StepUntil(ready, 15));

        // The rule holds for every load, also after the unit has answered once.
        sdk->ScriptLoad(kind, unit, Load::NeverAnswer());
        // The show goes straight to the adapter, past AdManager; its only use here is to spend the
        // ad so that a third load follows.
        auto adapter = MaxSdkAdapter::Adapter();
        if (kind == Kind::Rewarded)
            adapter->ShowRewardAd(ADTYPE::A_Auto);
        else
            adapter->ShowInterstitialAd(ADTYPE::A_Auto);
        ASSERT_TRUE(StepUntil([&] { return sdk->LoadCount(kind, unit) == 3; }, 40));
        StepFor(19.5);
        EXPECT_FALSE(ready());
        EXPECT_EQ(sdk->LoadCount(kind, unit), 3);
        StepFor(1);
        EXPECT_FALSE(ready());
        EXPECT_EQ(sdk->LoadCount(kind, unit), 4);
        TearDown();
        SetUp();
    }
}

TEST_F(MediationTest, LoadFailuresRetryWithACappedBackOff) {
    Start(Asset(kKey, kReward, "", ""));
    // Seven failures cover the seven loads timed below, whose six gaps show the doubling and the
    // cap. The load after them is not scripted and succeeds.
    for (int i = 0; i < 7; ++i)
        sdk->ScriptLoad(Kind::Rewarded, kReward,
                        Load::Fail(vendor::MediationErrorCode::NoFill, "no fill", 0));
    std::vector<double> loads;
    int seen = 0;
    std::string lastMessage;
    int owner = 0;
    EventCenter::AddEvent(&owner, "AppLovinLoadFailed",
                          [&](const std::any& m) { lastMessage = std::any_cast<std::string>(m); });
    // The six waits add up to 195 s; 3000 frames are 300 s, so the limit ends the loop only when
    // retries stop coming.
    for (int i = 0; i < 3000 && loads.size() < 7; ++i) {
        run->Step(0.1f);
        if (sdk->LoadCount(Kind::Rewarded, kReward) > seen) {
            seen = sdk->LoadCount(Kind::Rewarded, kReward);
            loads.push_back(run->time().time);
        }
    }
    // Fatal on purpose: the gaps below read loads[i + 1] up to index 6.
    ASSERT_EQ(loads.size(), 7u);
    // The wait doubles from 5 s, and what would be 80 s is held at 60, as is the one after it.
    const std::vector<double> waits = {5, 10, 20, 40, 60, 60};
    for (std::size_t i = 0; i < waits.size(); ++i)
        EXPECT_NEAR(loads[i + 1] - loads[i], waits[i], 0.25) << i;
    EXPECT_EQ(lastMessage, "errorCode:NoFill  errorMessage:no fill");
    std::string error;
    // Passing a string makes the same query also give the reason, here the text of the last failed
    // load.
    EXPECT_FALSE(Ads()->IsRewardAdOk(error));
    EXPECT_EQ(error, "errorCode:NoFill  errorMessage:no fill");
    // A success starts the count over.
    ASSERT_TRUE(StepUntil([this] { return RewardReady(); }, 700));
    EventCenter::RemoveEvent(&owner);
}

TEST_F(MediationTest, ReportsFromAWorkerThreadReachTheGameOnTheMainThread) {
    // With these options the test moves the SDK on by itself, from other threads, instead of
    // leaving that to the engine's frames.
    Start(Asset(kKey, kReward, kInter, ""), {false, 0, {}});
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> eventThreads;
    int owner = 0;
    EventCenter::AddEvent(&owner, EventCenterName::RewardComplete,
                          [&] { eventThreads.push_back(std::this_thread::get_id()); });
    Step(36);
    sdk->AdvanceOnWorker(0);  // the start report
    // The start report only takes effect on the main thread, where the placements are made and
    // their loads asked for. Without this frame there would be no load for the next call to
    // answer.
    Step(1);
    sdk->AdvanceOnWorker(1);  // the loads
    ASSERT_TRUE(StepUntil([this] { return RewardReady(); }, 3));
    std::vector<bool> got;
    Ads()->ShowRewardAd([&](bool ok) { got.push_back(ok); }, ADTYPE::A_Auto);
    std::thread worker([this] { sdk->Advance(1); });
    worker.join();
    EXPECT_TRUE(eventThreads.empty());  // nothing ran on the worker
    Step(3);
    // One entry with the main thread's id proves both that the event came once and where it ran.
    EXPECT_EQ(eventThreads, std::vector<std::thread::id>{mainThread});
    EXPECT_EQ(got, std::vector<bool>{true});
    EventCenter::RemoveEvent(&owner);
}

// A rewarded video asked for while an interstitial is on screen is refused; the rewarded ad
// it refused stays loaded and offered, without a load that would never be answered.
TEST_F(MediationTest, ADisplayRefusedWhileAnotherAdShowsKeepsTheLoadedAd) {
    Start(Asset(kKey, kReward, kInter, ""));
    ASSERT_TRUE(
        StepUntil([this] { return RewardReady() && Ads()->IsInterAdOk(ADTYPE::A_Auto); }, 100));
    // A show of 30 s keeps the interstitial on screen for the whole test, which runs only some 25
    // s beyond this point.
    sdk->ScriptShow(Kind::Interstitial, kInter, Show::Watched(30));
    Ads()->ShowInterstitialAd(ADTYPE::A_Auto);
    Step(2);
    ASSERT_EQ(sdk->State(Kind::Interstitial, kInter), FakeMediationSdk::UnitState::Showing);
    std::vector<bool> got;
    Ads()->ShowRewardAd([&](bool ok) { got.push_back(ok); }, ADTYPE::A_Auto);
    Step(2);
    EXPECT_EQ(got, std::vector<bool>{false});
    EXPECT_EQ(sdk->LoadCount(Kind::Rewarded, kReward), 1);
    StepFor(25);  // past the 20 s after which an unanswered load is asked again
    EXPECT_TRUE(RewardReady());
    // Counted after the readiness query, because that query is what would send a new load if the
    // placement wrongly believed it was still waiting for one.
    EXPECT_EQ(sdk->LoadCount(Kind::Rewarded, kReward), 1);
}

struct BrokenAssetCase {
    const char* name;
    std::optional<std::string> asset;
    engine::LogType type;
    const char* line;
};

TEST_F(MediationTest, WithoutAssetOrKeyNothingIsEverReady) {
    const std::vector<BrokenAssetCase> cases = {
        {"missing", std::nullopt, engine::LogType::Error, "MaxSdkAsset is NULL  无法加载广告"},
        {"empty key", Asset("", kReward, kInter, kInter2), engine::LogType::Warning,
         "==MaxSdkKey is NULL "},
        {"not a record", std::string("[1,2]"), engine::LogType::Error,
         "MaxSdkAsset is NULL  无法加载广告"},
    };
    for (const BrokenAssetCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.asset);
        // 30 s is far past the registration and also past the 20 s after which a query may ask for
        // a load again.
        Step(300);
        EXPECT_TRUE(log.Contains(c.type, c.line));
        EXPECT_NE(Ads()->AdCtr().m_AdDic.Find(ADTYPE::A_Auto), nullptr);  // still registered
        EXPECT_FALSE(RewardReady());
        EXPECT_FALSE(Ads()->IsInterAdOk(ADTYPE::A_Auto));
        std::vector<bool> got;
        Ads()->ShowRewardAd([&](bool ok) { got.push_back(ok); }, ADTYPE::A_Auto);
        Step(30);
        // With no ad to show the request is dropped in silence: the callback does not even get
        // false.
        EXPECT_TRUE(got.empty());
        EXPECT_EQ(sdk->initializeCount(), 0);
        // The first and third cases expect the same line; left in the log, the first one's would
        // satisfy the third.
        log.Clear();
        TearDown();
        SetUp();
    }
}

TEST_F(MediationTest, AUnitIdUsedTwiceMakesOnePlacement) {
    Start(Asset(kKey, kReward, kInter, kInter));
    Step(50);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "already used by another placement"));
    auto adapter = MaxSdkAdapter::Adapter();
    ASSERT_NE(adapter, nullptr);
    EXPECT_NE(adapter->_interstital, nullptr);
    EXPECT_EQ(adapter->_interstital2, nullptr);
    // The second interstitial placement is what the full-screen query asks about, so without it
    // nothing is ready there, while the first placement works as usual.
    EXPECT_FALSE(Ads()->IsFullScreenVideoAdReady());
    EXPECT_TRUE(Ads()->IsInterAdOk(ADTYPE::A_Auto));
}

TEST_F(MediationTest, EachInterstitialPlacementHearsOnlyItsOwnUnit) {
    Start();
    sdk->ScriptLoad(Kind::Interstitial, kInter,
                    Load::Fail(vendor::MediationErrorCode::NetworkError, "down", 1));
    // 5 s in all: the loads go out soon after 3.4 s and answer 1 s later, so the failure has just
    // arrived when the checks run.
    Step(50);
    auto adapter = MaxSdkAdapter::Adapter();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->_interstital->loadErrorMessage, "errorCode:NetworkError  errorMessage:down");
    EXPECT_EQ(adapter->_interstital2->loadErrorMessage, "");
    EXPECT_FALSE(adapter->_interstital->IsReady());
    EXPECT_TRUE(adapter->_interstital2->IsReady());
}

struct StandInCase {
    const char* name;
    bool rewardLoaded;
    // What random0To99 returns in this case, so the choice between the two ads is fixed and not
    // left to chance.
    int draw;
    Show show;
    std::vector<bool> callbacks;
    int secondShows;
};

TEST_F(MediationTest, TheSecondInterstitialStandsInWhenItPaysMore) {
    // Both conditions are needed: with a draw of 10 the dearer interstitial takes the rewarded
    // request, with 70 it does not. A rewarded ad that is not loaded gets no substitute, even at
    // 10. When the substitute plays, its end counts as a watched video and gives true.
    const std::vector<StandInCase> cases = {
        {"pays more, drawn", true, 10, Show::Watched(1), {true}, 1},
        {"pays more, not drawn", true, 70, Show::Watched(1), {true}, 0},
        {"display failed",
         true,
         10,
         Show::FailDisplay(vendor::MediationErrorCode::AdDisplayFailed, "x"),
         {false},
         1},
        {"rewarded not loaded", false, 10, Show::Watched(1), {}, 0},
    };
    for (const StandInCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        if (!c.rewardLoaded) sdk->ScriptLoad(Kind::Rewarded, kReward, Load::NeverAnswer());
        // The higher revenue given here is what makes the second interstitial pay more than the
        // rewarded ad.
        sdk->ScriptLoad(Kind::Interstitial, kInter2, Load::Succeed(1, "Rich", 0.05));
        sdk->ScriptShow(Kind::Interstitial, kInter2, c.show);
        // Waits for the second interstitial and not for RewardReady, since in the last case the
        // rewarded ad never loads.
        ASSERT_TRUE(StepUntil(
            [] {
                auto adapter = MaxSdkAdapter::Adapter();
                return adapter && adapter->IsFullScreenVideoAdReady();
            },
            60));
        // The adapter exists only after registration, so the draw can be replaced no earlier than
        // this. The value is copied into the lambda and does not depend on the loop's case.
        MaxSdkAdapter::Adapter()->random0To99 = [draw = c.draw] { return draw; };
        int interstitialCloses = 0, owner = 0;
        EventCenter::AddEvent(&owner, EventCenterName::InterstitialClose,
                              [&] { ++interstitialCloses; });
        std::vector<bool> got;
        Ads()->ShowRewardAd([&](bool ok) { got.push_back(ok); }, ADTYPE::A_Auto);
        Step(30);
        EXPECT_EQ(got, c.callbacks);
        EXPECT_EQ(sdk->ShowCount(Kind::Interstitial, kInter2), c.secondShows);
        EXPECT_EQ(interstitialCloses, 0);  // it closed a rewarded request
        EventCenter::RemoveEvent(&owner);
        TearDown();
        SetUp();
    }
}

struct ConsentCase {
    const char* name;
    vendor::ConsentDialogState state;
    std::optional<int> stored;
    // Empty means the SDK was told nothing about consent, which is not the same as being told
    // false.
    std::optional<bool> told;
};

TEST_F(MediationTest, ConsentIsThePlayersStoredAnswer) {
    using S = vendor::ConsentDialogState;
    const std::vector<ConsentCase> cases = {
        {"applies, agreed", S::Applies, 1, true},
        {"applies, never asked", S::Applies, std::nullopt, false},
        {"does not apply", S::DoesNotApply, 1, std::nullopt},
    };
    for (const ConsentCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMediationSdk::Options options;
        // The dialog state is part of the options the SDK is built with, so it has to be set
        // before Start.
        options.consentDialogState = c.state;
        Start(Asset(kKey, kReward, kInter, kInter2), options);
        // Comes after Start, which opens the prefs, and before the frames that lead to
        // registration, so the answer is stored by the time the plug-in looks for it.
        if (c.stored) engine::StoredSettings::SetInt("GamePrivacyOk", *c.stored);
        Step(40);
        EXPECT_EQ(sdk->userConsent(), c.told);
        TearDown();
        SetUp();
    }
}

TEST_F(MediationTest, ImpressionsAreReportedWhenTheAdIsOnScreen) {
    StartAndLoad();
    std::vector<std::string> infos;
    int owner = 0;
    EventCenter::AddEvent(&owner, EventCenterName::AdPlayInfo, [&](const std::any& a) {
        // Casting to a reference avoids copying the record; any_cast throws if the event carries
        // another type.
        const auto& info = std::any_cast<const Korvane::Core::AdInfo&>(a);
        infos.push_back(info.adType + " " + info.ad_source + " " + info.ad_unit_name);
    });
    // The first show fails on purpose: asking for an ad must not be reported as an impression when
    // nothing was displayed.
    sdk->ScriptShow(Kind::Rewarded, kReward,
                    Show::FailDisplay(vendor::MediationErrorCode::AdDisplayFailed, "x"));
    Ads()->ShowRewardAd([](bool) {}, ADTYPE::A_Auto);
    Step(20);
    EXPECT_TRUE(infos.empty());
    ASSERT_TRUE(StepUntil([this] { return RewardReady(); }, 30));
    Ads()->ShowRewardAd([](bool) {}, ADTYPE::A_Auto);
    // One frame is enough, because the report belongs to the display and does not wait for the
    // show to end.
    Step(1);
    EXPECT_EQ(infos, std::vector<std::string>{"reward SimNetwork rv-1"});
    EventCenter::RemoveEvent(&owner);
}

}  // namespace
