// The static analytics event facade that the game and the services send through, the flags of
// the reporters that have started, and the interfaces other reporters would implement.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analytics/AnalyticsValue.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene_object.h"

namespace K_SDK {

class IAnalytics {
  public:
    virtual ~IAnalytics() = default;
    virtual void Init() = 0;
    virtual void OnEvent(const std::string& actionId) = 0;
    virtual void OnEvent(const std::string& actionId, const std::string& value) = 0;
    virtual void OnEvent(const std::string& actionId, const AnalyticsParameters& parameters) = 0;
};

// A reporter of the newer kind; nothing in this game implements one.
class INewAnalytics {
  public:
    virtual ~INewAnalytics() = default;
    virtual void Init() = 0;
    virtual void Clear() = 0;
    virtual void SetUserID(const std::string& id) = 0;
    virtual void Register(const std::string& id) = 0;
    virtual void Login(const std::string& id) = 0;
    virtual void SetUserProperty(const AnalyticsParameters& parameters) = 0;
    virtual void SetUserSetOnce(const AnalyticsParameters& parameters) = 0;
    virtual void OnEvent(const std::string& actionId, const AnalyticsParameters& parameters) = 0;
    virtual void OnLogPurchase(const std::string& obj) = 0;
    virtual void OnInstallReferrer(const std::string& obj) = 0;
    virtual void OnAdImpression(const std::string& obj) = 0;

    std::function<AnalyticsParameters()> m_GetDynamicProperty;
    // Called when the analytics SDK reports ready.
    static std::function<void()>& OnInitComplete();
};

// Which reporters have started; only the analytics SDK's flag is ever set here.
struct AnalyticsState {
    bool IsFirebaseAnalyticsInit = false;
    bool IsAdjustAnalyticsInit = false;
    bool IsAppsFlyerAnalyticsInit = false;
    bool IsFacebookAnalyticsInit = false;
    bool IsGameAnalyticsInit = false;
    bool IsTalkingDataAnalyticsInit = false;
    bool IsThinkingAnalyticsInit = false;
    // The flags of this run.
    static AnalyticsState& Get();
};

class AnalyticsGA {
  public:
    static constexpr const char* kLevelKey = "talkingdatalevel";
    static constexpr const char* kTrigger = "触发条件";

    static void OnEvent(const std::string& actionId, const AnalyticsParameters& parameters);
    static void OnEvent(const std::string& eventId);
    static void OnEvent(const std::string& eventId, const std::string& value);
    static void Event(const std::string& eventId, const std::string& value);
    static void OnEvent(const std::string& eventId, const std::string& parameterKey,
                        const AnalyticsValue& parameterVal);
    static void RegisterAnalytics(std::shared_ptr<IAnalytics> analytics);
    static std::vector<std::shared_ptr<IAnalytics>>& regList();

    // Sends only a level above the stored one, and stores it.
    static void SetLevel(int level);
    static void SkipGame(const std::string& eventID);
    static void BuyTip(const std::string& eventID);
    static void OnEventReward(const std::string& parameter);
    static void ChapterCompleted(const std::string& chapterID);
    static void OnWatchIntAds();
    static void OnStartWatchRewardAds(const std::string& key, const std::string& val);
    static void OnWatchRewardAds(const std::string& key, const std::string& val);
};

// The cloud archive's failure reports.
class CosAnalytics {
  public:
    static void CosExc(const std::string& key, const std::string& value);
};

// Keeps its object active only on the listed channels whose switch is set.
class ChannelActive : public engine::Component {
    ENGINE_TYPE(ChannelActive, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<ChannelActive>& c);
    void Awake() override;

    bool Oppo = false, Vivo = false, HuaWei = false, Xiaomi = false, M4399 = false, TapTap = false,
         HYKB = false, IOS_EN = false, IOS_CN = false, GooglePlay = false, QMV = false, TX = false,
         UC = false, MZ = false, Samsung = false, Baidu = false, Nubia = false, Qihoo360 = false,
         YYH = false, YLH = false;
};

}  // namespace K_SDK
