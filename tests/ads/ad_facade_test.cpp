/*
 * Drives AdManager from the game's side: a test registers a scripted network, asks for an ad,
 * reports the outcome as the network would, steps the engine and then looks at callbacks, close
 * counters and the user record. A report only queues its result and a later frame delivers it, so
 * many tests check the state both before and after a step. The fixture sets up the engine, a
 * temporary data folder, the service hooks and the manager, in that order. Two parameterised
 * suites build on it, one for the wait before interstitials and one for the outcomes of rewarded
 * videos.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdManager.h"
#include "core/EventCenter.h"
#include "facade/KSDK.h"
#include "net/UserData.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/transform.h"
#include "tests/ads/ad_test_plugin.h"
#include "tests/support/case_names.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ads_test::AddTestAd;
using ads_test::FakeNetwork;
using K_SDK::ADTYPE;
using K_SDK::UserData;
using Korvane::Core::EventCenter;
using Korvane::Core::EventCenterName;

// The engine is declared first, so it is built before the constructor body needs it and destroyed
// after the other members.
class AdFacadeTest : public ::testing::Test {
  protected:
    // The data path is set before the services are installed and the manager is made, so whatever
    // resolves it from then on lands in this test's own folder.
    AdFacadeTest() {
        engine::Application::set_persistentDataPath(folder.string());
        AdManager::InstallServices();
        // InstallServices has to come before this call, because it fills the hook used here;
        // Instance() is read only once the hook has made the manager.
        K_SDK::KSDK::Services::Get().adManagerCreate();
        manager = AdManager::Instance();
        // Set again for every test, since the closures count into the members of this one fixture
        // object.
        AdManager::OnRewardClose() = [this] { ++rewardCloses; };
        AdManager::OnAdClose() = [this] { ++adCloses; };
    }
    // Empties the whole service table so that no hook carries over into the next test. The body
    // runs before the members are destroyed, so the engine still exists at this point.
    ~AdFacadeTest() override { K_SDK::KSDK::Services::Get() = {}; }

    // Game time moves by frames * dt. With the default step four frames make one second, so 720
    // frames are the full 180-second wait; 0.25 is exact in binary, which keeps such sums free of
    // rounding.
    void Step(int frames = 1, float dt = 0.25f) {
        for (int i = 0; i < frames; ++i)
            engine.Step(dt);
    }
    // Registers with the manager's own controller and hands back the scripted side: tests set its
    // readiness flags and read its show counters.
    FakeNetwork& AddNetwork(ADTYPE type = ADTYPE::A_Auto) {
        return AddTestAd(manager->AdCtr(), type);
    }
    static UserData& Record() { return UserData::GetData(); }

    engine::Engine engine;
    test_support::TempDir folder{"ads-facade-test"};
    // Borrowed from AdManager::Instance(); the fixture does not delete it.
    AdManager* manager = nullptr;
    int rewardCloses = 0;
    int adCloses = 0;
};

TEST_F(AdFacadeTest, IsMadeOnTheServiceRootByTheServiceHook) {
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->IsInit);
    ASSERT_NE(manager->gameObject()->transform()->parent(), nullptr);
    EXPECT_EQ(manager->gameObject()->name(), "AdManager");
    EXPECT_EQ(manager->gameObject()->transform()->parent()->gameObject()->name(), "K_SDK");

    FakeNetwork& net = AddNetwork();
    // The exit hook sits in the same service table as the create hook and has to reach the
    // registered network exactly once.
    K_SDK::KSDK::Services::Get().adManagerExitGame();
    EXPECT_EQ(net.exits, 1);
}

// ---- the pacing gate ----

struct GateCase {
    float dt;
    // Equals 180 / dt, for example 180 / 0.125 = 1440.
    int framesToOpen;
};

// googletest finds this overload by argument-dependent lookup when it prints a parameter, so it
// must stay in the namespace of GateCase.
void PrintTo(const GateCase& c, std::ostream* os) {
    *os << "step " << c.dt << " s";
}

class AdGateTest : public AdFacadeTest, public ::testing::WithParamInterface<GateCase> {};

// Steps that divide the wait land exactly on 0, which must open the gate.
TEST_P(AdGateTest, OpensAfter180SecondsOfGameTimeAnd5SecondsAfterEachUse) {
    const GateCase c = GetParam();
    AddNetwork().inter = true;
    engine::LogCapture log;
    // Stops one frame short: at 0.25 s, 719 frames leave 0.25 s on the countdown and the gate must
    // still be shut.
    Step(c.framesToOpen - 1, c.dt);
    EXPECT_FALSE(manager->isInterstitialWaitTimeOK);
    EXPECT_FALSE(manager->IsInterAd_WaitTimeOk());
    EXPECT_TRUE(log.Contains("====插页剩余等待时间==== "));
    Step(1, c.dt);
    EXPECT_TRUE(manager->isInterstitialWaitTimeOK);
    EXPECT_TRUE(manager->IsInterAd_WaitTimeOk());

    // A null callback is a valid argument here. What matters is that using the open gate shuts it
    // for the shorter wait.
    manager->ShowInterstitialAd_WaitTime(nullptr);
    EXPECT_FALSE(manager->isInterstitialWaitTimeOK);
    // The second wait is 5 s: 20 frames at 0.25 s, 40 at 0.125 s, 5 at 1 s. Each step divides 5
    // evenly, so the cast drops nothing.
    const int reopen = static_cast<int>(5.0f / c.dt);
    Step(reopen - 1, c.dt);
    EXPECT_FALSE(manager->isInterstitialWaitTimeOK);
    Step(1, c.dt);
    EXPECT_TRUE(manager->isInterstitialWaitTimeOK);
}

// Every step is a power of two, so repeated subtraction reaches 0 without error. A step such as
// 0.1 would gather rounding and could open the gate a frame early or late.
INSTANTIATE_TEST_SUITE_P(FrameSteps, AdGateTest,
                         ::testing::Values(GateCase{0.25f, 720}, GateCase{0.5f, 360},
                                           GateCase{1.0f, 180}, GateCase{0.125f, 1440}),
                         test_support::PrintedName{});

TEST_F(AdFacadeTest, GateIsShutByEveryGatedRequestEvenWhenNothingIsShown) {
    FakeNetwork& net = AddNetwork();
    Step(720);
    ASSERT_TRUE(manager->isInterstitialWaitTimeOK);
    EXPECT_FALSE(manager->IsInterAd_WaitTimeOk());  // nothing ready
    // The request shuts the gate although no network is ready, so a failed attempt costs the game
    // the same 5 s as a shown ad.
    manager->ShowInterstitialAd_WaitTime(nullptr);
    EXPECT_EQ(net.interShows, 0);
    EXPECT_FALSE(manager->isInterstitialWaitTimeOK);

    // A request while shut neither shows nor shuts it longer.
    net.inter = true;
    // Ten frames are 2.5 s, half the wait. The request that follows must leave the countdown
    // alone: ten more frames complete the 5 s, whereas a restarted wait would still have 2.5 s to
    // go.
    Step(10);
    manager->ShowInterstitialAd_WaitTime(nullptr);
    EXPECT_EQ(net.interShows, 0);
    Step(10);
    EXPECT_TRUE(manager->isInterstitialWaitTimeOK);
    manager->ShowInterstitialAd_WaitTime(nullptr);
    EXPECT_EQ(net.interShows, 1);
}

TEST_F(AdFacadeTest, TimeScaleZeroHoldsTheCountdown) {
    // The countdown runs on scaled time: 2000 frames of 0.25 s would be 500 s, yet the remaining
    // wait stays at 180. Once the scale is back at 1, the full 720 frames are still needed.
    engine::Time::set_timeScale(0);
    Step(2000);
    EXPECT_FALSE(manager->isInterstitialWaitTimeOK);
    EXPECT_FLOAT_EQ(manager->interstitialAdWaitTime, 180);
    engine::Time::set_timeScale(1);
    Step(720);
    EXPECT_TRUE(manager->isInterstitialWaitTimeOK);
}

TEST_F(AdFacadeTest, NonPositiveWaitOpensTheGateAtOnce) {
    // The value set here also governs reopening after a use: the gate is open again after one
    // frame, not after the 20 that the usual 5 s would take. The last request of each round shuts
    // it, so the next value starts from a shut gate.
    for (float wait : {0.0f, -3.0f}) {
        manager->SetInterstitialAdWaitTime(wait);
        Step(1);
        EXPECT_TRUE(manager->isInterstitialWaitTimeOK) << wait;
        manager->ShowInterstitialAd_WaitTime(nullptr);
        EXPECT_FALSE(manager->isInterstitialWaitTimeOK);
        Step(1);
        EXPECT_TRUE(manager->isInterstitialWaitTimeOK) << wait;
        manager->ShowInterstitialAd_WaitTime(nullptr);
    }
}

// ---- results of rewarded videos ----

enum class Report { Complete, Close, Fail };

struct RewardCase {
    const char* name;
    // When false the reports arrive with no request waiting and must have no effect at all.
    bool requested;
    std::vector<Report> reports;
    std::vector<bool> callbacks;  // the values the game's callback got, in order
    // Also the number of general close notices expected, since a rewarded close raises both hooks.
    int rewardCloses;
    int completions;  // the user record's completed-reward counter
};

void PrintTo(const RewardCase& c, std::ostream* os) {
    *os << c.name;
}

class AdRewardResultTest : public AdFacadeTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(AdRewardResultTest, EachRequestIsAnsweredOnceInTheNextFrame) {
    const RewardCase& c = GetParam();
    FakeNetwork& net = AddNetwork();
    net.reward = true;
    // The record may already hold counts, so the test compares the growth and not the absolute
    // value.
    const int completedBefore = Record().adRewardCompleteCount;
    std::vector<bool> got;
    if (c.requested) {
        ASSERT_TRUE(manager->IsRewardAdOk(ADTYPE::A_Auto));
        manager->ShowRewardAd([&](bool ok) { got.push_back(ok); }, ADTYPE::A_Auto);
        ASSERT_EQ(net.rewardShows, 1);
    }
    // All reports of a case go out within one frame, so the manager has to sort out duplicates and
    // odd orders when the queue is drained.
    for (Report r : c.reports) {
        switch (r) {
            case Report::Complete:
                EventCenter::SendEvent(EventCenterName::RewardComplete);
                break;
            case Report::Close:
                EventCenter::SendEvent(EventCenterName::RewardClose);
                break;
            case Report::Fail:
                // The failure event carries a bool payload, unlike the other two.
                EventCenter::SendEvent(EventCenterName::RewardFail, false);
                break;
        }
    }
    EXPECT_TRUE(got.empty()) << "delivered inside the network's report";
    EXPECT_EQ(rewardCloses, 0);
    Step(1);
    EXPECT_EQ(got, c.callbacks);
    EXPECT_EQ(rewardCloses, c.rewardCloses);
    EXPECT_EQ(adCloses, c.rewardCloses);
    EXPECT_EQ(Record().adRewardCompleteCount - completedBefore, c.completions);
    // Further frames must not deliver the same result again.
    Step(3);
    EXPECT_EQ(got, c.callbacks);
}

// A close alone never calls back, while a failure answers false and also counts as a close. In
// RewardAfterClose both reports wait in the same queue, so the reward still pays. In
// FailAfterReward the request ended with the reward, so the late failure adds neither a callback
// nor a close.
INSTANTIATE_TEST_SUITE_P(
    Reports, AdRewardResultTest,
    ::testing::Values(
        RewardCase{"Watched", true, {Report::Complete, Report::Close}, {true}, 1, 1},
        RewardCase{"RewardAfterClose", true, {Report::Close, Report::Complete}, {true}, 1, 1},
        RewardCase{
            "Duplicates",
            true,
            {Report::Complete, Report::Complete, Report::Close, Report::Close, Report::Complete},
            {true},
            1,
            1},
        RewardCase{"ClosedWithoutReward", true, {Report::Close}, {}, 1, 0},
        RewardCase{"Failed", true, {Report::Fail}, {false}, 1, 0},
        RewardCase{"FailedTwice", true, {Report::Fail, Report::Fail, Report::Close}, {false}, 1, 0},
        RewardCase{"FailAfterReward", true, {Report::Complete, Report::Fail}, {true}, 0, 1},
        RewardCase{"Stray", false, {Report::Complete, Report::Close, Report::Fail}, {}, 0, 0}),
    [](const ::testing::TestParamInfo<RewardCase>& p) { return std::string(p.param.name); });

// The close ends a video that brought no reward: a reward reported minutes later pays nothing.
TEST_F(AdFacadeTest, AVideoClosedWithoutRewardEndsItsRequest) {
    AddNetwork().reward = true;
    const int completedBefore = Record().adRewardCompleteCount;
    std::vector<bool> got;
    manager->ShowRewardAd([&](bool ok) { got.push_back(ok); }, ADTYPE::A_Auto);
    EventCenter::SendEvent(EventCenterName::RewardClose);
    // This frame is what separates the test from the RewardAfterClose case: the close is settled
    // before any reward arrives, so the request is gone by then.
    Step(1);
    EXPECT_EQ(rewardCloses, 1);
    EXPECT_FALSE(manager->IsRewardRequestPending());
    Step(480);  // two minutes
    EventCenter::SendEvent(EventCenterName::RewardComplete);
    Step(1);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(Record().adRewardCompleteCount, completedBefore);
}

TEST_F(AdFacadeTest, ShowCountsAndAnnouncesOnlyWhenTheNetworkDisplays) {
    FakeNetwork& net = AddNetwork();
    net.reward = true;
    std::vector<std::string> announced;
    // Only its address matters, as the owner under which the listener is registered.
    int owner = 0;
    EventCenter::AddEvent(&owner, EventCenterName::PlayVideoName, [&](const std::any& name) {
        announced.push_back(std::any_cast<std::string>(name));
    });
    const int shownBefore = Record().adShowRewardCount;

    // The network accepts the show but displays nothing. Counter and announcement hang on the
    // display, not on the request, so both must stay still.
    net.displays = false;
    manager->ShowRewardAd([](bool) {}, ADTYPE::A_Auto);
    EXPECT_EQ(net.rewardShows, 1);
    EXPECT_EQ(Record().adShowRewardCount, shownBefore);
    EXPECT_TRUE(announced.empty());

    net.displays = true;
    manager->ShowRewardAd([](bool) {}, ADTYPE::A_Auto);
    EXPECT_EQ(Record().adShowRewardCount, shownBefore + 1);
    // A single entry proves that the undisplayed first show was not announced late along with the
    // second.
    EXPECT_EQ(announced, std::vector<std::string>{"A_Auto"});
}

// The replaced request is dropped silently: its callback does not even get a false.
TEST_F(AdFacadeTest, ANewRequestReplacesTheOneWaiting) {
    FakeNetwork& net = AddNetwork();
    net.reward = true;
    std::vector<int> got;
    manager->ShowRewardAd([&](bool) { got.push_back(1); }, ADTYPE::A_Auto);
    manager->ShowRewardAd([&](bool) { got.push_back(2); }, ADTYPE::A_Auto);
    EventCenter::SendEvent(EventCenterName::RewardComplete);
    Step(1);
    EXPECT_EQ(got, std::vector<int>{2});

    // A second video without a callback of its own answers the request still waiting.
    got.clear();
    manager->ShowRewardAd([&](bool) { got.push_back(3); }, ADTYPE::A_Auto);
    const int shown = net.rewardShows;
    manager->ShowRewardAd2();
    EXPECT_EQ(net.rewardShows, shown + 1);  // the second video is shown
    EXPECT_TRUE(manager->IsRewardRequestPending());
    Step(1);
    EXPECT_TRUE(got.empty());  // starting it answers nothing
    EventCenter::SendEvent(EventCenterName::RewardComplete);
    Step(1);
    EXPECT_EQ(got, std::vector<int>{3});
    EventCenter::SendEvent(EventCenterName::RewardComplete);  // its reward came: no second pay
    Step(1);
    EXPECT_EQ(got, std::vector<int>{3});
}

// An entry queued by a running entry runs in the same drain.
TEST_F(AdFacadeTest, ResultQueuedByACallbackRunsInTheSameFrame) {
    AddNetwork().reward = true;
    // The callback calls back into the manager in the middle of the drain. A plain mutex held
    // while entries run would deadlock here, and a drain over a fixed copy would need a second
    // frame.
    manager->ShowRewardAd([&](bool) { manager->OnAdRewardClose(); }, ADTYPE::A_Auto);
    EventCenter::SendEvent(EventCenterName::RewardComplete);
    Step(1);
    EXPECT_EQ(rewardCloses, 1);
}

TEST_F(AdFacadeTest, QueueFilledFromAnotherThreadWhileDraining) {
    AddNetwork().reward = true;
    std::vector<bool> got;
    manager->ShowRewardAd([&](bool ok) { got.push_back(ok); }, ADTYPE::A_Auto);
    AdManager* target = manager;
    // The worker queues 4000 results while the main thread drains 200 times. Only one request is
    // open, so exactly one reward and one close may come out of them.
    std::thread worker([target] {
        for (int i = 0; i < 2000; ++i) {
            target->OnRewardComplete();
            target->OnAdRewardClose();
        }
    });
    for (int i = 0; i < 200; ++i)
        Step(1);
    worker.join();
    // Drains whatever the worker queued after the last frame of the loop; the join before it makes
    // sure nothing more is added.
    Step(1);
    EXPECT_EQ(got, std::vector<bool>{true});
    EXPECT_EQ(rewardCloses, 1);
}

// ---- interstitials ----

TEST_F(AdFacadeTest, InterstitialCloseRunsTheCallbackOfItsRequestOnce) {
    FakeNetwork& net = AddNetwork();
    net.inter = true;
    int closed = 0;
    EventCenter::SendEvent(EventCenterName::InterstitialClose);  // stray
    Step(1);
    EXPECT_EQ(adCloses, 0);

    manager->ShowInterstitialAd([&] { ++closed; }, ADTYPE::A_Auto);
    ASSERT_EQ(net.interShows, 1);
    // Two closes for one show: the first answers the request, the second finds none waiting and
    // counts as stray.
    EventCenter::SendEvent(EventCenterName::InterstitialClose);
    EventCenter::SendEvent(EventCenterName::InterstitialClose);
    EXPECT_EQ(closed, 0);
    Step(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(adCloses, 1);
}

// ---- no plug-in, no results ----

TEST_F(AdFacadeTest, WithoutPlugInNothingIsReadyAndNothingCallsBack) {
    int calls = 0;
    EXPECT_FALSE(manager->IsRewardAdOk(ADTYPE::A_Auto));
    EXPECT_FALSE(manager->IsInterAdOk(ADTYPE::A_Auto));
    EXPECT_FALSE(manager->IsBannerReady());
    EXPECT_FALSE(manager->IsCubeReady());
    // Starts non-empty so that the check proves the text is cleared and not merely left untouched.
    std::string error = "x";
    EXPECT_FALSE(manager->IsRewardAdOk(error));
    EXPECT_EQ(error, "");
    manager->ShowRewardAd([&](bool) { ++calls; }, ADTYPE::A_Auto);
    manager->ShowInterstitialAd([&] { ++calls; }, ADTYPE::A_Auto);
    manager->ShowBannerAd();
    manager->ShowClueAd();
    EventCenter::SendEvent(EventCenterName::RewardComplete);
    EventCenter::SendEvent(EventCenterName::RewardFail, false);
    EventCenter::SendEvent(EventCenterName::InterstitialClose);
    // Lets the whole 180 s run out, so the last check fails to find a ready ad and not an open
    // gate.
    Step(720);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(rewardCloses + adCloses, 0);
    EXPECT_FALSE(manager->IsInterAd_WaitTimeOk());
}

// ---- messages from Java ----

TEST_F(AdFacadeTest, JavaMessagesByMethodNameFeedTheResultRoad) {
    AddNetwork().reward = true;
    std::vector<bool> got;
    manager->ShowRewardAd([&](bool ok) { got.push_back(ok); }, ADTYPE::A_Auto);
    engine::LogCapture log;
    // Java reaches these methods by their names as text, so the compiler will not notice a rename.
    // This one message brings both the reward and the close; no separate close is sent.
    EXPECT_TRUE(engine::SendMessage(manager->gameObject(), "NativeRewardComplete", "1"));
    EXPECT_TRUE(engine::SendMessage(manager->gameObject(), "AdLog", "from java"));
    Step(1);
    EXPECT_EQ(got, std::vector<bool>{true});
    EXPECT_EQ(rewardCloses, 1);
    EXPECT_TRUE(log.Contains("from java"));
    EXPECT_FALSE(manager->IsRewardRequestPending());
}

// ---- banner and centre square ----

TEST_F(AdFacadeTest, BannerAndCentreSquareGoToTheReadyPlugIn) {
    // Registered under A_Admob although the manager's banner and square calls name no type, so the
    // ready plug-in has to be found by search.
    FakeNetwork& net = AddNetwork(ADTYPE::A_Admob);
    net.banner = net.cube = true;
    EXPECT_TRUE(manager->IsBannerReady());
    manager->ShowBannerAd();
    EXPECT_TRUE(manager->isBannerShow);
    manager->ShowClueAd();
    manager->HideBannerAd();
    manager->HideClueAd();
    EXPECT_FALSE(manager->isBannerShow);
    EXPECT_EQ(net.bannerShows, 1);
    EXPECT_EQ(net.cubeShows, 1);
    EXPECT_EQ(net.bannerHides, 1);
    EXPECT_EQ(net.cubeHides, 1);
}

// A network scripted whole by the game's tests stands as the plug-in under A_Auto.
TEST_F(AdFacadeTest, ScriptedPlugInServesRequests) {
    // Overrides just three methods; the rest keep the defaults of IAdPlugin.
    struct Scripted : K_SDK::IAdPlugin {
        int shows = 0;
        bool IsRewardAdReady(ADTYPE) override { return true; }
        void ShowRewardAd(ADTYPE) override { ++shows; }
        // With true returned here, ExitGame leaves the engine without a quit request.
        bool OnExitGame() override { return true; }
    };
    auto scripted = std::make_shared<Scripted>();
    AdManager::SetPlugin(scripted);
    EXPECT_EQ(AdManager::Plugin(), scripted.get());
    EXPECT_TRUE(manager->IsRewardAdOk(ADTYPE::A_Auto));
    std::vector<bool> got;
    manager->ShowRewardAd([&](bool ok) { got.push_back(ok); }, ADTYPE::A_Auto);
    EXPECT_EQ(scripted->shows, 1);
    // A direct call takes the same queued road as the event, so the answer again comes with the
    // next frame.
    manager->OnRewardComplete();
    Step(1);
    EXPECT_EQ(got, std::vector<bool>{true});
    manager->ExitGame();
    EXPECT_FALSE(engine.quitRequested());

    // Set through a static function, so it is cleared before the test ends. No network was
    // registered under A_Auto, hence readiness falls back to false.
    AdManager::SetPlugin(nullptr);
    EXPECT_EQ(AdManager::Plugin(), nullptr);
    EXPECT_FALSE(manager->IsRewardAdOk(ADTYPE::A_Auto));
}

}  // namespace
