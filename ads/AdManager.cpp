/*
 * Receives the game's ad requests, passes them to the AdCtr registry and matches the results that
 * come back to the request they answer. Results arrive as EventCenter events or native messages
 * and are put in a locked queue, which Update drains, so the game's callbacks run there. One
 * reward request and one interstitial request can wait at a time, each with its own state and
 * callback. Update also counts down the pacing gate used by the wait-time interstitials. Init must
 * run first: it makes the registry and subscribes to the result events.
 */
#include "ads/AdManager.h"

#include <exception>
#include <sstream>

#include "core/EventCenter.h"
#include "core/RunLocal.h"
#include "core/log.h"
#include "facade/KSDK.h"
#include "net/UserData.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

using K_SDK::ADTYPE;
using K_SDK::Log;
using Korvane::Core::EventCenter;
using Korvane::Core::EventCenterName;

namespace {

// Stream formatting drops trailing zeros, so 2.5 gives "2.5" where std::to_string would give
// "2.500000".
std::string Seconds(float t) {
    std::ostringstream out;
    out << t;
    return out.str();
}

// Each type F has one slot of its own, so two values of the same type would share it.
template <class F>
F& PerRun() {
    static Korvane::Core::RunLocal<F> perRun;
    return perRun.get();
}

// Forwards to a scripted plug-in.
class ScriptedBridge : public IAdInterface {
  public:
    explicit ScriptedBridge(std::shared_ptr<K_SDK::IAdPlugin> plugin) : p_(std::move(plugin)) {}
    void Init() override {}
    void RetryInitSdk() override {}
    bool IsBannerReady(ADTYPE t) override { return p_->IsBannerReady(t); }
    void ShowBannerAd(ADTYPE t) override { p_->ShowBannerAd(t); }
    void HideBannerAd() override { p_->HideBannerAd(); }
    bool IsCubeReady(ADTYPE t) override { return p_->IsCubeReady(t); }
    void ShowClueAd(ADTYPE t) override { p_->ShowClueAd(t); }
    void HideClueAd() override { p_->HideClueAd(); }
    bool IsInterAdReady(ADTYPE t) override { return p_->IsInterAdReady(t); }
    bool IsInterAd_WaitTimeReady(ADTYPE) override { return false; }
    void ShowInterstitialAd_WaitTime(ADTYPE) override {}
    void ShowInterstitialAd(ADTYPE t) override { p_->ShowInterstitialAd(t); }
    bool IsRewardAdReady(ADTYPE t) override { return p_->IsRewardAdReady(t); }
    void ShowRewardAd(ADTYPE t) override { p_->ShowRewardAd(t); }
    void ShowRewardAdConfig() override { p_->ShowRewardAd(ADTYPE::A_Auto); }
    void ShowRewardAd2() override { p_->ShowRewardAd(ADTYPE::A_Auto); }
    bool IsFullScreenVideoAdReady() override { return false; }
    void ShowFullScreenVideoAd() override {}
    void ShowExpressFeedAd(ADTYPE) override {}
    void HideExpressFeedAd() override {}
    bool IsExpressFeedReady(ADTYPE) override { return false; }
    void OnExitGame() override {
        // A plug-in that answers false leaves the exit to the engine.
        if (!p_->OnExitGame()) engine::Application::Quit();
    }

  private:
    std::shared_ptr<K_SDK::IAdPlugin> p_;
};

// A scripted network has nothing between the request and the screen.
class ScriptedAd : public AdBase {
  public:
    void ShowInterstitialAd(ADTYPE t) override {
        AdBase::ShowInterstitialAd(t);
        OnAdDisplayed(AdShowKind::Interstitial);
    }
    void ShowRewardAd(ADTYPE t) override {
        AdBase::ShowRewardAd(t);
        OnAdDisplayed(AdShowKind::Reward);
    }
};

// The registry owns the registered ad; the pointer here serves to recognise it later.
struct Scripted {
    std::shared_ptr<K_SDK::IAdPlugin> plugin;
    AdBase* registered = nullptr;
};

// Both tags wrap the same function type; as separate types they get separate PerRun slots, so the
// reward-close and ad-close callbacks do not overwrite each other.
struct RewardCloseTag {
    std::function<void()> fn;
};
struct AdCloseTag {
    std::function<void()> fn;
};

}  // namespace

