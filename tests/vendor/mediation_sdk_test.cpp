/*
 * Drives a simulated ad mediation SDK through scripted loads and shows, and compares the reports
 * it raises with expected lists. A Recorder subscribes to the SDK's events and turns each report
 * into a line of text stamped with the simulated time, so one comparison checks content, order and
 * timing together. Tests script outcomes before the load or show that uses them, then advance the
 * clock by hand and take the lines. The last test lets engine frames move the clock instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/vendor/fake_mediation_sdk.h"

namespace {

using vendor::ConsentDialogState;
using vendor::FakeMediationSdk;
using vendor::MediationErrorCode;
using Kind = FakeMediationSdk::AdKind;
using Load = FakeMediationSdk::LoadOutcome;
using Show = FakeMediationSdk::ShowOutcome;
using State = FakeMediationSdk::UnitState;
using V = std::vector<std::string>;

// Writes every report of both kinds as "<time> <report> <unit> [detail]".
class Recorder {
  public:
    // The handlers capture this recorder and stay subscribed, so the recorder must live, at the
    // same address, as long as the SDK can still raise reports.
    explicit Recorder(FakeMediationSdk& sdk) : sdk_(sdk) {
        Watch(sdk.Rewarded, "rewarded");
        Watch(sdk.Interstitial, "inter");
        // Rewards are watched apart from Watch, which handles only the events that both kinds of
        // ad share.
        sdk.Rewarded.OnAdReceivedReward.Subscribe(
            [this](const std::string& id, const vendor::MediationReward&,
                   const vendor::MediationAdInfo&) { Note("rewarded reward " + id); });
        sdk.OnSdkInitialized.Subscribe([this](const vendor::MediationSdkConfiguration& c) {
            Note("init " + std::to_string(static_cast<int>(c.consentDialogState)));
        });
    }
    // Swapping empties the recorder, so each call returns only the lines since the last one. Tests
    // also call it just to drop reports they don't compare.
    V Take() {
        V out;
        out.swap(lines_);
        return out;
    }

  private:
    void Watch(vendor::FullscreenAdEvents& e, const std::string& kind) {
        e.OnAdLoaded.Subscribe(
            [this, kind](const std::string& id, const vendor::MediationAdInfo& i) {
                // A stream writes 0.002 as "0.002", where std::to_string would give "0.002000" and
                // miss the expected text.
                std::ostringstream s;
                s << kind << " loaded " << id << " " << i.networkName << " " << i.revenue;
                Note(s.str());
            });
        e.OnAdLoadFailed.Subscribe(
            [this, kind](const std::string& id, const vendor::MediationErrorInfo& err) {
                Note(kind + " loadfailed " + id + " " + vendor::MediationErrorCodeName(err.code));
            });
        e.OnAdDisplayed.Subscribe(
            [this, kind](const std::string& id, const vendor::MediationAdInfo&) {
                Note(kind + " displayed " + id);
            });
        e.OnAdDisplayFailed.Subscribe([this, kind](const std::string& id,
                                                   const vendor::MediationErrorInfo& err,
                                                   const vendor::MediationAdInfo&) {
            Note(kind + " displayfailed " + id + " " + vendor::MediationErrorCodeName(err.code));
        });
        e.OnAdHidden.Subscribe([this, kind](const std::string& id, const vendor::MediationAdInfo&) {
            Note(kind + " hidden " + id);
        });
        e.OnAdRevenuePaid.Subscribe(
            [this, kind](const std::string& id, const vendor::MediationAdInfo&) {
                Note(kind + " revenue " + id);
            });
    }
    // The stamp is the SDK's clock at the moment of the report. Default stream format drops
    // trailing zeros, so the expected lists say "21" and "22.5".
    void Note(const std::string& what) {
        std::ostringstream s;
        s << sdk_.Now() << " " << what;
        lines_.push_back(s.str());
    }

    FakeMediationSdk& sdk_;
    V lines_;
};

class MediationSdkTest : public ::testing::Test {
  public:
    // Declared before the recorder, because members are built in this order and the recorder
    // subscribes to this SDK as it is built.
    std::shared_ptr<FakeMediationSdk> sdk =
        std::make_shared<FakeMediationSdk>(FakeMediationSdk::Options{false, 0, {}});
    Recorder rec{*sdk};
};

// An empty script stands for the SDK's default outcome, and empty reports mean that nothing may
// arrive.
struct LoadCase {
    const char* name;
    std::vector<Load> script;
    V reports;  // after 3 s
    State state;
};

TEST_F(MediationSdkTest, LoadOutcomesAsScripted) {
    const std::vector<LoadCase> cases = {
        {"default", {}, {"1 rewarded loaded u SimNetwork 0.002"}, State::Loaded},
        {"success",
         {Load::Succeed(2, "NetB", 0.01)},
         {"2 rewarded loaded u NetB 0.01"},
         State::Loaded},
        {"failure",
         {Load::Fail(MediationErrorCode::NoFill, "none", 0.5)},
         {"0.5 rewarded loadfailed u NoFill"},
         State::NotLoaded},
        {"never", {Load::NeverAnswer()}, {}, State::Loading},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new SDK for each case starts the clock at 0 and leaves no scripts or units from the
        // case before.
        auto fresh = std::make_shared<FakeMediationSdk>(FakeMediationSdk::Options{false, 0, {}});
        Recorder r(*fresh);
        for (const Load& l : c.script)
            fresh->ScriptLoad(Kind::Rewarded, "u", l);
        fresh->LoadRewardedAd("u");
        // Even a load that will succeed is not ready before the clock moves.
        EXPECT_FALSE(fresh->IsRewardedAdReady("u"));
        // The steps end at 0.25 and 3, but the reports are expected at 0.5, 1 and 2. So a report
        // must carry the time it fell due, not the time the step ended.
        fresh->Advance(0.25);
        fresh->Advance(2.75);
        EXPECT_EQ(r.Take(), c.reports);
        EXPECT_EQ(fresh->State(Kind::Rewarded, "u"), c.state);
        EXPECT_EQ(fresh->IsRewardedAdReady("u"), c.state == State::Loaded);
        EXPECT_FALSE(fresh->IsInterstitialReady("u"));  // kinds keep their own units
    }
}

TEST_F(MediationSdkTest, ALoadWhilePendingStartsOverAndTheOldAnswerIsDropped) {
    sdk->ScriptLoad(Kind::Interstitial, "i", Load::NeverAnswer());
    // This load never answers, so at 20 s it is still pending. The second load has no script left,
    // takes the default second and reports at 21.
    sdk->LoadInterstitial("i");
    sdk->Advance(20);
    sdk->LoadInterstitial("i");  // the default: 1 s
    sdk->Advance(1);
    EXPECT_EQ(rec.Take(), (V{"21 inter loaded i SimNetwork 0.002"}));

    sdk->ScriptLoad(Kind::Interstitial, "j", Load::Succeed(2, "Old"));
    sdk->ScriptLoad(Kind::Interstitial, "j", Load::Succeed(0.5, "New"));
    sdk->LoadInterstitial("j");
    sdk->Advance(1);
    // Each load takes the next script in order. The first, made at 21, would answer at 23; this
    // one, made at 22, answers at 22.5. The clock then runs to 27, past 23, so a line from "Old"
    // would show that the replaced load still reported.
    sdk->LoadInterstitial("j");
    sdk->Advance(5);
    EXPECT_EQ(rec.Take(), (V{"22.5 inter loaded j New 0.002"}));
    // The replaced load counts too.
    EXPECT_EQ(sdk->LoadCount(Kind::Interstitial, "j"), 2);
}

struct ShowCase {
    const char* name;
    Kind kind;
    std::vector<Show> script;
    V reports;  // the show starts at 1 s, once loaded
};

TEST(MediationSdkShows, ShowOutcomesAsScripted) {
    const std::vector<ShowCase> cases = {
        {"rewarded watched",
         Kind::Rewarded,
         {},
         {"1 rewarded displayed u", "1 rewarded revenue u", "2 rewarded reward u",
          "2 rewarded hidden u"}},
        {"reward after hidden",
         Kind::Rewarded,
         {Show::Watched(3, true)},
         {"1 rewarded displayed u", "1 rewarded revenue u", "4 rewarded hidden u",
          "4 rewarded reward u"}},
        {"skipped",
         Kind::Rewarded,
         {Show::Skipped(0.5)},
         {"1 rewarded displayed u", "1 rewarded revenue u", "1.5 rewarded hidden u"}},
        {"display failed",
         Kind::Rewarded,
         {Show::FailDisplay(MediationErrorCode::AdDisplayFailed, "x")},
         {"1 rewarded displayfailed u AdDisplayFailed"}},
        {"interstitial watched: no reward",
         Kind::Interstitial,
         {},
         {"1 inter displayed u", "1 inter revenue u", "2 inter hidden u"}},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto sdk = std::make_shared<FakeMediationSdk>(FakeMediationSdk::Options{false, 0, {}});
        Recorder r(*sdk);
        const bool rewarded = c.kind == Kind::Rewarded;
        for (const Show& s : c.script)
            sdk->ScriptShow(c.kind, "u", s);
        rewarded ? sdk->LoadRewardedAd("u") : sdk->LoadInterstitial("u");
        sdk->Advance(1);
        // Drops the load report, leaving only what the show causes.
        r.Take();
        rewarded ? sdk->ShowRewardedAd("u") : sdk->ShowInterstitial("u");
        // Eight half-second steps run from 1 to 5 s, past the latest expected report: a
        // three-second watch started at 1 hides at 4.
        for (int i = 0; i < 8; ++i)
            sdk->Advance(0.5);
        EXPECT_EQ(r.Take(), c.reports);
        // Shown or failed, the ad is spent: the unit must load again.
        EXPECT_EQ(sdk->State(c.kind, "u"), State::NotLoaded);
    }
}

TEST_F(MediationSdkTest, ShowsThatCannotStartFailAtOnce) {
    sdk->ShowRewardedAd("nothing");
    sdk->LoadRewardedAd("a");
    sdk->LoadInterstitial("b");
    sdk->Advance(1);
    // Drops what came before, so the next list holds only the two shows.
    rec.Take();
    sdk->ShowRewardedAd("a");
    sdk->ShowInterstitial("b");  // one full-screen ad at a time
    // Delivers what is due now without moving the clock, so the stamps stay at 1.
    sdk->Advance(0);
    EXPECT_EQ(rec.Take(), (V{"1 rewarded displayed a", "1 rewarded revenue a",
                             "1 inter displayfailed b FullscreenAdAlreadyShowing"}));
    EXPECT_EQ(sdk->State(Kind::Rewarded, "a"), State::Showing);
    // A show refused because another ad is up doesn't spend the ad, unlike a failed display, which
    // leaves the unit NotLoaded.
    EXPECT_EQ(sdk->State(Kind::Interstitial, "b"), State::Loaded);
}

TEST_F(MediationSdkTest, EverySubscriberGetsEveryReportAndMayCallBackIn) {
    V second;
    int reloads = 0;
    const int id = sdk->Rewarded.OnAdHidden.Subscribe(
        [&](const std::string& unit, const vendor::MediationAdInfo&) {
            second.push_back("hidden " + unit);
            // Calls from inside a report: reload, and leave the list meanwhile.
            ++reloads;
            sdk->LoadRewardedAd(unit);
        });
    // Removes the first handler while the same event is being delivered. The first handler has
    // already run for "a" by then, so it reloads "a" once and must not hear of "b".
    sdk->Rewarded.OnAdHidden.Subscribe([&](const std::string&, const vendor::MediationAdInfo&) {
        sdk->Rewarded.OnAdHidden.Unsubscribe(id);
    });
    sdk->LoadRewardedAd("a");
    sdk->LoadRewardedAd("b");
    sdk->Advance(1);
    sdk->ShowRewardedAd("a");
    sdk->Advance(1);
    sdk->ShowRewardedAd("b");  // the first handler is gone now
    // Runs from 2 to 5 s. Both the reload of "a" and the hiding of "b" fall due at 3.
    sdk->Advance(3);
    EXPECT_EQ(second, (V{"hidden a"}));
    EXPECT_EQ(reloads, 1);
    V all = rec.Take();
    // Counting single lines leaves open the order of the two reports that share the time 3.
    EXPECT_EQ(std::count(all.begin(), all.end(), "2 rewarded hidden a"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), "3 rewarded loaded a SimNetwork 0.002"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), "3 rewarded hidden b"), 1);
}

TEST_F(MediationSdkTest, StartUpReportsTheConsentStateAndRecordsTheSettings) {
    sdk->SetConsentDialogState(ConsentDialogState::Applies);
    sdk->SetSdkKey("key");
    sdk->SetMuted(false);
    sdk->InitializeSdk();
    sdk->InitializeSdk();  // a second start reports nothing more
    EXPECT_FALSE(sdk->IsInitialized());
    // Initialization finishes when the clock is next advanced, even by 0, not inside
    // InitializeSdk.
    sdk->Advance(0);
    EXPECT_TRUE(sdk->IsInitialized());
    EXPECT_EQ(rec.Take(), (V{"0 init 1"}));
    EXPECT_EQ(sdk->sdkKey(), "key");
    EXPECT_EQ(sdk->muted(), false);
    // Consent that was never set has no value, which keeps it apart from a refusal.
    EXPECT_FALSE(sdk->userConsent().has_value());
    EXPECT_EQ(sdk->initializeCount(), 2);
}

TEST_F(MediationSdkTest, ReportsArriveOnTheThreadThatAdvances) {
    // A default id stands for no thread. The first check below therefore proves that the handler
    // ran, and the second that it ran on another thread.
    std::thread::id seen;
    sdk->Rewarded.OnAdLoaded.Subscribe([&](const std::string&, const vendor::MediationAdInfo&) {
        seen = std::this_thread::get_id();
    });
    sdk->LoadRewardedAd("a");
    // The handler's result is read right after this call, so the worker must have finished by the
    // time it returns.
    sdk->AdvanceOnWorker(1);
    EXPECT_NE(seen, std::thread::id());
    EXPECT_NE(seen, std::this_thread::get_id());
}

TEST(MediationSdkEngine, EngineFramesDriveTheClockOnceStarted) {
    engine::Engine engine;
    auto sdk = std::make_shared<FakeMediationSdk>();
    Recorder rec(*sdk);
    sdk->LoadRewardedAd("a");
    engine.Step(0.5f);
    EXPECT_EQ(sdk->Now(), 0);  // no pump before the start
    sdk->InitializeSdk();
    for (int i = 0; i < 4; ++i)
        engine.Step(0.25f);
    // The half-second frame before the start didn't count, so the load made at 0 still answers at
    // 1, after four frames of 0.25 s.
    EXPECT_EQ(rec.Take(), (V{"0 init 2", "1 rewarded loaded a SimNetwork 0.002"}));
    // Real time, so a paused game still ends a shown ad.
    engine.time().timeScale = 0;
    // With the time scale at 0, scaled time would leave the clock at 1; real time takes it to 1.5.
    engine.Step(0.5f);
    EXPECT_DOUBLE_EQ(sdk->Now(), 1.5);
}

}  // namespace
