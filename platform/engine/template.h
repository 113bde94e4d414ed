// Object templates: making scene objects and their components from a JSON tree, and cloning
// objects.
//
// The form of one object (every key optional except the component "type"):
//   { "name": "Window", "active": true,
//     "rect": {"anchorMin": [0.5,0.5], "anchorMax": [0.5,0.5], "pivot": [0.5,0.5],
//              "pos": [0,0], "size": [100,100], "z": 0},   // a UI object (RectTransform)
//     "position": [0,0,0],                                  // or a plain Transform
//     "rotation": [0,0,0], "scale": [1,1,1],                // local Euler degrees, scale
//     "components": [ {"type": "Image", "enabled": true, "color": "#FF0000FF",
//                      "sprite": {"bundle": "textures", "name": "button"}},
//                     {"type": "Window", "m_Title": {"ref": "Title"}} ],
//     "children": [ ...objects of the same form... ] }
// A component's keys other than "type" and "enabled" are registered fields (TypeRegistry),
// read by their FieldCodec. References: {"ref": "a/b"} is the object at that path below the
// template root inside the copy being made ("" is the root itself), so references into the
// template land in the copy; {"bundle": b, "name": n} and {"resource": path} are assets,
// found through the asset resolver.
//
// The whole copy is made inactive, then its fields are bound, then it wakes top-down, so each
// Awake sees its fields set and references may point anywhere in the template. An unknown type
// or field, or a value that doesn't fit, is logged and skipped; a malformed tree (not an
// object, children or components not lists, a component without a type, a bad transform
// value) makes nothing and logs an error.
//
// Cloning an existing object (Instantiate(SceneObject*)):
//   - made from a template: its subtree is made again from the template's JSON (references
//     inside the subtree land in the copy, references outside it keep pointing at the
//     original's objects), then the original's current name, active flag and transform are
//     applied at the root. Changes made at run time below the root (field values, added or
//     removed children) are not carried.
//   - not made from a template: only the hierarchy, transforms and active flags are copied,
//     with a warning when components were left behind; template-made objects inside it are
//     cloned by the rule above.
// The copy's root is named "<name>(Clone)"; its transform values are local to the new parent.
#pragma once

#include <concepts>
#include <functional>
#include <memory>

#include "platform/engine/asset.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene_object.h"

namespace engine {

// Finds the asset an asset reference names. Set once at start by the game (bundles and
// resources); with none set every asset reference reads as missing.
using AssetResolver = std::function<std::shared_ptr<Asset>(const Json& ref, AssetType type)>;
void SetAssetResolver(AssetResolver resolver);

// worldPositionStays: the template's root transform is taken as world values rather than
// values local to the parent.
SceneObject* Instantiate(const ObjectTemplate& t, SceneObject* parent = nullptr,
                         bool worldPositionStays = false);
// Like the above; the copy keeps the shared template instead of a copy of its JSON.
SceneObject* Instantiate(const std::shared_ptr<const ObjectTemplate>& t,
                         SceneObject* parent = nullptr, bool worldPositionStays = false);
SceneObject* InstantiateFromJson(const Json& root, SceneObject* parent = nullptr);

SceneObject* Instantiate(SceneObject* original, SceneObject* parent = nullptr);

// Clones the component's object; returns the copy's component of the same type (the same one
// of several), or none when the copy has no such component.
template <class T>
requires std::derived_from<T, Component> T* Instantiate(T* component,
                                                        SceneObject* parent = nullptr) {
    if (!component) return nullptr;
    SceneObject* original = component->gameObject();
    SceneObject* copy = Instantiate(original, parent);
    if (!copy) return nullptr;
    auto mine = original->GetComponents<T>();
    auto theirs = copy->GetComponents<T>();
    for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i)
        if (mine[i] == component) return theirs[i];
    return nullptr;
}

}  // namespace engine
