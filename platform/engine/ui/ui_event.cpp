/*
 * Reads the calls a template binds to an event and runs them by handler name. Targets are resolved
 * once, while reading, so a bad path fails there; the reference is checked again at each event
 * because the object may be gone by then.
 */
#include "platform/engine/ui/ui_event.h"

namespace engine {

void InvokePersistentCall(const PersistentCall& call, const HandlerArg& eventArg) {
    SceneObject* target = call.target.get();
    if (!target) {
        LogError("UI event call " + call.handler + ": its target object is gone");
        return;
    }
    // The call's fixed argument wins; monostate means it has none, and the event's own is passed.
    const HandlerArg& arg = std::holds_alternative<std::monostate>(call.arg) ? eventArg : call.arg;
    // A handler may destroy or remove components, so the loop walks its own list of references and
    // skips those that have become empty.
    std::vector<Ref<Component>> components;
    for (auto& c : target->components())
        components.emplace_back(c.get());
    for (auto& ref : components)
        if (Component* c = ref.get(); c && InvokeHandler(*c, call.handler, arg)) return;
    LogError("UI event call " + call.handler + ": no component on " + target->name() +
             " has that handler");
}

bool ReadPersistentCalls(const Json& v, BindContext& ctx, std::vector<PersistentCall>* out,
                         std::string* error) {
    // An explicit null means no calls, which is how a template empties the list.
    if (v.is_null()) {
        out->clear();
        return true;
    }
    if (!v.is_array()) {
        *error = "expected a list of calls";
        return false;
    }
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Json& item = v[i];
        std::string where = "call " + std::to_string(i) + ": ";
        if (!item.is_object()) {
            *error = where + "expected an object with target and handler";
            return false;
        }
        auto handler = item.find("handler");
        if (handler == item.end() || !handler->is_string() || handler->get<std::string>().empty()) {
            *error = where + "needs a handler name";
            return false;
        }
        auto target = item.find("target");
        if (target == item.end() || !(target->is_string() || target->is_object())) {
            *error = where + "needs a target path";
            return false;
        }
        // A string target is wrapped as {"ref": "Path"}; an object is handed to ResolveObject as
        // it stands.
        Json ref = *target;
        if (target->is_string()) {
            ref = Json::object();
            ref["ref"] = *target;
        }
        PersistentCall call;
        call.target = ctx.ResolveObject(ref);
        if (!call.target) {
            *error = where + "no object at " + target->dump();
            return false;
        }
        call.handler = handler->get<std::string>();
        if (auto arg = item.find("arg"); arg != item.end() && !arg->is_null()) {
            // A fraction such as 1.5 or a bool fails here and ends in the error below.
            if (arg->is_number_integer()) {
                call.arg = arg->get<int>();
            } else if (arg->is_string()) {
                call.arg = arg->get<std::string>();
            } else {
                *error = where + "arg must be an int or a string";
                return false;
            }
        }
        // Calls are appended as they are read, so an error in call 2 leaves calls 0 and 1 in out.
        // The UIEvent codec therefore reads into a local list and drops it on failure.
        out->push_back(std::move(call));
    }
    return true;
}

}  // namespace engine
