// A few more colour and position operations on UI elements: the anchored position of an
// element's rectangle, text colours from 0..255 values, and child components by path.
#pragma once

#include <string_view>

#include "platform/engine/math.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/graphic.h"

namespace Korvane::Core {

class ExtendClass {
  public:
    // The component T of the child at the relative path "a/b" below obj's object.
    template <class T>
    static T* GetComponent(const engine::Component* obj, std::string_view path) {
        return obj ? GetComponent<T>(obj->gameObject(), path) : nullptr;
    }
    template <class T>
    static T* GetComponent(const engine::SceneObject* obj, std::string_view path) {
        engine::SceneObject* child = obj ? obj->Find(path) : nullptr;
        return child ? child->GetComponent<T>() : nullptr;
    }

    // An element without a rectangle logs "Not have RectTransform" (and reads as zero).
    static void SetUIPositionAn(engine::Graphic* element, engine::Vector2 position);
    static engine::Vector2 GetUIPositionAn(engine::Graphic* element);
    // When either has no rectangle: "Swap Error!  Not have RectTransform", and nothing moves.
    static void SwapUIPositionAn(engine::Graphic* element1, engine::Graphic* element2);

    // Each value over 255.
    static void SetColor(engine::Text* text, int r, int g, int b, int a);
    // value over 255, not clamped.
    static void SetAlpha(engine::Image* image, int value);
    static bool IsNull(std::string_view text) { return text.empty(); }
};

}  // namespace Korvane::Core
