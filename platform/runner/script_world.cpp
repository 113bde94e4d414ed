/*
 * Answers an input script's questions from the live engine: targets are looked up in the loaded
 * scenes and turned into screen points, and settings go to the engine's preferences. Lookups by
 * type walk the object trees through FindActive and FindIn, while buttons are matched by their
 * click bindings. No result is kept between calls, so each answer reflects the scenes at that
 * moment. A target that cannot be found comes back as an empty optional.
 */
#include "platform/runner/script_world.h"

#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/selectable.h"

namespace runner {
namespace {

using engine::Component;
using engine::SceneObject;

// Depth-first, parents before children: the object's own components are tried first, then each
// subtree in order. An inactive or destroyed object ends the search of its whole branch. IsA also
// accepts derived types, so the component returned may be of a subclass of typeName.
Component* FindIn(const SceneObject& o, std::string_view typeName) {
    if (!o.activeInHierarchy() || o.destroyed()) return nullptr;
    for (const auto& c : o.components()) {
        if (c->destroyed()) continue;
        const engine::TypeInfo* t = engine::TypeRegistry::Get().Of(*c);
        if (t && t->IsA(typeName)) return c.get();
    }
    for (const auto& child : o.children())
        if (Component* hit = FindIn(*child, typeName)) return hit;
    return nullptr;
}

// The first component of that type on an active object, scenes in load order.
Component* FindActive(std::string_view typeName) {
    for (engine::Scene* s : engine::Engine::Get().loadedScenes())
        for (const auto& root : s->roots())
            if (Component* hit = FindIn(*root, typeName)) return hit;
    return nullptr;
}

// Coarse first, so an open screen is found in a few casts; fine enough at the end to find a
// gap of a few pixels between targets.
constexpr int kEmptySearchSteps[] = {64, 16, 4};

}  // namespace

engine::Vector2 SceneScriptWorld::ScreenCentre(const SceneObject& object) {
    if (const engine::RectTransform* rect = object.rectTransform()) {
        engine::Vector3 corners[4];
        rect->GetWorldCorners(corners);
        // Corners 0 and 2 lie diagonally opposite, so their average is the middle of the rect
        // wherever its pivot is: (100, 200) and (300, 260) give (200, 230).
        return ((corners[0] + corners[2]) * 0.5f).xy();
    }
    return object.transform()->position().xy();
}

std::optional<engine::Vector2> SceneScriptWorld::FindButton(std::string_view handler,
                                                            const engine::HandlerArg& arg) {
    // Only an argument the script names has to match; "tap H" takes H with any argument.
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>()) {
        for (const engine::PersistentCall& call : b->onClick.persistentCalls()) {
            if (call.handler != handler) continue;
            if (!std::holds_alternative<std::monostate>(arg) && call.arg != arg) continue;
            return ScreenCentre(*b->gameObject());
        }
    }
    return std::nullopt;
}

std::optional<engine::Vector2> SceneScriptWorld::FindComponent(std::string_view typeName) {
    if (Component* hit = FindActive(typeName)) return ScreenCentre(*hit->gameObject());
    return std::nullopt;
}

std::optional<engine::Vector2> SceneScriptWorld::FindAddress(std::string_view address,
                                                             engine::Vector2 local,
                                                             std::string* error) {
    // The split is at the first dot: "Panel.button" gives type Panel and field button, while
    // "Panel" leaves the field empty and the carrier itself becomes the target.
    const std::size_t dot = address.find('.');
    const std::string type(address.substr(0, dot));
    const std::string field(dot == std::string_view::npos ? "" : address.substr(dot + 1));
    // Every failure goes through here, so an empty result comes with its reason. The string is
    // written unconditionally: error must not be null.
    auto fail = [&](std::string why) -> std::optional<engine::Vector2> {
        *error = std::move(why);
        return std::nullopt;
    };
    if (!engine::TypeRegistry::Get().Find(type)) return fail(type + " is not a registered type");
    Component* carrier = FindActive(type);
    if (!carrier) return fail("no active object carries " + type);
    const SceneObject* target = carrier->gameObject();
    if (!field.empty()) {
        // The component's own class, so a field a derived class adds is found too.
        const engine::TypeInfo* info = engine::TypeRegistry::Get().Of(*carrier);
        const engine::FieldInfo* f = info ? info->FindField(field) : nullptr;
        if (!f) return fail(type + " has no field " + field);
        if (!f->object) return fail(std::string(address) + " is not a reference");
        // The field is read from the carrier that was found, so the target may sit anywhere in the
        // hierarchy. It therefore needs its own destroyed and active checks; those made by
        // FindActive cover only the carrier.
        target = f->object(*carrier);
        if (!target || target->destroyed())
            return fail(std::string(address) + " refers to nothing");
        if (!target->activeInHierarchy())
            return fail(std::string(address) + " refers to inactive " + target->name());
    }
    // The point is local to the target, so the target's transform is applied before the result is
    // read as screen pixels.
    return target->transform()->TransformPoint(engine::Vector3(local.x, local.y)).xy();
}

std::optional<engine::Vector2> SceneScriptWorld::FindEmptyPoint() {
    const engine::ScreenState& screen = engine::Engine::Get().screen();
    std::vector<engine::RaycastResult> hits;
    for (int step : kEmptySearchSteps) {
        // Starting at half a step probes cell centres: step 64 tries 32, 96, 160 and so on, step 4
        // tries 2, 6, 10. A screen side of 32 pixels or less has no centre at step 64 and is left
        // to the finer grids.
        for (int y = step / 2; y < screen.height; y += step) {
            for (int x = step / 2; x < screen.width; x += step) {
                const engine::Vector2 p(static_cast<float>(x), static_cast<float>(y));
                engine::RaycastAll(p, &hits);
                if (hits.empty()) return p;
            }
        }
    }
    return std::nullopt;
}

bool SceneScriptWorld::IsActive(std::string_view name) {
    return engine::FindObjectByName(name) ||
           engine::FindObjectByName(std::string(name) + "(Clone)");
}

std::optional<PrefValue> SceneScriptWorld::GetPref(std::string_view key) {
    engine::Prefs& prefs = engine::Engine::Get().prefs();
    const std::string k(key);
    if (!prefs.HasKey(k)) return std::nullopt;
    // The store keeps each value's type: a text read of an integer gives the default back.
    static const std::string kNotText = "\x01";
    // The marker is passed as the default, so getting it back means the value is not text. A
    // stored integer 5 yields the marker and is then read by GetInt, while a stored empty text
    // differs from the marker and is returned as text.
    std::string text = prefs.GetString(k, kNotText);
    if (text != kNotText) return text;
    return prefs.GetInt(k, 0);
}

void SceneScriptWorld::SetPref(std::string_view key, const PrefValue& value) {
    engine::Prefs& prefs = engine::Engine::Get().prefs();
    if (const int* i = std::get_if<int>(&value))
        prefs.SetInt(std::string(key), *i);
    else
        prefs.SetString(std::string(key), std::get<std::string>(value));
    // Saved after each write, so a script's setting does not wait for a later save by the game.
    prefs.Save();
}

}  // namespace runner
