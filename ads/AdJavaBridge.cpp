/*
 * Drives an ad network through static methods of one Java class, whose name is set at creation.
 * The interface's methods go to Java through Query, Call or CallLater, which do nothing away from
 * Android and turn a Java exception into a log line. Interstitial, full-screen and rewarded shows
 * first tell NativeCallBack which result to expect and then start the Java method. The ad type is
 * not passed to Java.
 */
#include "ads/AdJavaBridge.h"

#include <any>

#include "ads/NativeCallBack.h"
#include "core/Loom.h"
#include "core/hooks.h"
#include "core/log.h"
#include "platform/java/bridge.h"

std::shared_ptr<AdAndroid> AdAndroid::Init(const std::string& jsonConfig,
                                           const std::string& androidJavaClass) {
    auto bridge = std::make_shared<AdAndroid>();
    bridge->javaClass = androidJavaClass;
    if (!Korvane::Core::IsRuntimeAndroid()) return nullptr;
    try {
        // A Java exception here is logged and the bridge is still returned, so a non-null result
        // does not prove that the SDK started.
        java::CallStatic(bridge->javaClass, "init", jsonConfig);
    } catch (const java::JavaException& e) {
        K_SDK::Log::e(bridge->javaClass, e.what());
    }
    return bridge;
}

// False covers three cases: Java said no, Java threw, or the app is not on Android.
bool AdAndroid::Query(const char* method) {
    if (!Korvane::Core::IsRuntimeAndroid()) return false;
    try {
        return java::CallStatic<bool>(javaClass, method);
    } catch (const java::JavaException& e) {
        K_SDK::Log::e(javaClass, e.what());
        return false;
    }
}

void AdAndroid::Call(const char* method) {
    if (!Korvane::Core::IsRuntimeAndroid()) return;
    try {
        java::CallStatic(javaClass, method);
    } catch (const java::JavaException& e) {
        K_SDK::Log::e(javaClass, e.what());
    }
}

void AdAndroid::CallLater(const char* method) {
    if (!Korvane::Core::IsRuntimeAndroid()) return;
    // The class name is copied because the queued call may run after this bridge is gone. The
    // method name is captured as a bare pointer, so callers must pass a string literal.
    const std::string cls = javaClass;
    Korvane::Core::Loom::QueueOnMainThread([cls, method](const std::any&) {
        try {
            java::CallStatic(cls, method);
        } catch (const java::JavaException& e) {
            K_SDK::Log::e(cls, e.what());
        }
    });
}

void AdAndroid::RetryInitSdk() {
    // Goes through Query because the Java method is called as one returning a boolean; the answer
    // is dropped.
    Query("retryInitSdk");
}
bool AdAndroid::IsBannerReady(K_SDK::ADTYPE) {
    return Query("isBannerReady");
}
void AdAndroid::ShowBannerAd(K_SDK::ADTYPE) {
    Call("showBanner");
}
void AdAndroid::HideBannerAd() {
    Call("hideBanner");
}
bool AdAndroid::IsCubeReady(K_SDK::ADTYPE) {
    return Query("isCubeReady");
}
void AdAndroid::ShowClueAd(K_SDK::ADTYPE) {
    Call("showCube");
}
void AdAndroid::HideClueAd() {
    Call("hideCube");
}
bool AdAndroid::IsInterAdReady(K_SDK::ADTYPE) {
    return Query("isInterstitialReady");
}
bool AdAndroid::IsInterAd_WaitTimeReady(K_SDK::ADTYPE) {
    return Query("isInterstitialReady");
}
void AdAndroid::ShowInterstitialAd_WaitTime(K_SDK::ADTYPE t) {
    ShowInterstitialAd(t);
}
void AdAndroid::ShowInterstitialAd(K_SDK::ADTYPE) {
    // Checked before the expectation is set; otherwise NativeCallBack would wait for a close that
    // no show can bring.
    if (!Korvane::Core::IsRuntimeAndroid()) return;
    NativeCallBack::ExpectInterstitialClose();
    CallLater("showInterteristal");
}
bool AdAndroid::IsRewardAdReady(K_SDK::ADTYPE) {
    return Query("isRewardVideoReady");
}
void AdAndroid::ShowRewardAd(K_SDK::ADTYPE) {
    if (!Korvane::Core::IsRuntimeAndroid()) return;
    NativeCallBack::ExpectReward();
    CallLater("showRewardVideo");
}
void AdAndroid::ShowRewardAdConfig() {
    ShowRewardAd(K_SDK::ADTYPE::A_Auto);
}
void AdAndroid::ShowRewardAd2() {
    ShowRewardAd(K_SDK::ADTYPE::A_Auto);
}
bool AdAndroid::IsFullScreenVideoAdReady() {
    return Query("isFullScreenVideoReady");
}
void AdAndroid::ShowFullScreenVideoAd() {
    if (!Korvane::Core::IsRuntimeAndroid()) return;
    NativeCallBack::ExpectInterstitialClose();
    Call("showFullScreenVideo");
}
void AdAndroid::ShowExpressFeedAd(K_SDK::ADTYPE) {
    Call("showExpressFeedAd");
}
void AdAndroid::HideExpressFeedAd() {
    Call("hideExpressFeedAd");
}
bool AdAndroid::IsExpressFeedReady(K_SDK::ADTYPE) {
    return Query("isExpressFeedReady");
}
void AdAndroid::OnExitGame() {
    Call("OnExit");
}

M4399Ads* M4399Ads::Instance = nullptr;

void M4399Ads::Create(K_SDK::ADTYPE, K_SDK::AdMap&) {}
