/*
 * Simulates an ad SDK on a virtual clock. Load, Show and InitializeSdk change state under lock_
 * and queue reports through ScheduleLocked; no handler hears of them until Advance reaches their
 * due time. Advance first runs a report's apply step under the lock to update state, then raises
 * the events with the lock released. Scripted outcomes are taken per ad unit before the defaults.
 * With an engine running, a pump component calls Advance; otherwise the caller must. The end of
 * the code holds the process-wide current SDK, a simulated one unless another was set.
 */
#include "platform/vendor/fake_mediation_sdk.h"

#include <algorithm>
#include <thread>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_object.h"

namespace vendor {

namespace {

const char* FormatOf(FakeMediationSdk::AdKind kind) {
    return kind == FakeMediationSdk::AdKind::Rewarded ? "REWARDED" : "INTER";
}

// Advances the simulated SDK by each frame's real time, so a shown ad ends while the game
// is paused as it would on a phone.
class MediationSdkPump : public engine::Component {
  public:
    explicit MediationSdkPump(std::weak_ptr<FakeMediationSdk> sdk) : sdk_(std::move(sdk)) {}
    void Update() override {
        // The locked pointer keeps the SDK alive through the whole Advance, even if a handler
        // drops the last other reference to it. Once the SDK is gone, the pump does nothing.
        if (auto sdk = sdk_.lock()) sdk->Advance(engine::Time::unscaledDeltaTime());
    }

