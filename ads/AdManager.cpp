#include "ads/AdManager.h"

#include <utility>

#include "core/RunLocal.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace K_SDK {

namespace {

std::shared_ptr<IAdPlugin>& PluginRef() {
    static Korvane::Core::RunLocal<std::shared_ptr<IAdPlugin>> perRun;
    return perRun.get();
}

}  // namespace

void AdManager::Create() {
    if (AdManager* ads = Instance()) ads->Init();
}

void AdManager::Init() {
    engine::LogInfo("===AdManager init");
    isInterstitialWaitTimeOK = false;
    IsInit = true;
}

void AdManager::SetPlugin(std::shared_ptr<IAdPlugin> plugin) {
    PluginRef() = std::move(plugin);
}

IAdPlugin* AdManager::Plugin() {
    return PluginRef().get();
}

void AdManager::Update() {
    if (interstitialAdWaitTime > 0 && !isInterstitialWaitTimeOK) {
        const float left = interstitialAdWaitTime - engine::Time::deltaTime();
        if (left < 0) {
            isInterstitialWaitTimeOK = true;
            interstitialAdWaitTime = waitTime;
        } else {
            interstitialAdWaitTime = left;
        }
    }
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(m_QueueLock);
        due = std::exchange(callbackQueue, {});
    }
    for (auto& action : due)
        if (action) action();
}

void AdManager::Queue(std::function<void()> action) {
    std::lock_guard lock(m_QueueLock);
    callbackQueue.push_back(std::move(action));
}

bool AdManager::IsBannerReady() {
    IAdPlugin* p = Plugin();
    return p && p->IsBannerReady(ADTYPE::A_Auto);
}

void AdManager::ShowBannerAd() {
    engine::LogInfo("====显示 底部横条广告====");
    if (IAdPlugin* p = Plugin()) p->ShowBannerAd(ADTYPE::A_Auto);
    isBannerShow = true;
}

void AdManager::HideBannerAd() {
    engine::LogInfo("====隐藏 底部横条广告====");
    isBannerShow = false;
    if (IAdPlugin* p = Plugin()) p->HideBannerAd();
}

bool AdManager::IsCubeReady() {
    IAdPlugin* p = Plugin();
    return p && p->IsCubeReady(ADTYPE::A_Auto);
}

void AdManager::ShowClueAd() {
    engine::LogInfo("====显示 中间方形广告====");
    if (IAdPlugin* p = Plugin()) p->ShowClueAd(ADTYPE::A_Auto);
}

void AdManager::HideClueAd() {
    engine::LogInfo("====隐藏 中间方形广告====");
    if (IAdPlugin* p = Plugin()) p->HideClueAd();
}

bool AdManager::IsInterAdOk(ADTYPE adtype) {
    IAdPlugin* p = Plugin();
    return p && p->IsInterAdReady(adtype);
}

bool AdManager::IsInterAd_WaitTimeOk() {
    if (!isInterstitialWaitTimeOK) {
        engine::LogInfo("====插页剩余等待时间==== " + std::to_string(interstitialAdWaitTime));
        return false;
    }
    return IsInterAdOk(ADTYPE::A_Auto);
}

void AdManager::ShowInterstitialAd_WaitTime(std::function<void()> closeCallBack) {
    if (!isInterstitialWaitTimeOK) {
        engine::LogInfo("====插页剩余等待时间====" + std::to_string(interstitialAdWaitTime));
        return;
    }
    isInterstitialWaitTimeOK = false;
    ShowInterstitialAd(std::move(closeCallBack), ADTYPE::A_Auto);
}

void AdManager::ShowInterstitialAd(std::function<void()> closeCallBack, ADTYPE adtype) {
    if (!IsInit) engine::LogWarning("KSDK 还未初始化!");
    OnAdInterstitialClose = std::move(closeCallBack);
    if (IAdPlugin* p = Plugin()) p->ShowInterstitialAd(adtype);
}

bool AdManager::IsRewardAdOk(ADTYPE adtype) {
    IAdPlugin* p = Plugin();
    return p && p->IsRewardAdReady(adtype);
}

void AdManager::ShowRewardAd(std::function<void(bool)> action, ADTYPE adtype) {
    OnAdRewarded = std::move(action);
    if (!IsInit) engine::LogWarning("KSDK 还未初始化!");
    if (IAdPlugin* p = Plugin()) p->ShowRewardAd(adtype);
}

void AdManager::ExitGame() {
    IAdPlugin* p = Plugin();
    if (!p || !p->OnExitGame()) engine::Application::Quit();
}

void AdManager::OnRewardComplete() {
    engine::LogInfo("====:激励发放奖励回调!");
    Queue([this] {
        if (OnAdRewarded) OnAdRewarded(true);
    });
}

void AdManager::OnAdRewardClose() {
    engine::LogInfo("====:激励广告关闭回调!");
}

void AdManager::RewardFail() {
    engine::LogInfo("====:激励广告错误!");
    Queue([this] {
        if (OnAdRewarded) OnAdRewarded(false);
    });
}

void AdManager::OnInterstitialClose() {
    engine::LogInfo("====:插页广告关闭回调!");
    Queue([this] {
        if (OnAdInterstitialClose) OnAdInterstitialClose();
    });
}

}  // namespace K_SDK
