// The mediation adapter's placements: one ad unit each, rewarded or interstitial. A placement
// keeps itself loaded, filters the SDK's multicast reports by its unit id, and turns them into
// the event centre's ad events and the request's callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdBase.h"
#include "ads/AdInfo.h"
#include "ads/IAdInterface.h"
#include "platform/vendor/mediation_sdk.h"

class MaxSdkAdapter;

// The load in flight of one placement, timed on a monotonic clock, and the failures in a row
// that stretch the wait before the next try.
struct MaxSdkLoadState {
    static constexpr double kStallSeconds = 20;
    static constexpr float kFirstRetrySeconds = 5;
    static constexpr float kMaxRetrySeconds = 60;

    bool pending = false;
    double startedAt = 0;
    int failures = 0;

    void Started(double now);
    // A load that has not answered for more than 20 s.
    bool Stalled(double now) const;
    void Loaded();
    // 5 s after the first failure, doubling up to 60 s.
    float Failed();
};

class MaxSdkPlacement : public std::enable_shared_from_this<MaxSdkPlacement> {
  public:
    virtual ~MaxSdkPlacement();
    MaxSdkPlacement(const MaxSdkPlacement&) = delete;
    MaxSdkPlacement& operator=(const MaxSdkPlacement&) = delete;

    std::string adUnitId;
    std::map<std::string, vendor::MediationAdInfo> adInfoDic;
    std::string loadErrorMessage;
    double m_ecpm = 0;
    AdInfoAction receivedReward;
    AdInfoAction startShow;
    AdInfoAction closeAd;

    // Empty id: logged, and the placement never loads. Otherwise subscribes and loads.
    void Init(const std::string& id);
    virtual void Load() = 0;
    // The SDK's answer, after the stall rule: a load unanswered for 20 s is asked again.
    bool IsReady();
    const MaxSdkLoadState& loadState() const { return load_; }

    // revenue x 1000, never below 0.
    static double Ecpm(double revenue);
    // The record of an impression of this unit, from the kept ad information when there is some.
    Korvane::Core::AdInfo MakeAdInfo(const std::string& adType) const;

  protected:
    MaxSdkPlacement(MaxSdkAdapter& owner, std::shared_ptr<vendor::MediationSdk> sdk);
    virtual void Subscribe() = 0;
    virtual bool SdkReady() = 0;
    virtual const char* EmptyIdLine() const = 0;

    // Wraps a report handler: it runs only for this unit, on the main thread, while the
    // placement lives.
    template <class P, class... A>
    std::function<void(const std::string&, const A&...)> On(void (P::*fn)(const A&...));
    // Subscribes the handler to the report and keeps the way to leave it again.
    template <class E, class H>
    void Listen(E& event, H handler) {
        const int id = event.Subscribe(std::move(handler));
        unsubscribe_.push_back([&event, id] { event.Unsubscribe(id); });
    }

    void StartLoad();
    void LoadedAnswer(const vendor::MediationAdInfo& info);
    void FailedAnswer(const vendor::MediationErrorInfo& error);
    void ReloadAfter(float seconds);
    // After a failed display: loads again unless the SDK still holds this unit's ad.
    void ReloadUnlessHeld();
    void Displayed();

    MaxSdkAdapter& owner_;
    std::shared_ptr<vendor::MediationSdk> sdk_;
    MaxSdkLoadState load_;
    AdShowKind showKind_ = AdShowKind::Reward;
    std::thread::id mainThread_;

  private:
    std::vector<std::function<void()>> unsubscribe_;
};

class MaxSdkReward : public MaxSdkPlacement {
  public:
    static std::shared_ptr<MaxSdkReward> Make(MaxSdkAdapter& owner,
                                              std::shared_ptr<vendor::MediationSdk> sdk);

    bool isLoadCall = false;
    std::int64_t loadTime = 0;  // server time of the last load request

    void Load() override { LoadReward(); }
    void LoadReward();
    double CurEcpm();
    void ShowAd(AdInfoAction receivedRewardAction, AdInfoAction startShowAction,
                AdInfoAction closeAdAction);

    void OnLoaded(const vendor::MediationAdInfo& info);
    void OnLoadFailed(const vendor::MediationErrorInfo& error);
    void OnDisplayFailed(const vendor::MediationErrorInfo& error,
                         const vendor::MediationAdInfo& info);
    void OnDisplayed(const vendor::MediationAdInfo& info);
    void OnClicked(const vendor::MediationAdInfo& info);
    void OnHidden(const vendor::MediationAdInfo& info);
    void OnReward(const vendor::MediationReward& reward, const vendor::MediationAdInfo& info);
    void OnRevenuePaid(const vendor::MediationAdInfo& info);

  protected:
    using MaxSdkPlacement::MaxSdkPlacement;
    void Subscribe() override;
    bool SdkReady() override;
    const char* EmptyIdLine() const override { return "AppLovin 激励广告ID为空跳过加载"; }
};

class MaxSdkInterstital : public MaxSdkPlacement {
  public:
    static std::shared_ptr<MaxSdkInterstital> Make(MaxSdkAdapter& owner,
                                                   std::shared_ptr<vendor::MediationSdk> sdk);

    // The show under way stands in for a rewarded video.
    bool isReceivedReward = false;

    void Load() override { LoadInterstitial(); }
    void LoadInterstitial();
    double CurEcpm();
    // kind: how the plug-in asked for it (plain interstitial, full-screen video, rewarded).
    void ShowAd(AdInfoAction receivedRewardAction, AdInfoAction startShowAction,
                AdInfoAction closeAdAction, bool isReceivedRewardShow,
                AdShowKind kind = AdShowKind::Interstitial);

    void OnLoaded(const vendor::MediationAdInfo& info);
    void OnLoadFailed(const vendor::MediationErrorInfo& error);
    void OnDisplayFailed(const vendor::MediationErrorInfo& error,
                         const vendor::MediationAdInfo& info);
    void OnDisplayed(const vendor::MediationAdInfo& info);
    void OnHidden(const vendor::MediationAdInfo& info);
    void OnRevenuePaid(const vendor::MediationAdInfo& info);

  protected:
    using MaxSdkPlacement::MaxSdkPlacement;
    void Subscribe() override;
    bool SdkReady() override;
    const char* EmptyIdLine() const override { return "Max 插页广告ID为空跳过加载"; }
};