// Binds message names to handlers. Senders use the strings, so renaming a method must leave its
// string unchanged.
void AdManager::Describe(engine::ClassBuilder<AdManager>& c) {
    c.handler("NativeRewardComplete", &AdManager::NativeRewardComplete)
        .handler("NativeRewardClose", &AdManager::NativeRewardClose)
        .handler("NativeInterstitialClose", &AdManager::NativeInterstitialClose)
        .handler("AdLog", &AdManager::AdLog);
}

// Registers the component type and gives the KSDK facade its create and exit functions; both do
// nothing when there is no manager instance.
void AdManager::InstallServices() {
    engine::TypeRegistry::Get().Register<AdManager>();
    auto& services = K_SDK::KSDK::Services::Get();
    services.adManagerCreate = [] { AdManager::Create(); };
    services.adManagerExitGame = [] {
        if (AdManager* manager = AdManager::Instance()) manager->ExitGame();
    };
}

AdManager::AdManager() = default;
AdManager::~AdManager() = default;

std::function<void()>& AdManager::OnRewardClose() {
    return PerRun<RewardCloseTag>().fn;
}
std::function<void()>& AdManager::OnAdClose() {
    return PerRun<AdCloseTag>().fn;
}

// Replaces the scripted plug-in, or removes it when given null. With no manager nothing changes,
// and the previous plug-in stays recorded.
void AdManager::SetPlugin(std::shared_ptr<K_SDK::IAdPlugin> plugin) {
    Scripted& scripted = PerRun<Scripted>();
    AdManager* manager = Instance();
    if (!manager) return;
    K_SDK::AdMap& map = manager->AdCtr().m_AdDic;
    // Removes the A_Auto entry just when it is the one registered here; an entry put there by
    // other code stays and makes the new plug-in be refused below.
    if (scripted.registered && map.Find(ADTYPE::A_Auto) == scripted.registered)
        map.Remove(ADTYPE::A_Auto);
    scripted = {};
    if (!plugin) return;
    if (map.ContainsKey(ADTYPE::A_Auto)) {
        engine::LogWarning("===已经创建过了:A_Auto");
        return;
    }
    auto ad = AdBase::CreateObj<ScriptedAd>(ADTYPE::A_Auto);
    ad->m_IAd = std::make_shared<ScriptedBridge>(plugin);
    // The raw pointer must be taken before the ad is moved into the registry, and the plug-in may
    // be moved because the bridge already holds its own share.
    scripted = {std::move(plugin), ad.get()};
    manager->AdCtr().RegisterAd(std::move(ad));
}

// Null while no scripted plug-in is accepted. The caller does not own the result, and SetPlugin
// may end its life.
K_SDK::IAdPlugin* AdManager::Plugin() {
    return PerRun<Scripted>().plugin.get();
}

void AdManager::Create() {
    if (AdManager* manager = Instance()) manager->Init();
}

void AdManager::Init() {
    Log::i("===AdManager init");
    // Shuts the gate but leaves the time left as it is, so a wait already under way goes on from
    // there.
    isInterstitialWaitTimeOK = false;
    AdCtr().Init();
    // A second Init must not leave every result delivered twice.
    EventCenter::RemoveEvent(this);
    EventCenter::AddEvent(this, EventCenterName::RewardComplete,
                          [this](const std::any& obj) { OnRewardComplete(obj); });
    EventCenter::AddEvent(this, EventCenterName::RewardClose,
                          [this](const std::any& obj) { OnAdRewardClose(obj); });
    EventCenter::AddEvent(this, EventCenterName::InterstitialClose,
                          [this](const std::any& obj) { OnInterstitialClose(obj); });
    EventCenter::AddEvent(this, EventCenterName::RewardFail,
                          [this](const std::any& obj) { RewardFail(obj); });
    IsInit = true;
}

// Makes the registry on first use, which here means Init or SetPlugin. The other methods test
// m_AdCtr directly, so a request made earlier does nothing and creates nothing.
K_SDK::AdCtr& AdManager::AdCtr() {
    if (!m_AdCtr) m_AdCtr = std::make_unique<K_SDK::AdCtr>();
    return *m_AdCtr;
}

void AdManager::Update() {
    PacingCountdown(engine::Time::deltaTime());
    // Results queued during the registry's update below wait for the next frame's drain.
    DrainQueue();
    if (m_AdCtr) m_AdCtr->Update();
}

void AdManager::OnDestroy() {
    // The subscribed lambdas hold this pointer, so they must go before the component does.
    EventCenter::RemoveEvent(this);
    MonoSingleton<AdManager>::OnDestroy();
}

