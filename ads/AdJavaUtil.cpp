/*
 * An ad component that runs queued callbacks, keeps an interstitial timer and passes shows on to
 * AdManager. Init or RestInterstitialTime starts the timer, and Update counts it down each frame
 * after emptying the queue.
 */
#include "ads/AdJavaUtil.h"

#include "ads/AdManager.h"
#include "core/RunLocal.h"
#include "core/hooks.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

AdUtil* AdUtil::Instance() {
    static Korvane::Core::RunLocal<engine::Ref<AdUtil>> perRun;
    engine::Ref<AdUtil>& instance = perRun.get();
    // Without a game manager object nothing is stored, so the next call looks again.
    if (!instance) {
        const auto& home = Korvane::Core::CoreHooks::Get().gameManagerObject;
        engine::SceneObject* object = home ? home() : nullptr;
        if (object) instance = object->AddComponent<AdUtil>();
    }
    return instance.get();
}

std::map<std::string, std::string>& AdUtil::m_AdSettingDic() {
    static std::map<std::string, std::string> settings;
    return settings;
}

void AdUtil::Update() {
    while (true) {
        std::function<void()> action;
        {
            std::lock_guard guard(queueLock_);
            if (callbackQueue.empty()) break;
            action = std::move(callbackQueue.front());
            callbackQueue.pop_front();
        }
        engine::LogInfo("--------callbackQueue--NUll------1----");
        if (action)
            action();
        else
            engine::LogInfo("--------callbackQueue--NUll----2------");
    }
    // Started at time 20, the timer ends at 200: at 150 the wait is 50, and past 200 it is clamped
    // to 0 and interstitialOK is set. attackTimer then stays 0, so later frames repeat this branch
    // until the next restart.
    interWaitTime = attackTimer - engine::Time::time();
    if (interWaitTime < 0) {
        interWaitTime = 0;
        attackTimer = 0;
        interstitialOK = true;
    }
}

void AdUtil::Init() {
    engine::LogInfo("adUtil init");
    RestInterstitialTime();
}

void AdUtil::RestInterstitialTime() {
    engine::LogInfo("RestInterstitialTime");
    attackTimer = engine::Time::time() + 180;
}

void AdUtil::ShowInterstitialAd_WaitTime() {
    // The null argument means that no close callback is wanted.
    if (AdManager* manager = AdManager::Instance()) manager->ShowInterstitialAd_WaitTime(nullptr);
}

void AdUtil::ShowInterstitialAd() {
    if (AdManager* manager = AdManager::Instance())
        manager->ShowInterstitialAd(K_SDK::ADTYPE::A_Auto);
}

void AdUtil::ShowRewardAd(std::function<void(bool)> Finished) {
    if (AdManager* manager = AdManager::Instance())
        manager->ShowRewardAd(std::move(Finished), K_SDK::ADTYPE::A_Auto);
}
