/*
 * Provides the default simulated classes and the signature check that picks between overloads.
 * Each Answer tests a method name with a string of type letters, converts the arguments only after
 * a match, and returns nullopt when nothing fits. Device answers come from the settings held by
 * Runtime, with some falling back to the engine. Proxies let calls go the other way, into the
 * game, for log lines and database results.
 */
#include "platform/java/sim_classes.h"

#include <algorithm>
#include <thread>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace java {

bool FitsSignature(const Args& args, std::string_view signature) {
    // Equal sizes make signature[i] valid below, and let callers index args freely after a match.
    if (args.size() != signature.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const Value& v = args[i];
        const bool null = std::holds_alternative<std::monostate>(v);
        bool ok = false;
        switch (signature[i]) {
            case 'Z':
                ok = std::holds_alternative<bool>(v);
                break;
            case 'I':
                ok = std::holds_alternative<int>(v);
                break;
            case 'J':
                ok = std::holds_alternative<std::int64_t>(v);
                break;
            case 'F':
                ok = std::holds_alternative<float>(v);
                break;
            case 'S':
                ok = null || std::holds_alternative<std::string>(v);
                break;
            case 'A':
                ok = null || std::holds_alternative<StringArray>(v);
                break;
            case 'O':
                ok = null || std::holds_alternative<std::shared_ptr<Object>>(v);
                break;
            case 'P':
                ok = null || std::holds_alternative<std::shared_ptr<Proxy>>(v);
                break;
            // An unknown letter leaves ok false, so a mistyped signature never matches.
            default:
                break;
        }
        if (!ok) return false;
    }
    return true;
}

namespace {

// Call this only after a signature match, since the index is not checked here.
std::string Text(const Args& args, std::size_t i) {
    return As<std::string>(args[i], "argument");
}

// An instance method of the class: self must be an object of it.
bool Instance(Object* self) {
    return self != nullptr;
}

}  // namespace

// ---- activity and player ----

std::optional<Value> SimActivityClass::Answer(Object* self, std::string_view method,
                                              const Args& args) {
    if (Instance(self) && method == "getPackageName" && FitsSignature(args, ""))
        return Runtime::Get().PackageName();
    return std::nullopt;
}

// The activity is built from activityClass_, so that member must be declared before activity_:
// members are initialised in declaration order, whatever the order written here.
SimPlayerClass::SimPlayerClass()
    : SimClass(kPlayerClass),
      activityClass_(std::make_shared<SimActivityClass>()),
      activity_(activityClass_->Construct({})) {}

std::optional<Value> SimPlayerClass::Answer(Object*, std::string_view, const Args&) {
    return std::nullopt;
}

std::optional<Value> SimPlayerClass::StaticField(std::string_view field) {
    // Each read hands out the activity built in the constructor, so its identity stays the same.
    if (field == "currentActivity") return activity_;
    return std::nullopt;
}

// ---- AppUtils ----

