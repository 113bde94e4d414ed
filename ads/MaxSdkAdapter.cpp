/*
 * Connects the plug-in's ad requests to the mediation SDK. Create stores the adapter and runs
 * Init, which subscribes to the SDK's start report, sets the key and starts the SDK; the report
 * leads through OnInitCallBack to InitAd, where the placements are made. Until then the placement
 * pointers are null, so readiness queries answer false and show requests do nothing. Plain
 * interstitial requests go to the first interstitial placement and full-screen video to the
 * second, while a rewarded request may be served by the rewarded placement or by the second
 * interstitial.
 */
#include "ads/MaxSdkAdapter.h"

#include <random>
#include <set>
#include <thread>

#include "core/MainThreadDispatcher.h"
#include "core/RunLocal.h"
#include "core/hooks.h"
#include "platform/engine/log.h"

namespace {

struct AdapterOfRun {
    std::shared_ptr<MaxSdkAdapter> adapter;
};

AdapterOfRun& OfRun() {
    static Korvane::Core::RunLocal<AdapterOfRun> perRun;
    return perRun.get();
}

}  // namespace

std::shared_ptr<MaxSdkAdapter> MaxSdkAdapter::Create() {
    AdapterOfRun& run = OfRun();
    if (!run.adapter) {
        // Stored before Init runs, because the handler subscribed there finds the adapter through
        // Adapter(); a start report delivered during Init would otherwise find none.
        run.adapter = std::make_shared<MaxSdkAdapter>(vendor::MediationSdk::Current());
        run.adapter->Init();
    }
    return run.adapter;
}

std::shared_ptr<MaxSdkAdapter> MaxSdkAdapter::Adapter() {
    return OfRun().adapter;
}

MaxSdkAdapter::MaxSdkAdapter(std::shared_ptr<vendor::MediationSdk> sdk) : sdk_(std::move(sdk)) {
    // Its own generator, seeded once: the game's shared one is left alone.
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    // The engine sits behind a shared_ptr so that copies of this std::function advance one
    // sequence instead of each repeating it. Both bounds are included, so a test for below 50
    // passes for 50 of the 100 values.
    random0To99 = [engine] { return std::uniform_int_distribution<int>(0, 99)(*engine); };
}

MaxSdkAdapter::~MaxSdkAdapter() {
    // Init can return before subscribing, and then there is no subscription id to give back.
    if (initSubscribed_) sdk_->OnSdkInitialized.Unsubscribe(initSubscription_);
}

void MaxSdkAdapter::Init() {
    maxSdkAsset = MaxSdkAsset::Load();
    // Without the asset or the key the SDK is not started and no placement is made, so the adapter
    // stays usable but has no ad to offer.
    if (!maxSdkAsset) {
        engine::LogError("MaxSdkAsset is NULL  无法加载广告");
        return;
    }
    if (maxSdkAsset->sdkKey.empty()) {
        engine::LogWarning("==MaxSdkKey is NULL ");
        return;
    }
    const std::thread::id mainThread = std::this_thread::get_id();
    // Subscribed before InitializeSdk, so that a start report sent from within that call is heard.
    // The queued step holds the adapter weakly and does nothing once it is gone.
    initSubscription_ = sdk_->OnSdkInitialized.Subscribe(
        [mainThread](const vendor::MediationSdkConfiguration& configuration) {
            std::weak_ptr<MaxSdkAdapter> self = Adapter();
            auto run = [self, configuration] {
                if (auto adapter = self.lock()) adapter->OnInitCallBack(configuration);
            };
            // Each placement takes the thread it is constructed on as its main thread, so InitAd
            // has to run on the thread that called Init, not on whichever thread the SDK reports
            // from.
            if (std::this_thread::get_id() == mainThread)
                run();
            else
                Korvane::Core::MainThreadDispatcher::Enqueue(run);
        });
    initSubscribed_ = true;
    // The key itself stays out of every log.
    engine::LogInfo("MaxSdk: SDK key set from the configuration asset");
    sdk_->SetSdkKey(maxSdkAsset->sdkKey);
    sdk_->InitializeSdk();
    sdk_->SetMuted(false);
    engine::LogInfo("MaxSdk版本:" + sdk_->Version());
}

void MaxSdkAdapter::OnInitCallBack(const vendor::MediationSdkConfiguration& configuration) {
    // Every state ends in InitAd; the states differ in the log line, and only Applies hands the
    // stored consent answer to the SDK.
    switch (configuration.consentDialogState) {
        case vendor::ConsentDialogState::Applies:
            engine::LogInfo("AppLovin  OnInitCallBack Show user consent dialog");
            InitAd();
            // The player's own answer, stored when the privacy dialog was accepted; no answer
            // yet is no consent.
            sdk_->SetHasUserConsent(Korvane::Core::StoredInt("GamePrivacyOk", 0) == 1);
            break;
        case vendor::ConsentDialogState::DoesNotApply:
            engine::LogInfo(
                "AppLovin  OnInitCallBack No need to show consent dialog, proceed with "
                "initialization");
            InitAd();
            break;
        default:
            engine::LogInfo(
                "AppLovin  OnInitCallBack\n Consent dialog state is unknown. Proceed with "
                "initialization, but check if the consent\n dialog should be shown on the next "
                "application initialization");
            InitAd();
            break;
    }
}