// Counts while the gate is shut. On opening, the time left is refilled at once, so the next
// shutting starts a full wait: with waitTime 30 and steps of 0.5, the 60th step opens the gate and
// leaves 30 for the next round.
void AdManager::PacingCountdown(float dt) {
    if (isInterstitialWaitTimeOK) return;
    // The gate opens once the time left reaches zero: frame steps that divide the wait
    // exactly land on 0, and a wait set to zero or below opens it at once.
    if (interstitialAdWaitTime > 0) interstitialAdWaitTime -= dt;
    if (interstitialAdWaitTime <= 0) {
        isInterstitialWaitTimeOK = true;
        interstitialAdWaitTime = waitTime;
    }
}

// Restarts the countdown with the new length. A gate that is already open stays open, and the new
// wait applies after the next show shuts it.
void AdManager::SetInterstitialAdWaitTime(float t) {
    waitTime = t;
    interstitialAdWaitTime = t;
    Log::i("===Set InterstitialAd WaitTime:" + Seconds(t));
}

// Gives a running wait its full length again; with the gate open the time left is already full, so
// nothing changes.
void AdManager::ResetInterstitialAdWaitTime() {
    interstitialAdWaitTime = waitTime;
}

void AdManager::RetryInitSdk() {
    if (m_AdCtr) m_AdCtr->RetryInitSdk();
}

// ---- banner and centre square ----

bool AdManager::IsBannerReady() {
    return m_AdCtr && m_AdCtr->IsBannerReady(ADTYPE::A_Auto);
}
void AdManager::ShowBannerAd() {
    if (!m_AdCtr) return;
    engine::LogInfo("====显示 底部横条广告====");
    m_AdCtr->ShowBannerAd(ADTYPE::A_Auto);
    isBannerShow = true;
}
void AdManager::HideBannerAd() {
    if (!m_AdCtr) return;
    engine::LogInfo("====隐藏 底部横条广告====");
    isBannerShow = false;
    m_AdCtr->HideBannerAd();
}
bool AdManager::IsCubeReady() {
    return m_AdCtr && m_AdCtr->IsCubeReady(ADTYPE::A_Auto);
}
void AdManager::ShowClueAd() {
    if (!m_AdCtr) return;
    engine::LogInfo("====显示 中间方形广告====");
    m_AdCtr->ShowClueAd(ADTYPE::A_Auto);
}
void AdManager::HideClueAd() {
    if (!m_AdCtr) return;
    engine::LogInfo("====隐藏 中间方形广告====");
    m_AdCtr->HideClueAd();
}

// ---- interstitials ----

bool AdManager::IsInterAdOk(ADTYPE adtype) {
    return m_AdCtr && m_AdCtr->IsInterAdReady(adtype);
}
bool AdManager::IsInterAdOk(std::string& errorMsg) {
    errorMsg.clear();
    return m_AdCtr && m_AdCtr->IsInterAdReady(errorMsg);
}

// Asks the registry just when the gate is open; until then the answer is false even if an ad is
// loaded.
bool AdManager::IsInterAd_WaitTimeOk() {
    if (!m_AdCtr) return false;
    if (isInterstitialWaitTimeOK) return m_AdCtr->IsInterAdReady(ADTYPE::A_Auto);
    engine::LogInfo("====插页剩余等待时间==== " + Seconds(interstitialAdWaitTime));
    return false;
}

void AdManager::ShowInterstitialAd_WaitTime(std::function<void()> closeCallBack) {
    if (!m_AdCtr) return;
    if (!isInterstitialWaitTimeOK) {
        engine::LogInfo("====插页剩余等待时间====" + Seconds(interstitialAdWaitTime));
        return;
    }
    // The gate shuts before the registry is asked, so the new wait begins even when no plug-in
    // takes the request.
    isInterstitialWaitTimeOK = false;
    ShowInterstitialAd(std::move(closeCallBack), ADTYPE::A_Auto);
}

void AdManager::ShowInterstitialAd(std::function<void()> closeCallBack, ADTYPE adtype) {
    if (!IsInit) engine::LogWarning("KSDK 还未初始化!");
    if (!m_AdCtr) return;
    // The request is recorded after the plug-in was asked. A close reported during that call is
    // still matched, because it sits in the queue until DrainQueue runs it.
    if (m_AdCtr->RequestInterstitialAd(adtype)) StartInterstitialRequest(std::move(closeCallBack));
}

void AdManager::ShowInterstitialAd(ADTYPE adtype) {
    ShowInterstitialAd(nullptr, adtype);
}

