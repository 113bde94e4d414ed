// Events of UI elements (a button's click, a toggle's change): calls bound in templates by
// handler name, then listeners added by code.
//
// Template form of an event field, a list of calls:
//   "onClick": [{"target": "Path/From/Template/Root", "handler": "Btn_Start", "arg": 3}]
// "target" "" is the template root; "arg" (an int or a string) is optional. Without one, an
// event with a single int, bool or string argument passes that on.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene_object.h"

namespace engine {

// A call bound by name: the handler runs on the first component of the target that has it.
struct PersistentCall {
    Ref<SceneObject> target;
    std::string handler;
    HandlerArg arg;  // fixed argument; none passes the event's own (if it has one)
};

// Runs one call; logged when the target is gone or none of its components has the handler.
void InvokePersistentCall(const PersistentCall& call, const HandlerArg& eventArg);
// Reads the template form above.
bool ReadPersistentCalls(const Json& v, BindContext& ctx, std::vector<PersistentCall>* out,
                         std::string* error);

template <class... Args>
class UIEvent {
  public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }

    const std::vector<PersistentCall>& persistentCalls() const { return calls_; }
    void AddPersistentCall(PersistentCall call) { calls_.push_back(std::move(call)); }
    void SetPersistentCalls(std::vector<PersistentCall> calls) { calls_ = std::move(calls); }

    // Persistent calls first, then listeners; a throwing listener is logged and the rest run.
    void Invoke(Args... args) {
        if (!calls_.empty()) {
            HandlerArg eventArg = EventArg(args...);
            auto calls = calls_;
            for (auto& call : calls)
                InvokePersistentCall(call, eventArg);
        }
        auto listeners = listeners_;
        for (auto& listener : listeners) {
            if (!listener) continue;
            try {
                listener(args...);
            } catch (const std::exception& e) {
                LogException(e.what(), "UI event listener");
            }
        }
    }

  private:
    static HandlerArg EventArg() { return {}; }
    template <class A>
    static HandlerArg EventArg(const A& a) {
        if constexpr (std::is_integral_v<A> || std::is_enum_v<A>)
            return static_cast<int>(a);
        else if constexpr (std::is_convertible_v<A, std::string>)
            return std::string(a);
        else
            return {};
    }
    template <class A, class B, class... Rest>
    static HandlerArg EventArg(const A&, const B&, const Rest&...) {
        return {};
    }

    std::vector<PersistentCall> calls_;
    std::vector<Listener> listeners_;
};

using ClickEvent = UIEvent<>;

// A template replaces the persistent calls; listeners added by code stay.
template <class... Args>
struct FieldCodec<UIEvent<Args...>> {
    static bool Read(UIEvent<Args...>& out, const Json& v, BindContext& ctx, std::string* error) {
        std::vector<PersistentCall> calls;
        if (!ReadPersistentCalls(v, ctx, &calls, error)) return false;
        out.SetPersistentCalls(std::move(calls));
        return true;
    }
};

}  // namespace engine
