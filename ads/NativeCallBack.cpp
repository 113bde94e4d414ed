/*
 * Turns messages from the Java side into events, stored settings and calls to readers. Install
 * hooks Create in before the first scene, and Create puts the receiver component on its scene
 * object. Ad results pass through a gate: whoever asks for a show first calls ExpectReward or
 * ExpectInterstitialClose, and the matching handler sends its event only while that flag stands.
 * The other handlers take their message whenever it comes.
 */
#include "ads/NativeCallBack.h"

#include <any>
#include <mutex>

#include "analytics/TalkingDataGA.h"
#include "core/EventCenter.h"
#include "core/Loom.h"
#include "core/RunLocal.h"
#include "core/log.h"
#include "facade/AndroidLog.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"

namespace {

using Korvane::Core::EventCenter;
using Korvane::Core::EventCenterName;

// ExpectReward gives reward = true, rewardGranted = false. The first RewardCallBack sets
// rewardGranted and sends RewardComplete, a second is ignored, and RewardClose clears both, so a
// RewardCallBack after the close is ignored too. These are flags, not counters: two expected
// interstitials with no close between them still yield one InterstitialClose event.
struct Pending {
    bool reward = false;
    bool rewardGranted = false;
    bool interstitial = false;
};

Pending& PendingOfRun() {
    static Korvane::Core::RunLocal<Pending> pending;
    return pending.get();
}

}  // namespace

NativeCallBack::Receivers& NativeCallBack::Receivers::Get() {
    static Receivers receivers;
    return receivers;
}

// Each string is the name its handler is registered under; renaming a C++ method must leave the
// string as it is.
void NativeCallBack::Describe(engine::ClassBuilder<NativeCallBack>& c) {
    c.handler("InterstitialClose", &NativeCallBack::InterstitialClose);
    c.handler("RewardClose", &NativeCallBack::RewardClose);
    c.handler("RewardCallBack", &NativeCallBack::RewardCallBack);
    c.handler("InitCallBack", &NativeCallBack::InitCallBack);
    c.handler("AdLog", &NativeCallBack::AdLog);
    c.handler("UidCallBack", &NativeCallBack::UidCallBack);
    c.handler("OnGooglePlayInstallReferrer", &NativeCallBack::OnGooglePlayInstallReferrer);
    c.handler("OnMetaInstallReferrer", &NativeCallBack::OnMetaInstallReferrer);
    c.handler("onTalkingDataIntSuc", &NativeCallBack::onTalkingDataIntSuc);
}

void NativeCallBack::Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::TypeRegistry::Get().Register<NativeCallBack>();
        engine::TypeRegistry::Get().AddStartupHook(engine::StartupMoment::BeforeSceneLoad,
                                                   "NativeCallBack.OnBeforeSceneLoadRuntimeMethod",
                                                   &NativeCallBack::OnBeforeSceneLoadRuntimeMethod);
    });
}

void NativeCallBack::OnBeforeSceneLoadRuntimeMethod() {
    Create();
}

NativeCallBack* NativeCallBack::Create() {
    engine::SceneObject* root = engine::FindObjectByName(kRootName);
    if (!root) {
        root = engine::SceneObject::Create(kRootName);
        engine::DontDestroyOnLoad(root);
    }
    engine::SceneObject* child = engine::SceneObject::Create(kObjectName, root);
    auto* receiver = child->AddComponent<NativeCallBack>();
    // Off a device there may be no Java side to take the proxy; the game goes on without it.
    K_SDK::AndroidLog::Register();
    return receiver;
}

void NativeCallBack::ExpectReward() {
    Pending& p = PendingOfRun();
    p.reward = true;
    p.rewardGranted = false;
}

void NativeCallBack::ExpectInterstitialClose() {
    PendingOfRun().interstitial = true;
}

bool NativeCallBack::RewardPending() {
    return PendingOfRun().reward;
}

bool NativeCallBack::InterstitialPending() {
    return PendingOfRun().interstitial;
}

void NativeCallBack::InterstitialClose(const std::string& /*str*/) {
    Pending& p = PendingOfRun();
    if (!p.interstitial) {
        K_SDK::Log::w("NativeCallBack",
                      "InterstitialClose without a pending interstitial: ignored");
        return;
    }
    // Cleared before the event goes out, so that a listener that asks for the next show from
    // inside it does not have its new flag wiped.
    p.interstitial = false;
    EventCenter::SendEvent(EventCenterName::InterstitialClose);
}

void NativeCallBack::RewardClose(const std::string& /*str*/) {
    Pending& p = PendingOfRun();
    if (!p.reward) {
        K_SDK::Log::w("NativeCallBack", "RewardClose without a pending rewarded video: ignored");
        return;
    }
    p.reward = false;
    p.rewardGranted = false;
    EventCenter::SendEvent(EventCenterName::RewardClose);
}

void NativeCallBack::RewardCallBack(const std::string& /*flag*/) {
    Pending& p = PendingOfRun();
    if (!p.reward || p.rewardGranted) {
        K_SDK::Log::w("NativeCallBack", "RewardCallBack without a pending rewarded video: ignored");
        return;
    }
    // Set before the event, so a repeat that arrives while listeners run is already refused.
    p.rewardGranted = true;
    EventCenter::SendEvent(EventCenterName::RewardComplete);
}

void NativeCallBack::InitCallBack(const std::string& str) {
    K_SDK::Log::i("===InitCallBack:" + str);
}

void NativeCallBack::AdLog(const std::string& str) {
    K_SDK::Log::i("[NativeLog]" + str);
}

void NativeCallBack::UidCallBack(const std::string& str) {
    K_SDK::Log::i("[UidCallBack]" + str);
    // Saved before the event is sent, so a listener that reads the stored key finds the new id.
    engine::StoredSettings::SetString(kThirdUidKey, str);
    engine::StoredSettings::Save();
    EventCenter::SendEvent(EventCenterName::UserInfo, str);
}

void NativeCallBack::OnGooglePlayInstallReferrer(const std::string& referrer) {
    K_SDK::Log::i("=== [NativeCallBack] [OnGooglePlayInstallReferrer]" + referrer);
    // The string is copied into the queued action because the reference may not outlive this call.
    // The reader is looked up when the action runs, so one filled in meanwhile still gets the
    // referrer.
    Korvane::Core::Loom::QueueOnMainThread([referrer](const std::any&) {
        if (const auto& read = Receivers::Get().googlePlayInstallReferrer) read(referrer);
    });
}

void NativeCallBack::OnMetaInstallReferrer(const std::string& referrer) {
    K_SDK::Log::i("=== [NativeCallBack] [OnMetaInstallReferrer]" + referrer);
    Korvane::Core::Loom::QueueOnMainThread([referrer](const std::any&) {
        if (const auto& read = Receivers::Get().metaInstallReferrer) read(referrer);
    });
}

void NativeCallBack::onTalkingDataIntSuc(const std::string& /*str*/) {
    K_SDK::Log::i("=== [NativeCallBack] onTalkingDataIntSuc");
    // Runs at once on the calling thread, unlike the referrers, and tells either the reader or the
    // wrapper, not both.
    if (const auto& done = Receivers::Get().talkingDataInitSuc)
        done();
    else
        K_SDK::TalkingDataGA::onInitSuc();
}
