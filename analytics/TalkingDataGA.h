// The analytics SDK wrapper. Events wait in a cache until the SDK's Java wrapper reports
// ready, then go to it as Java hash maps; on Android the wrapper is the maker's class
// "com.korvane.talkingdata.TalkingDataAG", on iOS nothing is sent.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "analytics/AnalyticsValue.h"
#include "analytics/AnalyzeAsset.h"  // the start-up, which callers of the wrapper also start

namespace K_SDK {

struct TalkingDataEvent {
    std::string eventID;
    AnalyticsParameters parameters;
};

// The Java wrapper on Android. No Java call is made on the Honor and HuaWei channels or in
// the editor.
class TalkingData_Android {
  public:
    static constexpr const char* TALKINGDATA_CLASS = "com.korvane.talkingdata.TalkingDataAG";

    void Init(const std::string& appId, const std::string& channelId);
    std::string GetDeviceId();
    std::string GetOAID();
    void OnEvent(const std::string& eventId, const AnalyticsParameters& parameters);
    // A none value is refused: Java would fail to make a number of the empty text.
    void SetGlobalKV(const std::string& key, const std::optional<AnalyticsValue>& val);
    void RemoveGlobalKV(const std::string& key);

    // Whether this channel and platform keep the wrapper silent.
    static bool NoJavaCalls();
};

// iOS: nothing is sent; the device id is the fallback.
class TalkingData_iOS {
  public:
    void Init(const std::string&, const std::string&) {}
    std::string GetDeviceId();
    std::string GetOAID() { return {}; }
    void OnEvent(const std::string&, const AnalyticsParameters&) {}
    void SetGlobalKV(const std::string&, const std::optional<AnalyticsValue>&) {}
    void RemoveGlobalKV(const std::string&) {}
};

class TalkingDataGA {
  public:
    // Events kept while the SDK is not ready; past this the oldest go, with one warning.
    static constexpr std::size_t kMaxCachedEvents = 500;

    static void Init(const std::string& appId, const std::string& channel);
    static void OnEvent(const std::string& eventId, const AnalyticsParameters& parameters);
    // The SDK's ready message: the cached events go out once, in order, and the cache empties.
    static void onInitSuc();
    // The cached id, else the Java wrapper's answer, else the lower-case MD5 of the engine's
    // device unique identifier.
    static std::string GetDeviceId();
    // The lower-case MD5 of the engine's device unique identifier.
    static std::string DeviceIdFallback();

    static std::vector<TalkingDataEvent>& eventCache();
    static bool isInit();
    static TalkingData_Android* td_android();
};

// The analytics start, once a run, by the channel.
class TalkingDataInit {
  public:
    // Runs once a run (also when it skips for want of an app id).
    static void a(const std::string& channel);
    static bool isInita();
};

}  // namespace K_SDK
