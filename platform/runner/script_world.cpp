#include "script_world.h"

#include "engine.h"
#include "prefs.h"
#include "transform.h"
#include "ui/selectable.h"

namespace runner {
namespace {

using engine::Component;
using engine::SceneObject;

const SceneObject* FindCarrier(const SceneObject& o, std::string_view typeName) {
    if (!o.activeInHierarchy() || o.destroyed()) return nullptr;
    for (const auto& c : o.components()) {
        if (c->destroyed()) continue;
        const engine::TypeInfo* t = engine::TypeRegistry::Get().Of(*c);
        if (t && t->IsA(typeName)) return &o;
    }
    for (const auto& child : o.children())
        if (const SceneObject* hit = FindCarrier(*child, typeName)) return hit;
    return nullptr;
}

}  // namespace

engine::Vector2 SceneScriptWorld::ScreenCentre(const SceneObject& object) {
    if (const engine::RectTransform* rect = object.rectTransform()) {
        engine::Vector3 corners[4];
        rect->GetWorldCorners(corners);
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
    for (engine::Scene* s : engine::Engine::Get().loadedScenes())
        for (const auto& root : s->roots())
            if (const SceneObject* hit = FindCarrier(*root, typeName)) return ScreenCentre(*hit);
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
    prefs.Save();
}

}  // namespace runner
