// The receiver of the maker's Java messages for the service layer: a component on the object
// "NativeCallBack" under the persistent root "K_SDK", made before the first scene loads. It
// turns Java's ad results into events, keeps the outside user id, and hands install referrers
// and the analytics start report on to their readers.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/registry.h"
#include "platform/engine/scene_object.h"

class NativeCallBack : public engine::Component {
    ENGINE_TYPE(NativeCallBack, engine::Component)
  public:
    static constexpr const char* kRootName = "K_SDK";
    static constexpr const char* kObjectName = "NativeCallBack";
    static constexpr const char* kThirdUidKey = "ThirdUID";

    // The readers of the messages that belong to analytics; each is filled in by its
    // subsystem at start-up. An empty referrer reader drops the referrer; without the start
    // reader the analytics SDK wrapper is told directly.
    struct Receivers {
        std::function<void(const std::string& referrer)> googlePlayInstallReferrer;
        std::function<void(const std::string& referrer)> metaInstallReferrer;
        std::function<void()> talkingDataInitSuc;
        static Receivers& Get();
    };

    static void Describe(engine::ClassBuilder<NativeCallBack>& c);
    // Registers the type and the before-first-scene hook, once per process.
    static void Install();
    static void OnBeforeSceneLoadRuntimeMethod();
    static NativeCallBack* Create();

    // A show asked of Java: its reward and close messages are taken until the close arrives.
    // Java may send them unasked (a stray or repeated message), and those must not reward.
    static void ExpectReward();
    static void ExpectInterstitialClose();
    static bool RewardPending();
    static bool InterstitialPending();

    void InterstitialClose(const std::string& str);
    void RewardClose(const std::string& str);
    void RewardCallBack(const std::string& flag);
    void InitCallBack(const std::string& str);
    void AdLog(const std::string& str);
    void UidCallBack(const std::string& str);
    void OnGooglePlayInstallReferrer(const std::string& referrer);
    void OnMetaInstallReferrer(const std::string& referrer);
    void onTalkingDataIntSuc(const std::string& str);
};