void MaxSdkAdapter::InitAd() {
    // _reward doubles as the mark that the placements were made, so a repeated start report does
    // not build and subscribe them again.
    if (!maxSdkAsset || _reward) return;
    // One unit id serves one placement: a second would hear the first's reports as its own.
    std::set<std::string> taken;
    auto fresh = [&taken](const std::string& id, const char* which) {
        // An empty id passes and is not recorded, so several empty ids do not count as duplicates
        // of each other.
        if (id.empty() || taken.insert(id).second) return true;
        engine::LogWarning(std::string("MaxSdk: the ad unit id of the ") + which +
                           " is already used by another placement; placement left out");
        return false;
    };
    _reward = MaxSdkReward::Make(*this, sdk_);
    // The first id checked cannot collide, so the result is not needed; the call records the id
    // for the two checks below.
    fresh(maxSdkAsset->Rewarded_UnitID(), "rewarded video");
    _reward->Init(maxSdkAsset->Rewarded_UnitID());
    if (fresh(maxSdkAsset->Inter_UnitID(), "first interstitial")) {
        _interstital = MaxSdkInterstital::Make(*this, sdk_);
        _interstital->Init(maxSdkAsset->Inter_UnitID());
    }
    const std::string& second = maxSdkAsset->Inter2_UnitID();
    if (!second.empty() && fresh(second, "second interstitial")) {
        _interstital2 = MaxSdkInterstital::Make(*this, sdk_);
        _interstital2->Init(second);
    }
}

void MaxSdkAdapter::ShowMediationDebugger() {
    sdk_->ShowMediationDebugger();
}

void MaxSdkAdapter::ShowCreativeDebugger() {
    sdk_->ShowCreativeDebugger();
}

bool MaxSdkAdapter::IsInterAdReady(K_SDK::ADTYPE) {
    return _interstital && _interstital->IsReady();
}

void MaxSdkAdapter::ShowInterstitialAd_WaitTime(K_SDK::ADTYPE adtype) {
    ShowInterstitialAd(adtype);
}

void MaxSdkAdapter::ShowInterstitialAd(K_SDK::ADTYPE) {
    // With no callbacks given, the outcome of this show is heard only through the EventCenter
    // events and the plug-in's display notice.
    if (_interstital) _interstital->ShowAd({}, {}, {}, false, AdShowKind::Interstitial);
}

bool MaxSdkAdapter::IsRewardAdReady(K_SDK::ADTYPE) {
    return _reward && _reward->IsReady();
}

void MaxSdkAdapter::ShowRewardAd(K_SDK::ADTYPE) {
    ShowRewardAd(AdInfoAction{}, AdInfoAction{}, AdInfoAction{});
}

void MaxSdkAdapter::ShowRewardAdConfig() {
    ShowRewardAd(AdInfoAction{}, AdInfoAction{}, AdInfoAction{});
}

void MaxSdkAdapter::ShowRewardAd2() {
    ShowRewardAd(AdInfoAction{}, AdInfoAction{}, AdInfoAction{});
}

bool MaxSdkAdapter::IsFullScreenVideoAdReady() {
    return _interstital2 && _interstital2->IsReady();
}

void MaxSdkAdapter::ShowFullScreenVideoAd() {
    if (_interstital2) _interstital2->ShowAd({}, {}, {}, false, AdShowKind::FullScreenVideo);
}

bool MaxSdkAdapter::IsRewardAdReady(std::string& errorMsg) {
    // A false answer with an empty message means that the placement does not exist or that no load
    // failure is on record, for example while the first load is still running.
    errorMsg.clear();
    if (!_reward) return false;
    const bool ready = _reward->IsReady();
    if (!ready) errorMsg = _reward->loadErrorMessage;
    return ready;
}

void MaxSdkAdapter::ShowRewardAd(AdInfoAction receivedReward, AdInfoAction startShow,
                                 AdInfoAction closeAd) {
    // The rewarded ad must be ready even if the second interstitial ends up being shown; otherwise
    // the request ends here and no callback runs.
    if (!_reward || !_reward->IsReady()) return;
    if (_interstital2) {
        const double rewardEcpm = _reward->CurEcpm();
        const double secondEcpm = _interstital2->CurEcpm();
        // The draw comes last, so it is made only when it decides. With eCPMs of 5 for the
        // rewarded ad and 8 for the interstitial, a draw of 49 shows the interstitial and 50 the
        // rewarded ad; equal eCPMs keep the rewarded ad.
        if (rewardEcpm < secondEcpm && _interstital2->IsReady() && random0To99() < 50) {
            _interstital2->ShowAd(std::move(receivedReward), std::move(startShow),
                                  std::move(closeAd), true, AdShowKind::Reward);
            return;
        }
    }
    _reward->ShowAd(std::move(receivedReward), std::move(startShow), std::move(closeAd));
}

bool MaxSdkAdapter::IsInterstitialAdReady(std::string& errorMsg) {
    errorMsg.clear();
    if (!_interstital) return false;
    const bool ready = _interstital->IsReady();
    if (!ready) errorMsg = _interstital->loadErrorMessage;
    return ready;
}

void MaxSdkAdapter::ShowInterstitialAd(AdInfoAction receivedReward, AdInfoAction startShow,
                                       AdInfoAction closeAd) {
    if (_interstital)
        _interstital->ShowAd(std::move(receivedReward), std::move(startShow), std::move(closeAd),
                             false, AdShowKind::Interstitial);
}
