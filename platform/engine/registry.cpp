/*
 * Maps type names to descriptions of components, and uses them to create components, find their
 * fields and call their handlers by name. Types refer to their base by name, and lookups climb
 * that chain from the most derived type upwards. Messages go from an object to its components,
 * then through the handler table, where the argument is fitted to what the handler takes. The
 * readers at the end turn JSON lists and colour texts into values and report failure through a
 * message.
 */
#include "platform/engine/registry.h"

#include <charconv>
#include <optional>

#include "platform/engine/log.h"
#include "platform/engine/text.h"

namespace engine {

const char* AssetTypeName(AssetType type) {
    switch (type) {
        case AssetType::Text:
            return "text";
        case AssetType::Texture:
            return "texture";
        case AssetType::Sprite:
            return "sprite";
        case AssetType::Audio:
            return "audio";
        case AssetType::Font:
            return "font";
        case AssetType::Template:
            return "template";
    }
    // Reached only by a value outside the enumerators handled above.
    return "asset";
}

// Resolved at each call, so a base may be registered after the types derived from it. Null means
// either no base or one that isn't registered, and both end the climb.
const TypeInfo* TypeInfo::baseInfo() const {
    return base.empty() ? nullptr : TypeRegistry::Get().Find(base);
}

// A type counts as its own kind, so DerivedFrom(base) also returns base itself when it is
// registered.
bool TypeInfo::IsA(std::string_view typeName) const {
    for (const TypeInfo* t = this; t; t = t->baseInfo())
        if (t->name == typeName) return true;
    return false;
}

// The nearest declaration wins: a field named again in a derived type hides the one in its base.
// FindHandler follows the same rule.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const TypeInfo* t = this; t; t = t->baseInfo())
        for (auto& f : t->fields)
            if (f.name == field) return &f;
    return nullptr;
}

const HandlerInfo* TypeInfo::FindHandler(std::string_view handler) const {
    for (const TypeInfo* t = this; t; t = t->baseInfo())
        for (auto& h : t->handlers)
            if (h.name == handler) return &h;
    return nullptr;
}

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

// Adding a name a second time replaces the earlier description.
void TypeRegistry::Add(TypeInfo info) {
    std::string name = info.name;
    types_[name] = std::move(info);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
}

// The pointers lead into the registry's own entries; callers must not delete them.
std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : types_)
        out.push_back(&t);
    return out;
}

std::vector<const TypeInfo*> TypeRegistry::DerivedFrom(std::string_view base) const {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : types_)
        if (t.IsA(base)) out.push_back(&t);
    return out;
}

// object must not be null, as its name goes into the error message. A registered type without a
// factory is reported just like an unknown one.
Component* TypeRegistry::AddComponent(SceneObject* object, std::string_view typeName) const {
    const TypeInfo* t = Find(typeName);
    if (!t || !t->factory) {
        LogError("Unknown component type '" + std::string(typeName) + "' on " + object->name());
        return nullptr;
    }
    return object->AddComponent(t->factory());
}

void TypeRegistry::AddStartupHook(StartupMoment moment, std::string name,
                                  std::function<void()> hook) {
    hooks_.push_back({moment, std::move(name), std::move(hook)});
}

// The hooks stay in the registry and are passed on in the order they were added, so another engine
// can receive them too.
void TypeRegistry::InstallStartupHooks(Engine& engine) const {
    for (auto& h : hooks_)
        engine.AddStartupHook(h.moment, h.name, h.fn);
}

// True means a handler was found, even if it threw: the exception is logged and goes no further.
// Only exceptions derived from std::exception are caught.
bool InvokeHandler(Component& component, std::string_view method, const HandlerArg& arg) {
    const TypeInfo* t = TypeRegistry::Get().Of(component);
    const HandlerInfo* h = t ? t->FindHandler(method) : nullptr;
    if (!h) return false;
    HandlerArg actual = arg;
    if (h->arg == HandlerInfo::Arg::Int) {
        if (auto* s = std::get_if<std::string>(&arg)) {
            int v = 0;
            // Reads leading digits and ignores the rest: "12px" gives 12. Text without a number at
            // the front, or one too large for int, leaves v at 0.
            std::from_chars(s->data(), s->data() + s->size(), v);
            actual = v;
        }
    } else if (h->arg == HandlerInfo::Arg::String) {
        if (auto* i = std::get_if<int>(&arg)) actual = std::to_string(*i);
    }
    try {
        h->call(component, actual);
    } catch (const std::exception& e) {
        LogException(e.what(), std::string(method) + " of " + component.name());
    }
    return true;
}

bool SendMessage(SceneObject* object, std::string_view method, const HandlerArg& arg) {
    if (!object) return false;
    // Works on weak handles because a handler may add or destroy components, which would upset a
    // loop over the live list. A component that has died in the meantime reads as null and is
    // skipped.
    std::vector<Ref<Component>> comps;
    for (auto& c : object->components())
        comps.emplace_back(c.get());
    // Stops at the first component that has the handler; later ones don't get the message.
    for (auto& ref : comps)
        if (Component* c = ref.get(); c && InvokeHandler(*c, method, arg)) return true;
    // Reached only when no handler ran, so none can have destroyed object before its name is read.
    LogError("SendMessage " + std::string(method) + " has no receiver on " + object->name());
    return false;
}

// out may be partly written on failure: [1, "x", 3] stores the 1 before it stops. Callers should
// read into a temporary. An n of 0 is reported as an error, as success is only returned after the
// last number.
bool ReadFloats(const Json& v, float* out, std::size_t n, std::string* error) {
    if (v.is_array() && v.size() == n) {
        for (std::size_t i = 0; i < n; ++i) {
            if (!v[i].is_number()) break;
            out[i] = v[i].get<float>();
            if (i + 1 == n) return true;
        }
    }
    *error = "expected a list of " + std::to_string(n) + " numbers";
    return false;
}

bool FieldCodec<Color>::Read(Color& o, const Json& v, BindContext&, std::string* e) {
    // [r, g, b] or [r, g, b, a] in 0..1, or an HTML colour text ("#RRGGBB", "#RRGGBBAA", a
    // colour name).
    if (v.is_string()) {
        if (std::optional<Color> c = ParseHtmlColor(v.get_ref<const std::string&>())) {
            o = *c;
            return true;
        }
        *e = "expected a colour like #RRGGBB";
        return false;
    }
    // Filled first and copied to o only on success, so a bad list leaves the colour as it was.
    float f[4] = {1, 1, 1, 1};
    // The size is tested first so that longer lists go on to the four-number form. [1, 0, 0]
    // becomes opaque red, with alpha 1.
    if (v.is_array() && v.size() == 3 && ReadFloats(v, f, 3, e)) {
        o = {f[0], f[1], f[2], 1};
        return true;
    }
    if (!ReadFloats(v, f, 4, e)) return false;
    o = {f[0], f[1], f[2], f[3]};
    return true;
}

}  // namespace engine
