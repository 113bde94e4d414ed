// The Java bridge: calls of Java methods by class and method name, Java objects, interface
// proxies and string messages from Java to scene objects. Off a device, simulated Java classes
// registered here answer; a class or method nobody simulates fails with JavaException, as a
// missing Java class would.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace java {

class Object;
class Proxy;

// A Java value: null (or a void result), boolean, int, long, float, String, String[], an
// object or a proxy standing for an interface.
using StringArray = std::vector<std::string>;
using Value = std::variant<std::monostate, bool, int, std::int64_t, float, std::string, StringArray,
                           std::shared_ptr<Object>, std::shared_ptr<Proxy>>;
using Args = std::vector<Value>;

// What a Java call throws: a missing class or method, a result of another type, or an error
// the Java side raised.
class JavaException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The typed reading of a result; a value of another type throws JavaException.
template <class R>
R As(const Value& value, std::string_view what);

// A Java interface implemented on our side. Java calls it on a Java thread.
class Proxy {
  public:
    explicit Proxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}
    virtual ~Proxy() = default;
    const std::string& interfaceName() const { return interfaceName_; }
    // Unknown methods throw JavaException.
    virtual Value Invoke(std::string_view method, const Args& args) = 0;

  private:
    std::string interfaceName_;
};

// A proxy made of one function per method.
class FunctionProxy : public Proxy {
  public:
    using Method = std::function<Value(const Args&)>;
    FunctionProxy(std::string interfaceName, std::map<std::string, Method, std::less<>> methods)
        : Proxy(std::move(interfaceName)), methods_(std::move(methods)) {}
    Value Invoke(std::string_view method, const Args& args) override;

  private:
    std::map<std::string, Method, std::less<>> methods_;
};

class SimClass;

// A Java object: an instance of a simulated class, with state of the class's choosing. It
// keeps its class alive, as a registry reset may drop the class while the object is held.
class Object {
  public:
    explicit Object(std::shared_ptr<SimClass> cls) : class_(std::move(cls)) {}
    virtual ~Object() = default;
    SimClass& javaClass() const { return *class_; }
    const std::string& className() const;

    Value CallValue(std::string_view method, Args args = {});
    template <class R = void, class... A>
    R Call(std::string_view method, A&&... args) {
        return As<R>(CallValue(method, Args{Value(std::forward<A>(args))...}), method);
    }

    // Drops the bridge's reference once the caller is done with the object; Java may then
    // collect it. A second release does nothing.
    void Release();
    bool released() const { return released_; }

  private:
    std::shared_ptr<SimClass> class_;
    bool released_ = false;
};

// One simulated Java class. It records every call with its arguments; a test's script may
// make a method answer a given value or throw. Subclasses give the default answers.
class SimClass : public std::enable_shared_from_this<SimClass> {
  public:
    struct Call {
        std::string method;
        bool isStatic = false;
        Args args;
    };

    // Always held by a shared_ptr (objects keep their class).
    explicit SimClass(std::string name) : name_(std::move(name)) {}
    virtual ~SimClass() = default;
    SimClass(const SimClass&) = delete;
    SimClass& operator=(const SimClass&) = delete;
    const std::string& name() const { return name_; }

    // self is null for a static method. Unknown methods throw JavaException.
    Value Invoke(Object* self, std::string_view method, const Args& args);
    std::shared_ptr<Object> Construct(const Args& args);
    Value GetStatic(std::string_view field);

    // The script: the method answers this value (after its usual side effects) or throws.
    void SetAnswer(std::string method, Value value);
    void SetThrow(std::string method, std::string message);
    void ClearScript();

    // The latest kRecordLimit calls, oldest first: a class that serves a whole run keeps a
    // bounded record.
    static constexpr std::size_t kRecordLimit = 4096;
    std::vector<Call> Calls() const;
    // Objects made with "new" that the caller has not released yet.
    std::size_t HeldObjects() const;
    // The calls of one method, in order.
    std::vector<Call> CallsOf(std::string_view method) const;
    void ClearCalls();

  protected:
    // The default answer; none when the class has no such method.
    virtual std::optional<Value> Answer(Object* self, std::string_view method,
                                        const Args& args) = 0;
    // "new": a plain object unless the class keeps state per object.
    virtual std::shared_ptr<Object> MakeObject(const Args& args);
    virtual std::optional<Value> StaticField(std::string_view field);

