// The simulated ad-mediation SDK: a state machine per ad unit, scripted load and show outcomes,
// and reports delivered as a virtual clock passes. The clock moves only by Advance, from any
// thread (the reports then arrive on that thread), or, when engine-driven, by the real time of
// each engine frame. Calls are allowed from inside its own reports.
//
// Without a script: a load succeeds after 1 s; a show is displayed at once and watched in full
// 1 s later, the reward reported before the ad is hidden.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/object.h"
#include "platform/vendor/mediation_sdk.h"

namespace vendor {

class FakeMediationSdk : public MediationSdk,
                         public std::enable_shared_from_this<FakeMediationSdk> {
  public:
    enum class AdKind { Rewarded, Interstitial };
    enum class UnitState { NotLoaded, Loading, Loaded, Showing };

    struct LoadOutcome {
        enum class Kind { Success, Failure, Never };
        Kind kind = Kind::Success;
        double delay = 1;
        std::string networkName = "SimNetwork";
        double revenue = 0.002;
        MediationErrorInfo error;

        static LoadOutcome Succeed(double delay = 1, std::string networkName = "SimNetwork",
                                   double revenue = 0.002);
        static LoadOutcome Fail(MediationErrorCode code, std::string message, double delay = 1);
        static LoadOutcome NeverAnswer();
    };

    struct ShowOutcome {
        enum class Kind { Watched, Skipped, DisplayFailed };
        Kind kind = Kind::Watched;
        double duration = 1;  // from display to hidden
        bool rewardAfterHidden = false;
        bool clicked = false;
        MediationErrorInfo error;

        static ShowOutcome Watched(double duration = 1, bool rewardAfterHidden = false);
        static ShowOutcome Skipped(double duration = 1);
        static ShowOutcome FailDisplay(MediationErrorCode code, std::string message);
    };

    struct Options {
        // From InitializeSdk on (called on the main thread), each engine frame advances the
        // clock by its real time, through a pump object of the run.
        bool engineDriven = true;
        double initDelay = 0;
        ConsentDialogState consentDialogState = ConsentDialogState::DoesNotApply;
    };

    FakeMediationSdk();
    explicit FakeMediationSdk(Options options);
    ~FakeMediationSdk() override;

    // ---- the script ----
    void SetDefaultLoad(LoadOutcome outcome);
    void SetDefaultShow(ShowOutcome outcome);
    // Outcomes for the next loads or shows of one unit, used in order before the default.
    void ScriptLoad(AdKind kind, const std::string& adUnitId, LoadOutcome outcome);
    void ScriptShow(AdKind kind, const std::string& adUnitId, ShowOutcome outcome);
    void SetConsentDialogState(ConsentDialogState state);

    // ---- the clock ----
    // Moves the clock on and delivers every report due by then, in time order, on the
    // calling thread; reports that calls made inside them schedule are delivered too when due.
    void Advance(double seconds);
    // The same on a worker thread of its own, joined before it returns.
    void AdvanceOnWorker(double seconds);
    double Now() const;
    std::size_t PendingReports() const;

    // ---- what the game did ----
    UnitState State(AdKind kind, const std::string& adUnitId) const;
    int LoadCount(AdKind kind, const std::string& adUnitId) const;
    int ShowCount(AdKind kind, const std::string& adUnitId) const;
    std::string sdkKey() const;
    std::optional<bool> muted() const;
    std::optional<bool> userConsent() const;
    int initializeCount() const;
    int mediationDebuggerCount() const;
    int creativeDebuggerCount() const;

    // ---- MediationSdk ----
    void SetSdkKey(const std::string& sdkKey) override;
    void InitializeSdk() override;
    bool IsInitialized() const override;
    void SetMuted(bool muted) override;
    std::string Version() const override;
    void SetHasUserConsent(bool hasUserConsent) override;
    void ShowMediationDebugger() override;
    void ShowCreativeDebugger() override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) override;
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = {},
                        const std::string& customData = {}) override;
    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) override;
    void ShowInterstitial(const std::string& adUnitId, const std::string& placement = {},
                          const std::string& customData = {}) override;

    static constexpr const char* kVersion = "1.4.0-sim";
    static constexpr const char* kPumpObject = "[MediationSdk]";

  protected:
    // Answers a show request at once with a failed display, as the SDK does when it cannot
    // start one; it counts as a show request of the unit.
    void RefuseShow(AdKind kind, const std::string& adUnitId, MediationErrorCode code,
                    std::string message);
    // Whether a full-screen ad is on screen.
    bool AnyShowing() const;

  private:
    struct Unit {
        UnitState state = UnitState::NotLoaded;
        std::uint64_t attempt = 0;  // moves on with each load, so a superseded answer is dropped
        MediationAdInfo loaded;
        std::deque<LoadOutcome> loads;
        std::deque<ShowOutcome> shows;
        int loadCount = 0;
        int showCount = 0;
    };
    struct Report {
        double due;
        std::uint64_t seq;
        // Runs under the lock: updates the state and gives what to deliver, or nothing.
        std::function<std::function<void()>()> apply;
    };
    using Key = std::pair<AdKind, std::string>;

    void Load(AdKind kind, const std::string& adUnitId);
    bool Ready(AdKind kind, const std::string& adUnitId);
    void Show(AdKind kind, const std::string& adUnitId, const std::string& placement);
    void ScheduleLocked(double delay, std::function<std::function<void()>()> apply);
    FullscreenAdEvents& EventsOf(AdKind kind);
    void EnsurePump();

    Options options_;
    mutable std::mutex lock_;
    double now_ = 0;
    std::uint64_t seq_ = 0;
    std::vector<Report> reports_;
    std::map<Key, Unit> units_;
    LoadOutcome defaultLoad_;
    ShowOutcome defaultShow_;
    bool anyShowing_ = false;
    bool initialized_ = false;
    bool initializing_ = false;
    int initializeCount_ = 0;
    std::string sdkKey_;
    std::optional<bool> muted_;
    std::optional<bool> consent_;
    int mediationDebugger_ = 0;
    int creativeDebugger_ = 0;
    engine::Ref<engine::Object> pump_;
    std::uint64_t pumpRun_ = 0;
};

}  // namespace vendor
