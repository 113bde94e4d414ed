// The ad facade: the one entry point through which the game and the service facade use ads
// (bottom banner, centre square, interstitials with the game's pacing gate, rewarded videos
// with a completion callback, full-screen and native feed ads, the exit hand-over). It owns
// the plug-in registry and turns the plug-ins' result events into the game's callbacks,
// on the main thread, in its next per-frame step.
#pragma once

#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ads/ADTYPE.h"
#include "ads/AdCtr.h"
#include "ads/AdInfo.h"
#include "core/MonoSingleton.h"
#include "platform/engine/registry.h"

namespace K_SDK {

// A whole ad network scripted by a caller without a real one (the game's own tests): set
// through AdManager::SetPlugin, it stands as the plug-in under A_Auto, and its shows count as
// displayed at once.
class IAdPlugin {
  public:
    virtual ~IAdPlugin() = default;
    virtual bool IsBannerReady(ADTYPE) { return false; }
    virtual void ShowBannerAd(ADTYPE) {}
    virtual void HideBannerAd() {}
    virtual bool IsCubeReady(ADTYPE) { return false; }
    virtual void ShowClueAd(ADTYPE) {}
    virtual void HideClueAd() {}
    virtual bool IsInterAdReady(ADTYPE) { return false; }
    virtual void ShowInterstitialAd(ADTYPE) {}
    virtual bool IsRewardAdReady(ADTYPE) { return false; }
    virtual void ShowRewardAd(ADTYPE) {}
    // True when the plug-in took over the exit; otherwise the app quits.
    virtual bool OnExitGame() { return false; }
};

}  // namespace K_SDK

class AdManager : public Korvane::Core::MonoSingleton<AdManager> {
    ENGINE_TYPE(AdManager, engine::Component)
  public:
    static constexpr Korvane::Core::MonoSingletonAttribute kMonoSingleton{"K_SDK/AdManager"};
    using ADTYPE = K_SDK::ADTYPE;

    static void Describe(engine::ClassBuilder<AdManager>& c);
    // Registers the type and fills the service facade's hooks (create, exit). Once per run
    // of the program, before the service facade starts.
    static void InstallServices();

    AdManager();
    ~AdManager() override;

    // Gets the instance (making it) and runs Init on it.
    static void Create();
    void Init();
    // The registry, made empty on first use.
    K_SDK::AdCtr& AdCtr();
    // Replaces the scripted plug-in (none: takes it away). A real plug-in already under
    // A_Auto keeps its place, with a warning.
    static void SetPlugin(std::shared_ptr<K_SDK::IAdPlugin> plugin);
    static K_SDK::IAdPlugin* Plugin();
    void Update() override;
    void OnDestroy() override;

    void SetInterstitialAdWaitTime(float t);
    void ResetInterstitialAdWaitTime();
    void RetryInitSdk();

    bool IsBannerReady();
    void ShowBannerAd();
    void HideBannerAd();
    bool IsCubeReady();
    void ShowClueAd();
    void HideClueAd();

    bool IsInterAdOk(ADTYPE adtype);
    bool IsInterAdOk(std::string& errorMsg);
    // The pacing gate: opens 180 s of game time after start and 5 s after each use.
    bool IsInterAd_WaitTimeOk();
    void ShowInterstitialAd_WaitTime(std::function<void()> closeCallBack);
    void ShowInterstitialAd(std::function<void()> closeCallBack, ADTYPE adtype);
    void ShowInterstitialAd(ADTYPE adtype);
    void ShowInterstitialAd(AdInfoAction receivedReward, AdInfoAction startShow,
                            AdInfoAction closeAd);

    bool IsRewardAdOk(ADTYPE adtype);
    bool IsRewardAdOk(std::string& errorMsg);
    // The action runs once: with true when the reward is earned, with false when the ad
    // could not be shown; a video closed without reward calls nothing.
    void ShowRewardAd(std::function<void(bool)> action, ADTYPE adtype);
    void ShowRewardAd(AdInfoAction receivedReward, AdInfoAction startShow, AdInfoAction closeAd);
    void ShowRewardAdConfig(std::function<void(bool)> action);
    // A rewarded video that keeps the callback of the request still waiting, if any.
    void ShowRewardAd2();

    bool IsFullScreenVideoAdReady();
    void ShowFullScreenVideoAd();
    bool IsExpressFeedReady(ADTYPE adtype);
    void ShowExpressFeedAd(ADTYPE adtype);
    void HideExpressFeedAd();
    bool CanShowPause() const { return true; }
    void ExitGame();
    void LoginAccount();

    // Whether a shown request waits for its result: Java's reward and close messages count
    // only then.
    bool IsRewardRequestPending() const { return rewardRequest_.pending; }
    bool IsInterstitialRequestPending() const { return interstitialRequest_.pending; }

    // Listeners of the result events. Safe from any thread: each only queues its action.
    void OnRewardComplete(const std::any& obj = {});
    void OnAdRewardClose(const std::any& obj = {});
    void RewardFail(const std::any& obj = {});
    void OnInterstitialClose(const std::any& obj = {});
    void AdClose();

    // Messages from Java, by method name.
    void NativeRewardComplete(const std::string& str);
    void NativeRewardClose(const std::string& str);
    void NativeInterstitialClose(const std::string& str);
    void AdLog(const std::string& str);

    bool m_IsRewardRing = false;
    bool m_IsInterstitial = false;
    bool isBannerShow = false;
    bool isInterstitialWaitTimeOK = false;
    // The callback of the rewarded request waiting for its result.
    std::function<void(bool)> OnAdRewarded;
    // The close callback of the interstitial request waiting for its close (may be empty).
    std::function<void()> OnAdInterstitialClose;
    // Called when any rewarded video closes or fails.
    static std::function<void()>& OnRewardClose();
    // Called after every rewarded-video close or failure and every interstitial close.
    static std::function<void()>& OnAdClose();
    bool IsInit = false;
    float waitTime = 5;
    float interstitialAdWaitTime = 180;

  private:
    // A rewarded request is answered once: its reward at most once, its close at most once,
    // and it is done when both came, when it failed, or when the drain that handled its close
    // found no reward with it.
    struct RewardRequest {
        bool pending = false;
        bool rewarded = false;
        bool closed = false;
    };
    struct InterstitialRequest {
        bool pending = false;
    };

    void StartRewardRequest(std::function<void(bool)> action);
    void StartInterstitialRequest(std::function<void()> closeCallBack);
    void Enqueue(std::function<void()> action);
    void DrainQueue();
    void EndClosedRewardRequest();
    void PacingCountdown(float dt);
    void RewardAction();
    void RewardCloseAction();
    void RewardFailAction();
    void InterstitialCloseAction();

    std::unique_ptr<K_SDK::AdCtr> m_AdCtr;
    // Filled by the listeners from any thread, drained on the main thread.
    std::mutex callbackMutex_;
    std::deque<std::function<void()>> callbackQueue;
    RewardRequest rewardRequest_;
    InterstitialRequest interstitialRequest_;
};

// The game shell reaches the facade under the service layer's namespace.
namespace K_SDK {
using ::AdManager;
}  // namespace K_SDK