  private:
    void Record(std::string_view method, bool isStatic, const Args& args);

    friend class Object;
    std::string name_;
    mutable std::mutex lock_;
    std::deque<Call> calls_;
    std::size_t made_ = 0;
    std::size_t released_ = 0;
    std::map<std::string, Value, std::less<>> answers_;
    std::map<std::string, std::string, std::less<>> throws_;
};

// The simulated device's answers, for runs with no script. Empty texts take the engine's
// record of the app.
struct DeviceSettings {
    std::string packageName;  // empty: Application::identifier()
    std::string appVer;       // empty: Application::version()
    int versionCode = -1;     // negative: Application::versionCode()
    std::string channel = "official";
    std::string internalPath;  // empty: <persistent data folder>/internal
    std::string systemInfo = "Android 13; sim";
    std::string uuid;
    std::string freeSpace = "4096";
    std::string permissions;
    std::string alertAnswer = "1";  // the button a native alert reports: "1" or "2"
    bool notificationsOpen = true;
    std::vector<std::string> installedApps;
    std::int64_t startTime = 0;  // 0: the engine clock's Unix milliseconds at the call
};

// The bridge's registry of classes, the device settings and the queue of Java messages.
class Runtime {
  public:
    static Runtime& Get();

    // Replaces any class of the same name.
    void Register(std::shared_ptr<SimClass> cls);
    void Unregister(std::string_view name);
    // Removes every class, queued message and setting; then the default simulated classes
    // are registered again.
    void Reset();
    std::shared_ptr<SimClass> Find(std::string_view name) const;
    template <class C>
    std::shared_ptr<C> FindAs(std::string_view name) const {
        return std::dynamic_pointer_cast<C>(Find(name));
    }

    void SetDevice(DeviceSettings settings);
    DeviceSettings Device() const;
    // The settings with their empty fields filled in.
    std::string PackageName() const;
    std::string InternalPath() const;

  private:
    Runtime();
    void RegisterDefaults();
    mutable std::mutex lock_;
    std::map<std::string, std::shared_ptr<SimClass>, std::less<>> classes_;
    DeviceSettings device_;
};

// Calls; each throws JavaException for a missing class or method or a result of another type.
Value CallStaticValue(std::string_view className, std::string_view method, Args args = {});
template <class R = void, class... A>
R CallStatic(std::string_view className, std::string_view method, A&&... args) {
    return As<R>(CallStaticValue(className, method, Args{Value(std::forward<A>(args))...}), method);
}
std::shared_ptr<Object> New(std::string_view className, Args args = {});
Value GetStaticField(std::string_view className, std::string_view field);

// The engine's Java player class and its running activity (its static "currentActivity").
inline constexpr const char* kPlayerClass = "com.korvane.engine.GamePlayer";
std::shared_ptr<Object> CurrentActivity();

// A string message from Java to a method of a named scene object. Any thread: it is delivered
// on the main thread in a later frame, by the pump; an unknown object or method is logged and
// dropped then.
void SendMessageFromJava(std::string objectName, std::string method, std::string message);
// Makes the persistent object that delivers the messages, when the loaded scenes have none.
// Main thread; messages of an earlier engine run are dropped.
void InstallMessagePump();
// Delivers the queued messages that are due; main thread. The pump calls it every frame.
void DeliverMessages();

// ---- typed results ----

template <class R>
R As(const Value& value, std::string_view what) {
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_same_v<R, std::string>) {
        if (std::holds_alternative<std::monostate>(value)) return {};
        if (auto* s = std::get_if<std::string>(&value)) return *s;
    } else if constexpr (std::is_same_v<R, Value>) {
        return value;
    } else if constexpr (std::is_same_v<R, std::shared_ptr<Object>> ||
                         std::is_same_v<R, std::shared_ptr<Proxy>>) {
        if (std::holds_alternative<std::monostate>(value)) return nullptr;
        if (auto* o = std::get_if<R>(&value)) return *o;
    } else {
        if (auto* v = std::get_if<R>(&value)) return *v;
    }
    throw JavaException("java.lang.NoSuchMethodError: " + std::string(what) +
                        " has another result type");
}

}  // namespace java
