// The ad facade the game and the service facade call: banner, centre square, the paced
// interstitial, rewarded video with a completion callback, and the exit hand-over. Until an
// ad plug-in is registered nothing is ready: readiness answers false, shows do nothing and
// no callback follows; the exit hand-over quits the app.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/engine/registry.h"

namespace K_SDK {

// The ad networks; A_Auto lets the registry choose.
enum class ADTYPE : int { A_Auto = 0 };

// What the facade forwards to once an ad plug-in is there. Tests register one to script
// readiness and results.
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

class AdManager : public Korvane::Core::MonoSingleton<AdManager> {
    ENGINE_TYPE(AdManager, engine::Component)
  public:
    static constexpr Korvane::Core::MonoSingletonAttribute kMonoSingleton{"K_SDK/AdManager"};

    // Gets the instance (making it) and runs Init.
    static void Create();
    void Init();
    void Update() override;

    // The plug-in the requests go to; none: nothing is ready.
    static void SetPlugin(std::shared_ptr<IAdPlugin> plugin);
    static IAdPlugin* Plugin();

    bool IsBannerReady();
    void ShowBannerAd();
    void HideBannerAd();
    bool IsCubeReady();
    void ShowClueAd();
    void HideClueAd();
    bool IsInterAdOk(ADTYPE adtype);
    // The pacing gate: open 180 s of game time after start and 5 s after each gated show.
    bool IsInterAd_WaitTimeOk();
    void ShowInterstitialAd_WaitTime(std::function<void()> closeCallBack);
    void ShowInterstitialAd(std::function<void()> closeCallBack, ADTYPE adtype);
    bool IsRewardAdOk(ADTYPE adtype);
    void ShowRewardAd(std::function<void(bool)> action, ADTYPE adtype);
    bool CanShowPause() const { return true; }
    void ExitGame();

    // Results of a shown ad, reported by the plug-in; delivered in the next per-frame step.
    void OnRewardComplete();
    void OnAdRewardClose();
    void RewardFail();
    void OnInterstitialClose();

    bool isBannerShow = false;
    bool isInterstitialWaitTimeOK = false;
    std::function<void(bool)> OnAdRewarded;
    std::function<void()> OnAdInterstitialClose;
    bool IsInit = false;
    float waitTime = 5;
    float interstitialAdWaitTime = 180;

  private:
    void Queue(std::function<void()> action);

    // Plug-ins may report from other threads; the per-frame step drains it.
    std::mutex m_QueueLock;
    std::vector<std::function<void()>> callbackQueue;
};

}  // namespace K_SDK