std::optional<Value> SimAppUtils::Answer(Object* self, std::string_view method, const Args& args) {
    // One copy of the settings serves the whole call.
    const DeviceSettings device = Runtime::Get().Device();
    auto is = [&](std::string_view name, std::string_view signature) {
        return method == name && FitsSignature(args, signature);
    };
    // "getCurApplication" is the only static method; the rest need an object.
    if (!Instance(self)) {
        if (is("getCurApplication", "")) return CurrentActivity();
        return std::nullopt;
    }
    if (is("packageName", "O")) return Runtime::Get().PackageName();
    // An empty version text means it was not scripted, and the engine's own version is used.
    if (is("appVer", "O"))
        return device.appVer.empty() ? engine::Application::version() : device.appVer;
    // Only a negative code falls back to the engine, so a scripted 0 is returned as 0.
    if (is("versionCode", "O"))
        return device.versionCode < 0 ? engine::Application::versionCode() : device.versionCode;
    if (is("getChannel", "O")) return device.channel;
    if (is("getSystemInfo", "")) return device.systemInfo;
    // These are accepted without effect; even "TestCrash" and "exitGame" simply return here.
    if (is("showProgressDialog", "SS") || is("hideProgressDialog", "") ||
        is("ShowPrivacyDialog", "SSSS") || is("ShowWeb", "S") ||
        is("OpenNotificationSetting", "O") || is("requestPermissions", "S") ||
        is("CopyTextToClipboard", "OS") || is("TestCrash", "") || is("exitGame", "") ||
        is("reStart", ""))
        return Value{};
    if (is("ShowAlert", "OSSSS")) {
        // The dialog's answer comes back later, as a message from Java.
        SendMessageFromJava("K_SDK", "AlertCallBack", device.alertAnswer);
        return Value{};
    }
    if (is("IsNotificationOpen", "O")) return device.notificationsOpen;
    if (is("GetUUID", "")) return device.uuid;
    if (is("GetInternalPath", "O")) return Runtime::Get().InternalPath();
    if (is("getPermisions", "")) return device.permissions;
    if (is("getInternalFreeSpace", "")) return device.freeSpace;
    if (is("getIMEI", "") || is("getAndroidID", "")) return std::string();
    if (is("isAppInstalled", "S")) {
        const std::string name = Text(args, 0);
        return std::find(device.installedApps.begin(), device.installedApps.end(), name) !=
               device.installedApps.end();
    }
    if (is("getStartTime", "")) {
        // Zero stands for an unset start time. The clock is then read on each call, so repeated
        // calls can give different times; with no engine the answer is 0.
        if (device.startTime != 0) return device.startTime;
        engine::Engine* current = engine::Engine::Current();
        return current ? current->clock().NowUnixMillis() : std::int64_t{0};
    }
    return std::nullopt;
}

// ---- AppTools ----

std::optional<Value> SimAppTools::Answer(Object* self, std::string_view method, const Args& args) {
    if (Instance(self) || method != "regLog" || !FitsSignature(args, "P")) return std::nullopt;
    auto proxy = As<std::shared_ptr<Proxy>>(args[0], "regLog");
    // A null proxy passes and removes the current log receiver, while a proxy for another
    // interface is refused before anything changes.
    if (proxy && proxy->interfaceName() != kAndroidLog)
        throw JavaException("java.lang.ClassCastException: " + proxy->interfaceName());
    std::lock_guard guard(proxyLock_);
    logProxy_ = std::move(proxy);
    return Value{};
}

std::shared_ptr<Proxy> SimAppTools::logProxy() const {
    std::lock_guard guard(proxyLock_);
    return logProxy_;
}

bool SimAppTools::LogFromJavaThread(const std::string& line) {
    // Working on a copy means proxyLock_ is free during the callback, so the callback may itself
    // register another proxy.
    std::shared_ptr<Proxy> proxy = logProxy();
    if (!proxy) return false;
    bool ok = true;
    std::thread javaThread([&] {
        // The exception cannot cross to the calling thread through join, so it is turned into a
        // false result here.
        try {
            proxy->Invoke("ShowLog", {line});
        } catch (const JavaException&) {
            ok = false;
        }
    });
    // Joining makes the call synchronous and ensures that ok and the captured references are no
    // longer used by the thread.
    javaThread.join();
    return ok;
}

// ---- SQLiteHelper ----

namespace {

// Ties a database helper to the lifetime of its Java object. This is the lasting owner, because
// the class itself keeps only a weak reference.
class SQLiteObject : public Object {
  public:
    SQLiteObject(std::shared_ptr<SimClass> cls, std::shared_ptr<SimSQLiteHelper> sim)
        : Object(std::move(cls)), helper(std::move(sim)) {}
    std::shared_ptr<SimSQLiteHelper> helper;
};

}  // namespace

SimSQLiteClass::SimSQLiteClass() : SimClass(SQLiteHelperJava::kClassName) {}

// Each constructed object gets a helper of its own, so two objects do not share one. Constructor
// arguments are ignored.
std::shared_ptr<Object> SimSQLiteClass::MakeObject(const Args&) {
    auto helper = std::make_shared<SimSQLiteHelper>();
    {
        std::lock_guard guard(lock_);
        // Recorded before helper is moved into the object below, which leaves the local pointer
        // empty.
        last_ = helper;
    }
    return std::make_shared<SQLiteObject>(shared_from_this(), std::move(helper));
}

