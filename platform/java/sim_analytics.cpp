/*
 * Simulates analytics, install-referrer and device-risk classes from values that tests can script
 * through setters. Analytics calls are recorded for later reading, while the referrer helpers
 * answer with a string message. The risk classes work as a pair: the builder object carries a
 * callback proxy, the start call copies it into SimRiskClass, and reports then go through it on a
 * separate thread. Each class with changeable state of its own guards it with lock_.
 */
#include "platform/java/sim_analytics.h"

#include "platform/engine/json.h"
#include "platform/java/sim_classes.h"
#include "platform/java/sim_lang.h"

namespace java {

// ---- TalkingDataAG ----

void SimTalkingDataClass::SetReportsReady(bool ready) {
    std::lock_guard guard(lock_);
    reportsReady_ = ready;
}

void SimTalkingDataClass::SetDeviceId(std::string id) {
    std::lock_guard guard(lock_);
    deviceId_ = std::move(id);
}

void SimTalkingDataClass::SetOaid(std::string oaid) {
    std::lock_guard guard(lock_);
    oaid_ = std::move(oaid);
}

std::vector<SimTalkingDataClass::Event> SimTalkingDataClass::events() const {
    std::lock_guard guard(lock_);
    // Returns a copy, so the caller can go through it while further events are recorded.
    return events_;
}

std::map<std::string, std::string> SimTalkingDataClass::globals() const {
    std::lock_guard guard(lock_);
    return globals_;
}

std::optional<Value> SimTalkingDataClass::Answer(Object* self, std::string_view method,
                                                 const Args& args) {
    if (!self) return std::nullopt;
    auto is = [&](std::string_view name, std::string_view signature) {
        return method == name && FitsSignature(args, signature);
    };
    std::lock_guard guard(lock_);
    if (is("init", "SS")) {
        // The two init arguments are checked for type but not used. Without the ready flag the
        // call still succeeds, silently.
        if (reportsReady_) SendMessageFromJava(kNativeCallBack, "onTalkingDataIntSuc", "");
        return Value{};
    }
    if (is("getDeviceId", "")) return deviceId_;
    if (is("getOAID", "")) return oaid_;
    if (is("onEvent", "SO")) {
        auto map = As<std::shared_ptr<Object>>(args[1], "onEvent");
        // "O" accepts null and any object, so the map type has to be checked here before the
        // contents are read.
        if (!map || !dynamic_cast<HashMapObject*>(map.get()))
            throw JavaException("java.lang.ClassCastException: onEvent expects a HashMap");
        if (map->released()) throw JavaException("java.lang.IllegalStateException: released");
        // The map is turned into text now, so later changes to it by the caller do not alter the
        // recorded event.
        events_.push_back({As<std::string>(args[0], "onEvent"), DescribeMap(args[1])});
        return Value{};
    }
    if (is("setGlobalKV", "SO")) {
        const std::string value = Describe(args[1]);
        // The type tag is kept in the stored value, so the text "5" is held as "String:5" and
        // stays distinct from a Double. Setting a key again replaces its value.
        if (value.rfind("String:", 0) != 0 && value.rfind("Double:", 0) != 0)
            throw JavaException("java.lang.ClassCastException: setGlobalKV value");
        globals_[As<std::string>(args[0], "setGlobalKV")] = value;
        return Value{};
    }
    if (is("removeGlobalKV", "S")) {
        // Erasing a key that was never set does nothing.
        globals_.erase(As<std::string>(args[0], "removeGlobalKV"));
        return Value{};
    }
    return std::nullopt;
}

// ---- install referrers ----

void SimInstallReferrerClass::SetReferrer(std::optional<std::string> referrer) {
    std::lock_guard guard(lock_);
    // nullopt makes later Init calls succeed without sending a message.
    answer_ = std::move(referrer);
}

std::optional<Value> SimInstallReferrerClass::Answer(Object* self, std::string_view method,
                                                     const Args& args) {
    // The expected signature belongs to the instance, which lets one class serve both a helper
    // without arguments and one that takes a string.
    if (!self || method != "Init" || !FitsSignature(args, signature_)) return std::nullopt;
    std::lock_guard guard(lock_);
    if (answer_) SendMessageFromJava(kNativeCallBack, message_, *answer_);
    return Value{};
}

// ---- device risk ----

namespace {

// Carries the callback from the builder to SimRiskClass, which recognises a genuine builder by
// casting to this type.
class BuilderObject : public Object {
  public:
    using Object::Object;
    std::shared_ptr<Proxy> callback;
};

}  // namespace

std::shared_ptr<Object> SimRiskBuilderClass::MakeObject(const Args& args) {
    if (!args.empty()) throw JavaException("java.lang.NoSuchMethodError: TDRisk$Builder.<init>");
    return std::make_shared<BuilderObject>(shared_from_this());
}

std::optional<Value> SimRiskBuilderClass::Answer(Object* self, std::string_view method,
                                                 const Args& args) {
    auto* builder = dynamic_cast<BuilderObject*>(self);
    // The cast gives null for a static call as well as for a foreign object, so both end here.
    if (!builder || method != "callback" || !FitsSignature(args, "P")) return std::nullopt;
    auto proxy = As<std::shared_ptr<Proxy>>(args[0], "callback");
    // A null proxy is allowed and clears the callback; one for another interface is refused.
    if (proxy && proxy->interfaceName() != kCallback)
        throw JavaException("java.lang.ClassCastException: " + proxy->interfaceName());
    builder->callback = std::move(proxy);
    return Value{};
}

void SimRiskClass::SetDeviceId(std::optional<std::string> id) {
    std::lock_guard guard(lock_);
    deviceId_ = std::move(id);
}

std::thread::id SimRiskClass::lastReportThread() const {
    std::lock_guard guard(lock_);
    return lastThread_;
}

bool SimRiskClass::ReportFromJavaThread(const std::string& deviceId) {
    std::shared_ptr<Proxy> callback;
    {
        std::lock_guard guard(lock_);
        // The copy keeps the proxy alive during the report even if another start replaces
        // callback_. The lock must be released here, because the thread below takes it and is
        // joined.
        callback = callback_;
    }
    if (!callback) return false;
    auto jsonClass = Runtime::Get().Find(SimJsonObjectClass::kName);
    if (!jsonClass) return false;
    bool ok = true;
    std::thread javaThread([&] {
        {
            std::lock_guard guard(lock_);
            lastThread_ = std::this_thread::get_id();
        }
        // An exception leaving a thread's function would end the process, so a failure is caught
        // here and handed back through ok. Reading ok after join needs no further locking.
        try {
            nlohmann::json info = {{"device_id", deviceId}, {"sdk", "sim"}};
            std::shared_ptr<Object> object = jsonClass->Construct({info.dump()});
            callback->Invoke("onEvent", {object});
        } catch (const std::exception&) {
            ok = false;
        }
    });
    javaThread.join();
    return ok;
}

std::optional<Value> SimRiskClass::Answer(Object* self, std::string_view method, const Args& args) {
    if (self || method != "initWithOptions" || !FitsSignature(args, "OO")) return std::nullopt;
    auto builder = As<std::shared_ptr<Object>>(args[1], "initWithOptions");
    auto* made = dynamic_cast<BuilderObject*>(builder.get());
    // A null builder, an object of another type and a null first argument all raise the same
    // exception.
    if (!made || !As<std::shared_ptr<Object>>(args[0], "initWithOptions"))
        throw JavaException("java.lang.NullPointerException: initWithOptions");
    std::optional<std::string> id;
    {
        std::lock_guard guard(lock_);
        // The callback is read once, so changing the builder afterwards has no effect until the
        // next start.
        callback_ = made->callback;
        id = deviceId_;
    }
    // This runs outside the lock, since the report locks the same mutex. Its result is dropped, so
    // a failing callback does not make initWithOptions fail.
    if (id) ReportFromJavaThread(*id);
    return Value{};
}

std::vector<std::shared_ptr<SimClass>> MakeAnalyticsClasses() {
    // The Google Play helper starts with a scripted answer, while the Meta one starts with none
    // and stays silent until SetReferrer gives it a text.
    return {
        std::make_shared<SimTalkingDataClass>(),
        std::make_shared<SimInstallReferrerClass>(
            SimInstallReferrerClass::kGooglePlay, "OnGooglePlayInstallReferrer", "",
            std::string(R"({"install_referrer":"utm_source=google-play&utm_medium=organic",)"
                        R"("referrer_click_timestamp_seconds":0,"google_play_instant":false})")),
        std::make_shared<SimInstallReferrerClass>(SimInstallReferrerClass::kMeta,
                                                  "OnMetaInstallReferrer", "S", std::nullopt),
        std::make_shared<SimRiskBuilderClass>(), std::make_shared<SimRiskClass>()};
}

}  // namespace java