void AdManager::ShowInterstitialAd(AdInfoAction receivedReward, AdInfoAction startShow,
                                   AdInfoAction closeAd) {
    if (!IsInit) engine::LogWarning("AdManager 还未初始化!");
    if (!m_AdCtr) return;
    if (m_AdCtr->ShowInterstitialAd(std::move(receivedReward), std::move(startShow),
                                    std::move(closeAd)))
        StartInterstitialRequest(nullptr);
}

// ---- rewarded videos ----

bool AdManager::IsRewardAdOk(ADTYPE adtype) {
    return m_AdCtr && m_AdCtr->IsRewardAdReady(adtype);
}
bool AdManager::IsRewardAdOk(std::string& errorMsg) {
    errorMsg.clear();
    return m_AdCtr && m_AdCtr->IsRewardAdReady(errorMsg);
}

void AdManager::ShowRewardAd(std::function<void(bool)> action, ADTYPE adtype) {
    if (!IsInit) engine::LogWarning("KSDK 还未初始化!");
    if (!m_AdCtr) return;
    // When no plug-in takes the request, nothing is recorded and the action is not called, not
    // even with false.
    if (m_AdCtr->RequestRewardAd(adtype)) StartRewardRequest(std::move(action));
}

void AdManager::ShowRewardAd(AdInfoAction receivedReward, AdInfoAction startShow,
                             AdInfoAction closeAd) {
    if (!IsInit) engine::LogWarning("AdManager 还未初始化!");
    if (!m_AdCtr) return;
    if (m_AdCtr->ShowRewardAd(std::move(receivedReward), std::move(startShow), std::move(closeAd)))
        StartRewardRequest(nullptr);
}

void AdManager::ShowRewardAdConfig(std::function<void(bool)> action) {
    if (!m_AdCtr) return;
    if (m_AdCtr->RequestRewardAd(ADTYPE::A_Auto)) StartRewardRequest(std::move(action));
}

void AdManager::ShowRewardAd2() {
    if (!m_AdCtr) return;
    if (!m_AdCtr->RequestRewardAd(ADTYPE::A_Auto)) return;
    // While a request is waiting, its state starts afresh but OnAdRewarded is kept, so the new
    // video answers the earlier caller's callback.
    if (rewardRequest_.pending)
        rewardRequest_ = {true, false, false};
    else
        StartRewardRequest(nullptr);
}

// ---- the rest ----

bool AdManager::IsFullScreenVideoAdReady() {
    return m_AdCtr && m_AdCtr->IsFullScreenVideoAdReady();
}
void AdManager::ShowFullScreenVideoAd() {
    if (m_AdCtr) m_AdCtr->ShowFullScreenVideoAd();
}
bool AdManager::IsExpressFeedReady(ADTYPE adtype) {
    return m_AdCtr && m_AdCtr->IsExpressFeedReady(adtype);
}
void AdManager::ShowExpressFeedAd(ADTYPE adtype) {
    if (m_AdCtr) m_AdCtr->ShowExpressFeedAd(adtype);
}
void AdManager::HideExpressFeedAd() {
    if (m_AdCtr) m_AdCtr->HideExpressFeedAd();
}
void AdManager::ExitGame() {
    if (m_AdCtr) m_AdCtr->OnExitGame();
}
void AdManager::LoginAccount() {
    if (m_AdCtr) m_AdCtr->LoginAccount();
}

// ---- results ----

void AdManager::StartRewardRequest(std::function<void(bool)> action) {
    OnAdRewarded = std::move(action);
    rewardRequest_ = {true, false, false};
}

void AdManager::StartInterstitialRequest(std::function<void()> closeCallBack) {
    OnAdInterstitialClose = std::move(closeCallBack);
    interstitialRequest_.pending = true;
}

// The event handlers just queue the matching action, so the request state is changed in the drain
// and not on the thread that reported the result.
void AdManager::OnRewardComplete(const std::any&) {
    engine::LogInfo("====:激励发放奖励回调!");
    Enqueue([this] { RewardAction(); });
}
void AdManager::OnAdRewardClose(const std::any&) {
    engine::LogInfo("====:激励广告关闭回调!");
    Enqueue([this] { RewardCloseAction(); });
}
void AdManager::RewardFail(const std::any&) {
    engine::LogInfo("====:激励广告错误!");
    Enqueue([this] { RewardFailAction(); });
}
void AdManager::OnInterstitialClose(const std::any&) {
    Log::i("====:插页广告关闭回调!");
    Enqueue([this] { InterstitialCloseAction(); });
}