  private:
    // Weak, so a pump left in the engine does not keep a replaced SDK alive.
    std::weak_ptr<FakeMediationSdk> sdk_;
};

}  // namespace

const char* MediationErrorCodeName(MediationErrorCode code) {
    switch (code) {
        case MediationErrorCode::NoFill:
            return "NoFill";
        case MediationErrorCode::NetworkError:
            return "NetworkError";
        case MediationErrorCode::NetworkTimeout:
            return "NetworkTimeout";
        case MediationErrorCode::NoNetwork:
            return "NoNetwork";
        case MediationErrorCode::FullscreenAdAlreadyShowing:
            return "FullscreenAdAlreadyShowing";
        case MediationErrorCode::FullscreenAdNotReady:
            return "FullscreenAdNotReady";
        case MediationErrorCode::AdDisplayFailed:
            return "AdDisplayFailed";
        case MediationErrorCode::Unspecified:
            // Leaves the switch for the shared return below, which also covers a value outside the
            // enum.
            break;
    }
    return "Unspecified";
}

// ---- outcomes ----

FakeMediationSdk::LoadOutcome FakeMediationSdk::LoadOutcome::Succeed(double delay,
                                                                     std::string networkName,
                                                                     double revenue) {
    // The kind stays at its default, Success.
    LoadOutcome o;
    o.delay = delay;
    o.networkName = std::move(networkName);
    o.revenue = revenue;
    return o;
}

FakeMediationSdk::LoadOutcome FakeMediationSdk::LoadOutcome::Fail(MediationErrorCode code,
                                                                  std::string message,
                                                                  double delay) {
    LoadOutcome o;
    // The network name and revenue keep their defaults; Load does not read them for a failure.
    o.kind = Kind::Failure;
    o.delay = delay;
    o.error = {code, std::move(message)};
    return o;
}

FakeMediationSdk::LoadOutcome FakeMediationSdk::LoadOutcome::NeverAnswer() {
    LoadOutcome o;
    // Load queues no report for this kind, so the unit stays in Loading until another load of it
    // gets an answer.
    o.kind = Kind::Never;
    return o;
}

FakeMediationSdk::ShowOutcome FakeMediationSdk::ShowOutcome::Watched(double duration,
                                                                     bool rewardAfterHidden) {
    // The clicked flag stays false here; a script that wants a click sets it on the returned
    // outcome.
    ShowOutcome o;
    o.duration = duration;
    o.rewardAfterHidden = rewardAfterHidden;
    return o;
}

FakeMediationSdk::ShowOutcome FakeMediationSdk::ShowOutcome::Skipped(double duration) {
    ShowOutcome o;
    // Show still reports the display, the revenue and the hiding for a skipped ad, but no reward.
    o.kind = Kind::Skipped;
    o.duration = duration;
    return o;
}

FakeMediationSdk::ShowOutcome FakeMediationSdk::ShowOutcome::FailDisplay(MediationErrorCode code,
                                                                         std::string message) {
    ShowOutcome o;
    // The duration plays no part here: Show queues the failure with no delay and the ad never
    // counts as showing.
    o.kind = Kind::DisplayFailed;
    o.error = {code, std::move(message)};
    return o;
}

// ---- set-up and script ----

FakeMediationSdk::FakeMediationSdk() : FakeMediationSdk(Options{}) {}

FakeMediationSdk::FakeMediationSdk(Options options) : options_(options) {}

FakeMediationSdk::~FakeMediationSdk() = default;

void FakeMediationSdk::SetDefaultLoad(LoadOutcome outcome) {
    std::lock_guard guard(lock_);
    // Load copies the outcome when it starts, so a load already pending keeps the one it began
    // with.
    defaultLoad_ = std::move(outcome);
}

void FakeMediationSdk::SetDefaultShow(ShowOutcome outcome) {
    std::lock_guard guard(lock_);
    defaultShow_ = std::move(outcome);
}

void FakeMediationSdk::ScriptLoad(AdKind kind, const std::string& adUnitId, LoadOutcome outcome) {
    std::lock_guard guard(lock_);
    // Creates the unit if it is new. The entry waits until a load really starts: a Load call on a
    // loaded or showing unit does not use it up.
    units_[{kind, adUnitId}].loads.push_back(std::move(outcome));
}

void FakeMediationSdk::ScriptShow(AdKind kind, const std::string& adUnitId, ShowOutcome outcome) {
    std::lock_guard guard(lock_);
    // Used up only by a show that finds the unit loaded and no other ad on screen; a refused show
    // leaves the queue as it was.
    units_[{kind, adUnitId}].shows.push_back(std::move(outcome));
}

void FakeMediationSdk::SetConsentDialogState(ConsentDialogState state) {
    std::lock_guard guard(lock_);
    // Read when the initialisation report is applied, so a change made after InitializeSdk but
    // before that report still counts.
    options_.consentDialogState = state;
}

// ---- the clock ----

void FakeMediationSdk::ScheduleLocked(double delay, std::function<std::function<void()>()> apply) {
    // The caller must hold lock_. A negative delay counts as zero, and the rising seq keeps
    // reports with the same due time in the order they were queued.
    reports_.push_back({now_ + std::max(0.0, delay), ++seq_, std::move(apply)});
}

void FakeMediationSdk::Advance(double seconds) {
    double target;
    {
        std::lock_guard guard(lock_);
        // The target is fixed before any delivery. Negative time counts as zero, and Advance(0)
        // still delivers what is already due.
        target = now_ + std::max(0.0, seconds);
    }
    while (true) {
        std::function<void()> deliver;
        {
            std::lock_guard guard(lock_);
            // Searched afresh on each pass, since the last delivery may have queued more reports.
            // With reports due at 1 and 2, Advance(1.5) from 0 delivers the first with the clock
            // at 1, then stops at 1.5.
            auto next = std::min_element(reports_.begin(), reports_.end(),
                                         [](const Report& a, const Report& b) {
                                             return a.due != b.due ? a.due < b.due : a.seq < b.seq;
                                         });
            if (next == reports_.end() || next->due > target) {
                // A handler may itself have called Advance and moved the clock past this target;
                // the maximum keeps time from running backwards.
                now_ = std::max(now_, target);
                return;
            }
            now_ = std::max(now_, next->due);
            // Moved out first, because the erase destroys the report and invalidates the iterator.
            auto apply = std::move(next->apply);
            reports_.erase(next);
            // Runs with lock_ held, so an apply step must not call a method that takes the lock.
            // An empty result means there is nothing to deliver.
            deliver = apply();
        }
        // Outside the lock, so a report may call back into the SDK.
        if (deliver) deliver();
    }
}

void FakeMediationSdk::AdvanceOnWorker(double seconds) {
    // Handlers run on the worker while the caller waits in join, so a handler that waits for the
    // calling thread would hang both.
    std::thread worker([this, seconds] { Advance(seconds); });
    worker.join();
}

double FakeMediationSdk::Now() const {
    std::lock_guard guard(lock_);
    return now_;
}

std::size_t FakeMediationSdk::PendingReports() const {
    std::lock_guard guard(lock_);
    return reports_.size();
}

void FakeMediationSdk::EnsurePump() {
    if (!options_.engineDriven) return;
    engine::Engine* current = engine::Engine::Current();
    if (!current) return;
    std::weak_ptr<FakeMediationSdk> self = weak_from_this();
    // The weak pointer is empty when no shared_ptr owns this object. There is then nothing for a
    // pump to hold, and the clock moves only by direct calls to Advance.
    if (self.expired()) return;
    // One pump serves one engine run; a different run id means a new pump has to be made.
    if (pump_ && pumpRun_ == current->runId()) return;
    engine::SceneObject* object = engine::SceneObject::Create(kPumpObject);
    engine::DontDestroyOnLoad(object);
    pump_ = object->AddComponent<MediationSdkPump>(std::move(self));
    pumpRun_ = current->runId();
}

// ---- what the game did ----

FakeMediationSdk::UnitState FakeMediationSdk::State(AdKind kind,
                                                    const std::string& adUnitId) const {
    std::lock_guard guard(lock_);
    // Looks up with find rather than the index operator, so asking about an unknown unit does not
    // create it.
    auto it = units_.find({kind, adUnitId});
    return it == units_.end() ? UnitState::NotLoaded : it->second.state;
}

int FakeMediationSdk::LoadCount(AdKind kind, const std::string& adUnitId) const {
    std::lock_guard guard(lock_);
    auto it = units_.find({kind, adUnitId});
    return it == units_.end() ? 0 : it->second.loadCount;
}

int FakeMediationSdk::ShowCount(AdKind kind, const std::string& adUnitId) const {
    std::lock_guard guard(lock_);
    auto it = units_.find({kind, adUnitId});
    return it == units_.end() ? 0 : it->second.showCount;
}

std::string FakeMediationSdk::sdkKey() const {
    std::lock_guard guard(lock_);
    return sdkKey_;
}

// Empty until SetMuted is first called, which tells a game that never set it from one that chose
// false. The consent value works the same way.
std::optional<bool> FakeMediationSdk::muted() const {
    std::lock_guard guard(lock_);
    return muted_;
}

std::optional<bool> FakeMediationSdk::userConsent() const {
    std::lock_guard guard(lock_);
    return consent_;
}

int FakeMediationSdk::initializeCount() const {
    std::lock_guard guard(lock_);
    return initializeCount_;
}

int FakeMediationSdk::mediationDebuggerCount() const {
    std::lock_guard guard(lock_);
    return mediationDebugger_;
}

int FakeMediationSdk::creativeDebuggerCount() const {
    std::lock_guard guard(lock_);
    return creativeDebugger_;
}

// ---- MediationSdk ----

void FakeMediationSdk::SetSdkKey(const std::string& sdkKey) {
    std::lock_guard guard(lock_);
    sdkKey_ = sdkKey;
}

void FakeMediationSdk::InitializeSdk() {
    // Comes before the lock and before the early return, so engine code is not entered with lock_
    // held and a repeated call in a new engine run still gets its pump.
    EnsurePump();
    std::lock_guard guard(lock_);
    ++initializeCount_;
    // Repeated calls are counted above but start nothing, so one start gives one OnSdkInitialized.
    if (initialized_ || initializing_) return;
    initializing_ = true;
    // Even with a delay of 0 the event waits for the next Advance and is not raised inside this
    // call. IsInitialized already answers true when the handler runs.
    ScheduleLocked(options_.initDelay, [this]() -> std::function<void()> {
        initializing_ = false;
        initialized_ = true;
        MediationSdkConfiguration configuration{options_.consentDialogState};
        return [this, configuration] { OnSdkInitialized.Invoke(configuration); };
    });
}

bool FakeMediationSdk::IsInitialized() const {
    std::lock_guard guard(lock_);
    return initialized_;
}

void FakeMediationSdk::SetMuted(bool muted) {
    std::lock_guard guard(lock_);
    muted_ = muted;
}

std::string FakeMediationSdk::Version() const {
    return kVersion;
}

void FakeMediationSdk::SetHasUserConsent(bool hasUserConsent) {
    std::lock_guard guard(lock_);
    consent_ = hasUserConsent;
}

void FakeMediationSdk::ShowMediationDebugger() {
    std::lock_guard guard(lock_);
    ++mediationDebugger_;
}

void FakeMediationSdk::ShowCreativeDebugger() {
    std::lock_guard guard(lock_);
    ++creativeDebugger_;
}

// Takes no lock, as Load, Show and RefuseShow call it while holding lock_. The events are members
// of this object and live as long as it does.
FullscreenAdEvents& FakeMediationSdk::EventsOf(AdKind kind) {
    if (kind == AdKind::Rewarded) return Rewarded;
    return Interstitial;
}

void FakeMediationSdk::Load(AdKind kind, const std::string& adUnitId) {
    std::lock_guard guard(lock_);
    Unit& unit = units_[{kind, adUnitId}];
    ++unit.loadCount;
    // A loaded ad stays; a showing one is busy. A load while one is pending starts over.
    if (unit.state == UnitState::Loaded || unit.state == UnitState::Showing) return;
    // A copy, so moving a scripted outcome in or changing the default later does not disturb the
    // other.
    LoadOutcome outcome = defaultLoad_;
    if (!unit.loads.empty()) {
        outcome = std::move(unit.loads.front());
        unit.loads.pop_front();
    }
    unit.state = UnitState::Loading;
    // Marks earlier answers as superseded. A load at 0 with attempt 1 is due at 1; a second load
    // at 0.5 takes attempt 2, due at 1.5. The report at 1 finds 2 instead of 1 and is dropped, and
    // the one at 1.5 is delivered.
    const std::uint64_t attempt = ++unit.attempt;
    // Returns after the attempt has moved on, so a load that never answers also silences an
    // earlier pending one.
    if (outcome.kind == LoadOutcome::Kind::Never) return;
    Key key{kind, adUnitId};
    ScheduleLocked(outcome.delay, [this, key, attempt, outcome]() -> std::function<void()> {
        Unit& u = units_[key];
        if (u.attempt != attempt || u.state != UnitState::Loading) return {};
        FullscreenAdEvents& events = EventsOf(key.first);
        const std::string id = key.second;
        if (outcome.kind == LoadOutcome::Kind::Failure) {
            // Back to NotLoaded before the handler runs, so the handler can start a new load at
            // once.
            u.state = UnitState::NotLoaded;
            MediationErrorInfo error = outcome.error;
            return [&events, id, error] { events.OnAdLoadFailed.Invoke(id, error); };
        }
        u.state = UnitState::Loaded;
        u.loaded = {id, FormatOf(key.first), outcome.networkName, {}, outcome.revenue};
        // Copied while the lock is held, because the handler runs after its release, when the unit
        // may already have changed.
        MediationAdInfo info = u.loaded;
        return [&events, id, info] { events.OnAdLoaded.Invoke(id, info); };
    });
}

bool FakeMediationSdk::Ready(AdKind kind, const std::string& adUnitId) {
    std::lock_guard guard(lock_);
    auto it = units_.find({kind, adUnitId});
    return it != units_.end() && it->second.state == UnitState::Loaded;
}

void FakeMediationSdk::Show(AdKind kind, const std::string& adUnitId,
                            const std::string& placement) {
    std::lock_guard guard(lock_);
    const Key key{kind, adUnitId};
    Unit& unit = units_[key];
    // Counts requests, including those refused below.
    ++unit.showCount;
    FullscreenAdEvents* events = &EventsOf(kind);
    const std::string id = adUnitId;
    // Queues the failure instead of raising it inside Show. The outer lambda may capture by
    // reference since it runs only within this call; the queued ones hold copies because they run
    // later.
    auto failNow = [&](MediationErrorCode code, std::string message, MediationAdInfo info) {
        MediationErrorInfo error{code, std::move(message)};
        ScheduleLocked(0, [events, id, error, info]() -> std::function<void()> {
            return [events, id, error, info] { events->OnAdDisplayFailed.Invoke(id, error, info); };
        });
    };
    // Covers every unit and both kinds. The refused unit keeps its state, so an ad it has loaded
    // can still be shown later.
    if (anyShowing_) {
        failNow(MediationErrorCode::FullscreenAdAlreadyShowing, "Another ad is showing", {});
        return;
    }
    if (unit.state != UnitState::Loaded) {
        failNow(MediationErrorCode::FullscreenAdNotReady, "Ad not ready", {});
        return;
    }
    ShowOutcome outcome = defaultShow_;
    if (!unit.shows.empty()) {
        outcome = std::move(unit.shows.front());
        unit.shows.pop_front();
    }
    MediationAdInfo info = unit.loaded;
    // Set on the copy, leaving the stored ad info without a placement.
    info.placement = placement;
    if (outcome.kind == ShowOutcome::Kind::DisplayFailed) {
        // The ad is spent either way.
        unit.state = UnitState::NotLoaded;
        failNow(outcome.error.code, outcome.error.message, info);
        return;
    }
    // Both change now, before OnAdDisplayed is delivered, so a second Show made before the clock
    // moves is already refused.
    unit.state = UnitState::Showing;
    anyShowing_ = true;
    const bool clicked = outcome.clicked;
    ScheduleLocked(0, [events, id, info, clicked]() -> std::function<void()> {
        return [events, id, info, clicked] {
            events->OnAdDisplayed.Invoke(id, info);
            events->OnAdRevenuePaid.Invoke(id, info);
            if (clicked) events->OnAdClicked.Invoke(id, info);
        };
    });
    // Changes no state, so the apply step only hands back the event call.
    auto reward = [this, id, info]() -> std::function<void()> {
        return [this, id, info] { Rewarded.OnAdReceivedReward.Invoke(id, {"coins", 1}, info); };
    };
    auto hidden = [this, key, events, id, info]() -> std::function<void()> {
        Unit& u = units_[key];
        if (u.state == UnitState::Showing) u.state = UnitState::NotLoaded;
        // Cleared before OnAdHidden is delivered, so its handler can load this unit again or show
        // another loaded ad.
        anyShowing_ = false;
        return [events, id, info] { events->OnAdHidden.Invoke(id, info); };
    };
    const bool rewards = kind == AdKind::Rewarded && outcome.kind == ShowOutcome::Kind::Watched;
    // Reward and hiding share one due time, so the order of these calls decides the order of the
    // events. A rewarded ad of duration 1 shown at 5 is displayed at 5, then at 6 gives the reward
    // and is hidden; with rewardAfterHidden the last two swap. Interstitials get no reward even
    // when watched in full.
    if (rewards && !outcome.rewardAfterHidden) ScheduleLocked(outcome.duration, reward);
    ScheduleLocked(outcome.duration, hidden);
    if (rewards && outcome.rewardAfterHidden) ScheduleLocked(outcome.duration, reward);
}

void FakeMediationSdk::RefuseShow(AdKind kind, const std::string& adUnitId, MediationErrorCode code,
                                  std::string message) {
    std::lock_guard guard(lock_);
    // Only the count changes: the unit's state and its queued outcomes stay as they were. The
    // failure goes out with the next Advance.
    ++units_[{kind, adUnitId}].showCount;
    FullscreenAdEvents* events = &EventsOf(kind);
    MediationErrorInfo error{code, std::move(message)};
    ScheduleLocked(0, [events, id = adUnitId, error]() -> std::function<void()> {
        return [events, id, error] { events->OnAdDisplayFailed.Invoke(id, error, {}); };
    });
}

bool FakeMediationSdk::AnyShowing() const {
    std::lock_guard guard(lock_);
    return anyShowing_;
}

void FakeMediationSdk::LoadRewardedAd(const std::string& adUnitId) {
    Load(AdKind::Rewarded, adUnitId);
}

bool FakeMediationSdk::IsRewardedAdReady(const std::string& adUnitId) {
    return Ready(AdKind::Rewarded, adUnitId);
}

void FakeMediationSdk::ShowRewardedAd(const std::string& adUnitId, const std::string& placement,
                                      const std::string& /*customData*/) {
    Show(AdKind::Rewarded, adUnitId, placement);
}

void FakeMediationSdk::LoadInterstitial(const std::string& adUnitId) {
    Load(AdKind::Interstitial, adUnitId);
}

bool FakeMediationSdk::IsInterstitialReady(const std::string& adUnitId) {
    return Ready(AdKind::Interstitial, adUnitId);
}

void FakeMediationSdk::ShowInterstitial(const std::string& adUnitId, const std::string& placement,
                                        const std::string& /*customData*/) {
    Show(AdKind::Interstitial, adUnitId, placement);
}

// ---- the current SDK ----

namespace {

struct CurrentSdk {
    std::mutex lock;
    std::shared_ptr<MediationSdk> sdk;
};

CurrentSdk& Slot() {
    // Built on first use, so code that runs during static initialisation can already call it, and
    // the language makes that first construction thread-safe.
    static CurrentSdk slot;
    return slot;
}

}  // namespace

std::shared_ptr<MediationSdk> MediationSdk::Current() {
    CurrentSdk& slot = Slot();
    std::lock_guard guard(slot.lock);
    // Created under the lock, so threads that race here share one SDK. Being owned by a shared_ptr
    // is also what lets EnsurePump attach a pump to it.
    if (!slot.sdk) slot.sdk = std::make_shared<FakeMediationSdk>();
    return slot.sdk;
}

void MediationSdk::SetCurrent(std::shared_ptr<MediationSdk> sdk) {
    CurrentSdk& slot = Slot();
    std::lock_guard guard(slot.lock);
    // After a null pointer is set, the next Current makes a fresh simulated SDK. Holders of the
    // old pointer keep the old SDK.
    slot.sdk = std::move(sdk);
}

}  // namespace vendor
