// The ad-mediation SDK as the game sees it: start-up, sound, consent, the two debugger screens,
// and rewarded and interstitial ads by ad unit id, with multicast reports. The process has one
// current SDK; off a device it is the simulated one (fake_mediation_sdk.h).
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vendor {

// What the SDK knows about one loaded or shown ad.
struct MediationAdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;     // "REWARDED" or "INTER"
    std::string networkName;  // the network that serves it
    std::string placement;
    double revenue = 0;  // of this impression, in USD; negative when unknown
};

enum class MediationErrorCode {
    Unspecified = -1,
    NoFill = 204,
    NetworkError = -1000,
    NetworkTimeout = -1001,
    NoNetwork = -1009,
    FullscreenAdAlreadyShowing = -23,
    FullscreenAdNotReady = -24,
    AdDisplayFailed = -4205,
};

// The code's member name ("NoFill"); a value without one gives "Unspecified".
const char* MediationErrorCodeName(MediationErrorCode code);

struct MediationErrorInfo {
    MediationErrorCode code = MediationErrorCode::Unspecified;
    std::string message;
};

struct MediationReward {
    std::string label;
    int amount = 0;
};

// Whether the SDK's own consent dialog applies in the player's region.
enum class ConsentDialogState { Unknown = 0, Applies = 1, DoesNotApply = 2 };

struct MediationSdkConfiguration {
    ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
};

// A report every subscriber gets. Subscribing and unsubscribing are safe from any thread and
// from inside a report; a report goes to the subscribers present when it began.
template <class... A>
class Multicast {
  public:
    using Handler = std::function<void(A...)>;

    int Subscribe(Handler handler) {
        std::lock_guard guard(lock_);
        const int id = ++lastId_;
        handlers_.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }
    void Unsubscribe(int id) {
        std::lock_guard guard(lock_);
        std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() {
        std::lock_guard guard(lock_);
        handlers_.clear();
    }
    std::size_t size() const {
        std::lock_guard guard(lock_);
        return handlers_.size();
    }

    void Invoke(const A&... args) const {
        std::vector<Entry> copy;
        {
            std::lock_guard guard(lock_);
            copy = handlers_;
        }
        for (const Entry& e : copy)
            if (*e.handler) (*e.handler)(args...);
    }

  private:
    struct Entry {
        int id;
        std::shared_ptr<Handler> handler;
    };
    mutable std::mutex lock_;
    std::vector<Entry> handlers_;
    int lastId_ = 0;
};

// The reports of one full-screen kind; the ad unit id comes first in each.
struct FullscreenAdEvents {
    Multicast<std::string, MediationAdInfo> OnAdLoaded;
    Multicast<std::string, MediationErrorInfo> OnAdLoadFailed;
    Multicast<std::string, MediationAdInfo> OnAdDisplayed;
    Multicast<std::string, MediationErrorInfo, MediationAdInfo> OnAdDisplayFailed;
    Multicast<std::string, MediationAdInfo> OnAdClicked;
    Multicast<std::string, MediationAdInfo> OnAdHidden;
    Multicast<std::string, MediationAdInfo> OnAdRevenuePaid;
};

struct RewardedAdEvents : FullscreenAdEvents {
    Multicast<std::string, MediationReward, MediationAdInfo> OnAdReceivedReward;
};

class MediationSdk {
  public:
    virtual ~MediationSdk() = default;

    // The SDK that is current in this process: the one installed, else a simulated SDK made
    // on first use and driven by the engine's frames.
    static std::shared_ptr<MediationSdk> Current();
    static void SetCurrent(std::shared_ptr<MediationSdk> sdk);

    virtual void SetSdkKey(const std::string& sdkKey) = 0;
    // Reports OnSdkInitialized once the SDK has started.
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;
    virtual void SetMuted(bool muted) = 0;
    virtual std::string Version() const = 0;
    virtual void SetHasUserConsent(bool hasUserConsent) = 0;
    virtual void ShowMediationDebugger() = 0;
    virtual void ShowCreativeDebugger() = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = {},
                                const std::string& customData = {}) = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) = 0;
    virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement = {},
                                  const std::string& customData = {}) = 0;

    Multicast<MediationSdkConfiguration> OnSdkInitialized;
    RewardedAdEvents Rewarded;
    FullscreenAdEvents Interstitial;
};

}  // namespace vendor
