/*
 * Passes analytics events, global properties and device id requests to TalkingData's Java wrapper,
 * keeping its state in one per-run record. TalkingDataInit reads the app id and starts the SDK
 * through TalkingDataGA. Events arriving before onInitSuc wait in a bounded cache, which that call
 * replays in order before it announces that analytics is ready. The Android class creates the
 * wrapper on first use, makes no Java calls in the editor or on two channels, and turns Java
 * exceptions into log lines.
 */
#include "analytics/TalkingDataGA.h"

#include <memory>

#include "analytics/AnalyticsGA.h"
#include "analytics/AnalyzeAsset.h"
#include "core/RunLocal.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/tools.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/java/bridge.h"

namespace K_SDK {

namespace {

struct State {
    std::vector<TalkingDataEvent> cache;
    bool cacheWarned = false;
    bool isInit = false;
    std::unique_ptr<TalkingData_Android> android;
    std::string deviceId;
    // The Java wrapper, made on first use; its answers, asked once.
    std::shared_ptr<java::Object> javaObject;
    bool javaTried = false;
    // For both answers, no value means not asked yet, while an empty string means asked without a
    // usable result; the latter is not asked again.
    std::optional<std::string> javaDeviceId;
    std::optional<std::string> javaOaid;
    // Set by the first start attempt, whereas isInit is set by onInitSuc; between the two, events
    // are cached.
    bool isInita = false;
};

State& Run() {
    static Korvane::Core::RunLocal<State> perRun;
    return perRun.get();
}

// Java objects made for one call are released as soon as the call is done.
class LocalRef {
  public:
    explicit LocalRef(std::shared_ptr<java::Object> object) : object_(std::move(object)) {}
    ~LocalRef() {
        if (object_) object_->Release();
    }
    // A copy would release the same Java object a second time in its destructor.
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    const std::shared_ptr<java::Object>& get() const { return object_; }