void AdManager::AdClose() {
    if (const auto& onAdClose = OnAdClose()) onAdClose();
}

// This one message stands for both reward and close. The reward is queued first, so the close
// finds it paid and ends the request.
void AdManager::NativeRewardComplete(const std::string&) {
    OnRewardComplete();
    OnAdRewardClose();
}
void AdManager::NativeRewardClose(const std::string&) {
    OnAdRewardClose();
}
void AdManager::NativeInterstitialClose(const std::string&) {
    OnInterstitialClose();
}
void AdManager::AdLog(const std::string& str) {
    engine::LogInfo(str);
}

void AdManager::Enqueue(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callbackQueue.push_back(std::move(action));
}

void AdManager::DrainQueue() {
    for (;;) {
        std::function<void()> action;
        {
            // Taken per entry, so an entry may queue more (they run in this drain) and other
            // threads may add while one runs.
            std::lock_guard<std::mutex> lock(callbackMutex_);
            if (callbackQueue.empty()) break;
            action = std::move(callbackQueue.front());
            callbackQueue.pop_front();
        }
        // A callback that throws a standard exception is logged, and the remaining results still
        // run.
        try {
            action();
        } catch (const std::exception& e) {
            engine::LogException(e.what(), "AdManager result callback");
        }
    }
    // Must come after the queue is empty. With close and reward in one drain, the close leaves the
    // request pending and the reward pays; if the reward comes a frame later, the request has
    // ended here and it is dropped.
    EndClosedRewardRequest();
}

// A video closed without its reward is over once the results handed over with the close have
// run: a reward reported later belongs to no request and pays nothing.
void AdManager::EndClosedRewardRequest() {
    if (!rewardRequest_.pending || !rewardRequest_.closed || rewardRequest_.rewarded) return;
    rewardRequest_ = {};
    OnAdRewarded = nullptr;
}

// Each result answers the request it belongs to once; one that finds no request waiting (a
// repeated or stray report) is dropped.
void AdManager::RewardAction() {
    if (!rewardRequest_.pending || rewardRequest_.rewarded) {
        Log::i("====:激励奖励回调无等待的请求, 忽略");
        return;
    }
    rewardRequest_.rewarded = true;
    // With the close already in, both results have arrived and the request ends; otherwise it
    // stays pending for its close.
    if (rewardRequest_.closed) rewardRequest_.pending = false;
    // The action is taken out and the state settled before the call, since the action may start
    // another request, which fills these same members.
    std::function<void(bool)> action = std::move(OnAdRewarded);
    OnAdRewarded = nullptr;
    // Counted for each accepted reward, also when the caller gave no action.
    K_SDK::UserData::GetData().AddAdRewardCompleteCount();
    Log::i(std::string("====:激励发放奖励回调! ") + (action ? "True" : "False"));
    if (action) action(true);
}

void AdManager::RewardCloseAction() {
    if (!rewardRequest_.pending || rewardRequest_.closed) return;
    rewardRequest_.closed = true;
    // A reward the network reports just after the close (in the same hand-over) still counts
    // for this request; the end of the drain closes it otherwise.
    if (rewardRequest_.rewarded) rewardRequest_.pending = false;
    // This callback is not cleared after use, unlike the per-request ones, so it serves later
    // videos too.
    if (const auto& onRewardClose = OnRewardClose()) onRewardClose();
    AdClose();
}

// A failure after the reward is ignored, so a paid request is not also answered with false. A
// failure without a close calls the action with false and then runs the close callbacks; a close
// reported afterwards finds nothing pending.
void AdManager::RewardFailAction() {
    if (!rewardRequest_.pending || rewardRequest_.rewarded) return;
    // Saved before the reset below wipes it, and kept local because the action may start a new
    // request. If the close came first, its callbacks have already run and must not run twice.
    const bool closed = rewardRequest_.closed;
    rewardRequest_ = {};
    std::function<void(bool)> action = std::move(OnAdRewarded);
    OnAdRewarded = nullptr;
    if (action) action(false);
    if (closed) return;
    if (const auto& onRewardClose = OnRewardClose()) onRewardClose();
    AdClose();
}

void AdManager::InterstitialCloseAction() {
    if (!interstitialRequest_.pending) return;
    interstitialRequest_.pending = false;
    // Pending is cleared and the callback taken out before the call, so the callback can request
    // another interstitial without losing the new one.
    std::function<void()> closeCallBack = std::move(OnAdInterstitialClose);
    OnAdInterstitialClose = nullptr;
    if (closeCallBack) closeCallBack();
    AdClose();
}
