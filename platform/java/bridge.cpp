/*
 * Routes Java calls to simulated classes and carries text messages back to scene objects. A call
 * such as CallStaticValue finds its class in the Runtime singleton and enters SimClass::Invoke,
 * which combines the test's script with the subclass's Answer. Messages take another path:
 * SendMessageFromJava queues them from any thread, and the pump made by InstallMessagePump drains
 * the queue on the main thread. Each class, the registry and the queue have their own mutex, and
 * Answer, MakeObject and message handlers are called with none of these taken here.
 */
#include "platform/java/bridge.h"

#include <deque>
#include <thread>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene_object.h"
#include "platform/java/sim_ads.h"
#include "platform/java/sim_analytics.h"
#include "platform/java/sim_classes.h"
#include "platform/java/sim_lang.h"
#include "platform/java/sim_user_file.h"

namespace java {

Value FunctionProxy::Invoke(std::string_view method, const Args& args) {
    auto it = methods_.find(method);
    if (it == methods_.end())
        throw JavaException("java.lang.NoSuchMethodError: " + interfaceName() + "." +
                            std::string(method));
    return it->second(args);
}

const std::string& Object::className() const {
    return class_->name();
}

void Object::Release() {
    // Counts an object once however often it is released, which HeldObjects relies on.
    if (released_) return;
    released_ = true;
    std::lock_guard guard(class_->lock_);
    ++class_->released_;
}

Value Object::CallValue(std::string_view method, Args args) {
    return class_->Invoke(this, method, args);
}

// ---- SimClass ----

void SimClass::Record(std::string_view method, bool isStatic, const Args& args) {
    std::lock_guard guard(lock_);
    // Call 4097 pushes out the first, so the record stays at 4096.
    if (calls_.size() >= kRecordLimit) calls_.pop_front();
    calls_.push_back({std::string(method), isStatic, args});
}

Value SimClass::Invoke(Object* self, std::string_view method, const Args& args) {
    // Recorded before anything can throw, so failed calls and unknown methods show up in Calls
    // too.
    Record(method, self == nullptr, args);
    {
        std::lock_guard guard(lock_);
        if (auto it = throws_.find(method); it != throws_.end()) throw JavaException(it->second);
    }
    // Runs without the lock: the mutex isn't recursive, so an Answer that called back into this
    // class would otherwise deadlock.
    std::optional<Value> result = Answer(self, method, args);
    if (!result)
        throw JavaException("java.lang.NoSuchMethodError: " + name_ + "." + std::string(method));
    std::lock_guard guard(lock_);
    // The scripted value is looked up only after Answer, which keeps the method's side effects. A
    // method that Answer doesn't know throws even when the script has a value for it.
    if (auto it = answers_.find(method); it != answers_.end()) return it->second;
    return *result;
}

// Constructors go by the name "<init>" in the record and in SetThrow; a value set with SetAnswer
// under that name isn't consulted here.
std::shared_ptr<Object> SimClass::Construct(const Args& args) {
    Record("<init>", false, args);
    {
        std::lock_guard guard(lock_);
        if (auto it = throws_.find("<init>"); it != throws_.end()) throw JavaException(it->second);
    }
    std::shared_ptr<Object> object = MakeObject(args);
    std::lock_guard guard(lock_);
    // Counted only once MakeObject has returned, so a constructor that throws adds nothing to
    // HeldObjects.
    ++made_;
    return object;
}

std::size_t SimClass::HeldObjects() const {
    std::lock_guard guard(lock_);
    return made_ - released_;
}

Value SimClass::GetStatic(std::string_view field) {
    std::optional<Value> value = StaticField(field);
    if (!value)
        throw JavaException("java.lang.NoSuchFieldError: " + name_ + "." + std::string(field));
    return *value;
}

std::shared_ptr<Object> SimClass::MakeObject(const Args&) {
    // shared_from_this needs a shared_ptr that already owns the class; without one it throws
    // std::bad_weak_ptr.
    return std::make_shared<Object>(shared_from_this());
}

std::optional<Value> SimClass::StaticField(std::string_view) {
    return std::nullopt;
}

void SimClass::SetAnswer(std::string method, Value value) {
    std::lock_guard guard(lock_);
    answers_[std::move(method)] = std::move(value);
}

void SimClass::SetThrow(std::string method, std::string message) {
    std::lock_guard guard(lock_);
    throws_[std::move(method)] = std::move(message);
}

void SimClass::ClearScript() {
    std::lock_guard guard(lock_);
    answers_.clear();
    throws_.clear();
}

std::vector<SimClass::Call> SimClass::Calls() const {
    std::lock_guard guard(lock_);
    // A copy made under the lock, so the caller can walk it while other threads go on recording.
    return {calls_.begin(), calls_.end()};
}

std::vector<SimClass::Call> SimClass::CallsOf(std::string_view method) const {
    std::vector<Call> out;
    std::lock_guard guard(lock_);
    for (const Call& c : calls_)
        if (c.method == method) out.push_back(c);
    return out;
}

void SimClass::ClearCalls() {
    std::lock_guard guard(lock_);
    calls_.clear();
}

// ---- Runtime ----

Runtime& Runtime::Get() {
    // Built on the first call, and the constructor runs the class factories; they must not call
    // Get() themselves, as the static is still being initialized.
    static Runtime runtime;
    return runtime;
}

Runtime::Runtime() {
    RegisterDefaults();
}

// Takes no lock itself: the constructor has no other users yet, and Reset already holds lock_,
// which a second locking would deadlock. When two groups share a class name, the later one stays.
void Runtime::RegisterDefaults() {
    for (auto& cls : MakeDefaultClasses())
        classes_[cls->name()] = std::move(cls);
    for (auto& cls : MakeAdClasses())
        classes_[cls->name()] = std::move(cls);
    classes_[SimUserFileClass::kName] = std::make_shared<SimUserFileClass>();
    for (auto& cls : MakeLangClasses())
        classes_[cls->name()] = std::move(cls);
    for (auto& cls : MakeAnalyticsClasses())
        classes_[cls->name()] = std::move(cls);
}

void Runtime::Register(std::shared_ptr<SimClass> cls) {
    std::lock_guard guard(lock_);
    // std::move is only a cast, so cls is still valid when its name is read for the key; the
    // pointer moves in the assignment itself.
    classes_[cls->name()] = std::move(cls);
}

void Runtime::Unregister(std::string_view name) {
    std::lock_guard guard(lock_);
    if (auto it = classes_.find(name); it != classes_.end()) classes_.erase(it);
}

namespace {

struct Message {
    std::string object;
    std::string method;
    std::string text;
    std::uint64_t due;  // delivered once this many frames have ended
};

// The lock guards every other field. Until InstallMessagePump sets mainThread it matches no
// thread, so each sender is treated as a foreign one.
struct MessageQueue {
    std::mutex lock;
    std::deque<Message> messages;
    std::uint64_t runId = 0;
    std::uint64_t framesEnded = 0;
    std::thread::id mainThread;
};

MessageQueue& Queue() {
    static MessageQueue q;
    return q;
}

}  // namespace

void Runtime::Reset() {
    {
        // The queue's lock is let go before the registry's is taken, so the two are not nested.
        // The run id, frame count and main thread stay as they were.
        std::lock_guard guard(Queue().lock);
        Queue().messages.clear();
    }
    std::lock_guard guard(lock_);
    classes_.clear();
    device_ = {};
    RegisterDefaults();
}

std::shared_ptr<SimClass> Runtime::Find(std::string_view name) const {
    std::lock_guard guard(lock_);
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second;
}

void Runtime::SetDevice(DeviceSettings settings) {
    std::lock_guard guard(lock_);
    device_ = std::move(settings);
}

DeviceSettings Runtime::Device() const {
    std::lock_guard guard(lock_);
    return device_;
}

std::string Runtime::PackageName() const {
    // Device() answers a copy, so the engine is asked with no lock held.
    std::string name = Device().packageName;
    return name.empty() ? engine::Application::identifier() : name;
}

std::string Runtime::InternalPath() const {
    std::string path = Device().internalPath;
    return path.empty() ? engine::Application::persistentDataPath() + "/internal" : path;
}

// ---- calls ----

static std::shared_ptr<SimClass> ClassOrThrow(std::string_view className) {
    auto cls = Runtime::Get().Find(className);
    if (!cls) throw JavaException("java.lang.ClassNotFoundException: " + std::string(className));
    return cls;
}

Value CallStaticValue(std::string_view className, std::string_view method, Args args) {
    return ClassOrThrow(className)->Invoke(nullptr, method, args);
}

std::shared_ptr<Object> New(std::string_view className, Args args) {
    return ClassOrThrow(className)->Construct(args);
}

Value GetStaticField(std::string_view className, std::string_view field) {
    return ClassOrThrow(className)->GetStatic(field);
}

std::shared_ptr<Object> CurrentActivity() {
    return As<std::shared_ptr<Object>>(GetStaticField(kPlayerClass, "currentActivity"),
                                       "currentActivity");
}

// ---- messages ----

namespace {

// Delivery comes in Update and the count rises in LateUpdate. With 7 frames ended, a message sent
// by a handler during delivery gets due 8; LateUpdate makes the count 8, and the next frame's
// Update delivers it. One from another thread gets 7 and goes out at the next delivery.
class JavaMessagePump : public engine::Component {
  public:
    void Update() override { DeliverMessages(); }
    void LateUpdate() override {
        std::lock_guard guard(Queue().lock);
        ++Queue().framesEnded;
    }
};

constexpr const char* kPumpName = "JavaMessagePump";

}  // namespace

void SendMessageFromJava(std::string objectName, std::string method, std::string message) {
    MessageQueue& q = Queue();
    std::lock_guard guard(q.lock);
    // A message the main thread sends inside a frame waits for the next frame, as it would
    // from Java; the frame flag is only read on the main thread.
    std::uint64_t due = q.framesEnded;
    if (std::this_thread::get_id() == q.mainThread) {
        engine::Engine* current = engine::Engine::Current();
        if (current && current->inFrame()) ++due;
    }
    q.messages.push_back({std::move(objectName), std::move(method), std::move(message), due});
}

void InstallMessagePump() {
    engine::Engine* current = engine::Engine::Current();
    if (!current) return engine::LogError("Java messages: no engine to deliver them");
    {
        std::lock_guard guard(Queue().lock);
        // Messages and count are reset together: a leftover message due at 900 would otherwise
        // wait for 900 frames of the new run.
        if (Queue().runId != current->runId()) {
            Queue().messages.clear();
            Queue().runId = current->runId();
            Queue().framesEnded = 0;
        }
        Queue().mainThread = std::this_thread::get_id();
    }
    // Makes repeated calls harmless. The check is by name alone, so any object found under this
    // name counts as the pump.
    if (engine::FindObjectByName(kPumpName)) return;
    engine::SceneObject* pump = engine::SceneObject::Create(kPumpName);
    pump->AddComponent<JavaMessagePump>();
    engine::DontDestroyOnLoad(pump);
}

void DeliverMessages() {
    std::deque<Message> batch;
    {
        MessageQueue& q = Queue();
        std::lock_guard guard(q.lock);
        std::deque<Message> later;
        // Splits the queue in one pass that keeps the sending order in both parts; messages not
        // yet due go back for a later frame.
        for (Message& m : q.messages)
            (m.due <= q.framesEnded ? batch : later).push_back(std::move(m));
        q.messages.swap(later);
    }
    // Handlers run after the lock is released, since one may call SendMessageFromJava, which takes
    // the same mutex.
    for (const Message& m : batch) {
        // Looked up for each message, as an earlier handler in the batch may have created or
        // removed the object.
        engine::SceneObject* target = engine::FindObjectByName(m.object);
        if (!target) {
            engine::LogWarning("Java message " + m.method + " to unknown object " + m.object +
                               " dropped");
            continue;
        }
        // The batch has already left the queue, so an exception escaping here would lose the
        // messages after this one.
        try {
            if (!engine::SendMessage(target, m.method, m.text))
                engine::LogWarning("Java message " + m.method + " unknown on " + m.object +
                                   ", dropped");
        } catch (const std::exception& e) {
            engine::LogException(e.what(), "Java message " + m.object + "." + m.method);
        }
    }
}

}  // namespace java
