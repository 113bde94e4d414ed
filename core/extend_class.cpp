/*
 * Moves and colours UI elements, tolerating null ones. The position methods resolve the rectangle
 * through one helper and log an error when there is none, while the colour methods skip a null
 * target silently.
 */
#include "core/extend_class.h"

#include "platform/engine/log.h"

namespace Korvane::Core {
namespace {

engine::RectTransform* RectOf(const engine::Graphic* element) {
    return element ? element->rectTransform() : nullptr;
}

}  // namespace

void ExtendClass::SetUIPositionAn(engine::Graphic* element, engine::Vector2 position) {
    if (engine::RectTransform* rect = RectOf(element))
        rect->set_anchoredPosition(position);
    else
        engine::LogError("Not have RectTransform");
}

engine::Vector2 ExtendClass::GetUIPositionAn(engine::Graphic* element) {
    if (const engine::RectTransform* rect = RectOf(element)) return rect->anchoredPosition();
    engine::LogError("Not have RectTransform");
    return {};
}

void ExtendClass::SwapUIPositionAn(engine::Graphic* element1, engine::Graphic* element2) {
    engine::RectTransform* a = RectOf(element1);
    engine::RectTransform* b = RectOf(element2);
    // Both rectangles are checked before either is written, so a failed swap leaves no half-moved
    // pair.
    if (!a || !b) {
        engine::LogError("Swap Error!  Not have RectTransform");
        return;
    }
    // Saved first, because the next line overwrites it.
    const engine::Vector2 first = a->anchoredPosition();
    a->set_anchoredPosition(b->anchoredPosition());
    b->set_anchoredPosition(first);
}

void ExtendClass::SetColor(engine::Text* text, int r, int g, int b, int a) {
    // Nothing is clamped: 255 gives 1.0, 51 gives 0.2 and 510 gives 2.0.
    auto unit = [](int v) { return static_cast<float>(v) / 255.0f; };
    if (text) text->set_color({unit(r), unit(g), unit(b), unit(a)});
}

void ExtendClass::SetAlpha(engine::Image* image, int value) {
    if (image) image->set_alpha(static_cast<float>(value) / 255.0f);
}

}  // namespace Korvane::Core