  private:
    std::shared_ptr<java::Object> object_;
};

java::Object* JavaWrapper() {
    State& s = Run();
    if (!s.javaTried) {
        // Set before the attempt, so a failed creation is logged once and not retried; later
        // callers get null and skip their call. The returned pointer stays owned by the state.
        s.javaTried = true;
        try {
            s.javaObject = java::New(TalkingData_Android::TALKINGDATA_CLASS);
        } catch (const java::JavaException& e) {
            engine::LogError(std::string("TalkingData: no Java wrapper: ") + e.what());
        }
    }
    return s.javaObject.get();
}

// The Java side's failures end the call with an error line; the game goes on.
template <class F>
void JavaCall(const char* what, F&& call) {
    try {
        // Only Java exceptions stop here; any other exception passes through to the caller.
        call();
    } catch (const java::JavaException& e) {
        engine::LogError(std::string("TalkingData ") + what + " failed: " + e.what());
    }
}

}  // namespace

// ---- TalkingData_Android ----

bool TalkingData_Android::NoJavaCalls() {
    // The gate for all Java traffic: the methods below test it before they touch the wrapper, so
    // none is created in the editor or on these two channels.
    if (Platform::IsEditor()) return true;
    const ChannelID channel = Tools::Channel();
    return channel == ChannelID::Honor || channel == ChannelID::HuaWei;
}

void TalkingData_Android::Init(const std::string& appId, const std::string& channelId) {
    if (NoJavaCalls()) return;
    java::Object* wrapper = JavaWrapper();
    if (!wrapper) return;
    JavaCall("init", [&] { wrapper->Call("init", appId, channelId); });
    engine::LogInfo("==TalkingDataSDK Init:" + appId + "  Channel" + channelId);
}

std::string TalkingData_Android::GetDeviceId() {
    State& s = Run();
    if (!NoJavaCalls() && !s.javaDeviceId) {
        // Stored before the call, so that a missing wrapper or a throwing call leaves an empty
        // answer. Later requests then go straight to the fallback and do not call Java again.
        s.javaDeviceId = std::string();
        if (java::Object* wrapper = JavaWrapper())
            JavaCall("getDeviceId",
                     [&] { s.javaDeviceId = wrapper->Call<std::string>("getDeviceId"); });
    }
    if (s.javaDeviceId && !s.javaDeviceId->empty()) return *s.javaDeviceId;
    return TalkingDataGA::DeviceIdFallback();
}

std::string TalkingData_Android::GetOAID() {
    if (NoJavaCalls()) return {};
    State& s = Run();
    if (!s.javaOaid) {
        // The same ask-once order as for the device id, but without a fallback: callers must
        // accept an empty result.
        s.javaOaid = std::string();
        if (java::Object* wrapper = JavaWrapper())
            JavaCall("getOAID", [&] { s.javaOaid = wrapper->Call<std::string>("getOAID"); });
    }
    return *s.javaOaid;
}

void TalkingData_Android::OnEvent(const std::string& eventId,
                                  const AnalyticsParameters& parameters) {
    if (NoJavaCalls() || parameters.empty()) return;
    java::Object* wrapper = JavaWrapper();
    if (!wrapper) return;
    JavaCall("onEvent", [&] {
        LocalRef map(java::New("java.util.HashMap", {static_cast<int>(parameters.size())}));
        for (const auto& [key, value] : parameters) {
            // Key and value are released at the end of each pass, so the number of held references
            // does not grow with the number of parameters. The Java map keeps its own references
            // to them.
            LocalRef javaKey(java::New("java.lang.String", {key}));
            const std::string text = AnalyticsValueText(value);
            // A float travels as a Double built from its text, and other kinds as a String.
            // SetGlobalKV divides them differently: there text stays a String and the rest become
            // Doubles.
            LocalRef javaValue(std::holds_alternative<float>(value)
                                   ? java::New("java.lang.Double", {text})
                                   : java::New("java.lang.String", {text}));
            // HashMap.put returns the previous value as an object, so the call has to name a
            // return type although the result is dropped.
            map.get()->Call<java::Value>("put", javaKey.get(), javaValue.get());
        }
        wrapper->Call("onEvent", eventId, map.get());
    });
}

void TalkingData_Android::SetGlobalKV(const std::string& key,
                                      const std::optional<AnalyticsValue>& val) {
    if (NoJavaCalls()) return;
    if (!val) {
        engine::LogWarning("TalkingData setGlobalKV " + key + ": no value, not sent");
        return;
    }
    java::Object* wrapper = JavaWrapper();
    if (!wrapper) return;
    JavaCall("setGlobalKV", [&] {
        const std::string text = AnalyticsValueText(*val);
        LocalRef value(std::holds_alternative<std::string>(*val)
                           ? java::New("java.lang.String", {text})
                           : java::New("java.lang.Double", {text}));
        wrapper->Call("setGlobalKV", key, value.get());
    });
}

void TalkingData_Android::RemoveGlobalKV(const std::string& key) {
    if (NoJavaCalls()) return;
    if (java::Object* wrapper = JavaWrapper())
        JavaCall("removeGlobalKV", [&] { wrapper->Call("removeGlobalKV", key); });
}

std::string TalkingData_iOS::GetDeviceId() {
    return TalkingDataGA::DeviceIdFallback();
}

// ---- TalkingDataGA ----

void TalkingDataGA::Init(const std::string& appId, const std::string& channel) {
    if (Platform::IsEditor()) return;
    td_android()->Init(appId, channel);
}

void TalkingDataGA::OnEvent(const std::string& eventId, const AnalyticsParameters& parameters) {
    if (Platform::IsEditor()) return;
    State& s = Run();
    if (s.isInit) {
        td_android()->OnEvent(eventId, parameters);
        return;
    }
    // One event leaves before one enters, so the cache stays within its limit: with room for N,
    // event N+1 pushes out event 1 and leaves 2 to N+1. The warning appears once per run, not for
    // each dropped event.
    if (s.cache.size() >= kMaxCachedEvents) {
        if (!s.cacheWarned) {
            s.cacheWarned = true;
            engine::LogWarning("TalkingData not ready: more than " +
                               std::to_string(kMaxCachedEvents) +
                               " events waiting, the oldest are dropped");
        }
        s.cache.erase(s.cache.begin());
    }
    s.cache.push_back({eventId, parameters});
}

void TalkingDataGA::onInitSuc() {
    State& s = Run();
    // Must come before the replay, because OnEvent would otherwise put the waiting events back
    // into the cache.
    s.isInit = true;
    // Each waiting event goes out once; a repeated ready message finds the cache empty.
    std::vector<TalkingDataEvent> waiting;
    waiting.swap(s.cache);
    for (const TalkingDataEvent& event : waiting)
        OnEvent(event.eventID, event.parameters);
    // Flag and callback follow the replay, so events sent from the callback come after the cached
    // ones. The callback is optional, and a repeated ready message runs it again.
    AnalyticsState::Get().IsTalkingDataAnalyticsInit = true;
    if (const auto& done = INewAnalytics::OnInitComplete()) done();
}

std::string TalkingDataGA::GetDeviceId() {
    State& s = Run();
    if (!s.deviceId.empty()) return s.deviceId;
    if (!Platform::IsEditor()) s.deviceId = td_android()->GetDeviceId();
    // Covers the editor, where Java is not asked. On a device the Android class has already
    // applied the same fallback.
    if (s.deviceId.empty()) s.deviceId = DeviceIdFallback();
    return s.deviceId;
}

std::string TalkingDataGA::DeviceIdFallback() {
    return Tools::md5(engine::Application::deviceUniqueIdentifier());
}

std::vector<TalkingDataEvent>& TalkingDataGA::eventCache() {
    return Run().cache;
}

bool TalkingDataGA::isInit() {
    return Run().isInit;
}

TalkingData_Android* TalkingDataGA::td_android() {
    State& s = Run();
    if (!s.android) s.android = std::make_unique<TalkingData_Android>();
    return s.android.get();
}

// ---- TalkingDataInit ----

void TalkingDataInit::a(const std::string& channel) {
    State& s = Run();
    if (s.isInita) return;
    // Set before the configuration is checked, so a missing app id is warned about once and later
    // calls do nothing, even with another channel.
    s.isInita = true;
    const AnalyzeAsset* config = AnalyzeAsset::GetConfig();
    if (!config || config->TalkingDataAppId.empty()) {
        engine::LogWarning("渠道 [" + channel +
                           "] ===AnalyzeAsset 中未发现 TalkingData 未配置跳过加载");
        return;
    }
    std::string channelId = channel;
    // This channel is divided further: a sub-channel abc is reported as QVM_abc, and other
    // channels keep their name unchanged.
    if (channel == "QVM") channelId = "QVM_" + Tools::GetQVMChannel();
    TalkingDataGA::Init(config->TalkingDataAppId, channelId);
}

bool TalkingDataInit::isInita() {
    return Run().isInita;
}

}  // namespace K_SDK