std::shared_ptr<SimSQLiteHelper> SimSQLiteClass::lastHelper() const {
    std::lock_guard guard(lock_);
    // Gives null before the first construction and once the last created helper has been
    // destroyed; otherwise the result shares ownership and keeps it alive.
    return last_.lock();
}

std::optional<Value> SimSQLiteClass::Answer(Object* self, std::string_view method,
                                            const Args& args) {
    auto* object = dynamic_cast<SQLiteObject*>(self);
    // Static calls and objects of other classes stop here, so the helper reference below is always
    // taken from a real SQLiteObject.
    if (!object) return std::nullopt;
    SimSQLiteHelper& h = *object->helper;
    auto is = [&](std::string_view name, std::string_view signature) {
        return method == name && FitsSignature(args, signature);
    };
    // These conversions run only inside a matched branch, where the signature has already proved
    // that the index exists and the type fits.
    auto array = [&](std::size_t i) { return As<StringArray>(args[i], method); };
    auto proxy = [&](std::size_t i) { return As<std::shared_ptr<Proxy>>(args[i], method); };
    // Java calls the callback's onResult; a failing callback is the caller's fault, logged.
    auto onRows = [](std::shared_ptr<Proxy> p) -> SQLiteHelperJava::QueryCallback {
        // A null proxy becomes an empty callback rather than one that would call through null.
        if (!p) return {};
        // Capturing the proxy by value keeps it alive for as long as the helper holds the
        // callback.
        return [p](const std::string& rows) {
            try {
                p->Invoke("onResult", {rows});
            } catch (const std::exception& e) {
                engine::LogException(e.what(), "SQLiteHelper QueryCallback");
            }
        };
    };
    auto onFound = [](std::shared_ptr<Proxy> p) -> SQLiteHelperJava::ExistsCallback {
        if (!p) return {};
        // Same wrapping as for rows, except that onResult receives a bool instead of a string.
        return [p](bool found) {
            try {
                p->Invoke("onResult", {found});
            } catch (const std::exception& e) {
                engine::LogException(e.what(), "SQLiteHelper ExistsCallback");
            }
        };
    };
    // Overloads share a name and differ only in signature: "query" with a string and a proxy takes
    // the "SP" branch, and with an array between them the "SAP" one. A null array still selects
    // the array overload.
    if (is("openDB", "S"))
        h.openDB(Text(args, 0));
    else if (is("closeDB", ""))
        h.closeDB();
    else if (is("execSQL", "S"))
        h.execSQL(Text(args, 0));
    else if (is("execSQL", "SA"))
        h.execSQL(Text(args, 0), array(1));
    else if (is("insertWithSQLString", "SSS"))
        h.insertWithSQLString(Text(args, 0), Text(args, 1), Text(args, 2));
    else if (is("updateWithSQLString", "SSS"))
        h.updateWithSQLString(Text(args, 0), Text(args, 1), Text(args, 2));
    else if (is("beginTransaction", ""))
        h.beginTransaction();
    else if (is("commitTransaction", ""))
        h.commitTransaction();
    else if (is("rollbackTransaction", ""))
        h.rollbackTransaction();
    else if (is("query", "SP"))
        h.query(Text(args, 0), onRows(proxy(1)));
    else if (is("query", "SAP"))
        h.query(Text(args, 0), array(1), onRows(proxy(2)));
    else if (is("exists", "SP"))
        h.exists(Text(args, 0), onFound(proxy(1)));
    else if (is("exists", "SAP"))
        h.exists(Text(args, 0), array(1), onFound(proxy(2)));
    else
        return std::nullopt;
    // Every matched method returns no result of its own; rows and existence answers reach the
    // caller only through the callbacks.
    return Value{};
}

std::vector<std::shared_ptr<SimClass>> MakeDefaultClasses() {
    // Each call builds new instances, so separate sets share no log proxy, activity or last
    // helper.
    return {std::make_shared<SimPlayerClass>(), std::make_shared<SimAppUtils>(),
            std::make_shared<SimAppTools>(), std::make_shared<SimSQLiteClass>()};
}

}  // namespace java
