/*
 * Fits each root canvas to the screen and answers whether canvas groups let an object be
 * interacted with. A canvas joins the event system's list when enabled, which then polls it
 * through RefreshIfChanged; a refit runs only when the screen size or the factor differs from the
 * last fit. The factor comes from an enabled scaler on the same object, else from the canvas's
 * stored value.
 */
#include "platform/engine/ui/canvas.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/event_system.h"

namespace engine {

void Canvas::Describe(ClassBuilder<Canvas>& c) {
    c.field("sortingOrder", &Canvas::sortingOrder);
}

// The walk starts at the parent, so the canvas doesn't count itself. A disabled canvas above still
// makes this one nested.
bool Canvas::isRootCanvas() const {
    for (SceneObject* o = gameObject()->parent(); o; o = o->parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

// Refresh stores the factor it used, so once a scaler is disabled the canvas keeps the last fitted
// factor.
float Canvas::FactorNow() const {
    const ScreenState& s = Engine::Get().screen();
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        return scaler->ScaleFactorFor({static_cast<float>(s.width), static_cast<float>(s.height)});
    return scaleFactor_;
}

void Canvas::Refresh() {
    RectTransform* rt = rectTransform();
    if (!rt || !isRootCanvas()) return;
    const ScreenState& s = Engine::Get().screen();
    Vector2 screen{static_cast<float>(s.width), static_cast<float>(s.height)};
    float f = FactorNow();
    // Written as a negation so that NaN is caught as well as zero and negatives.
    if (!(f > 0)) {
        LogWarning("Canvas " + name() + ": scale factor " + std::to_string(f) + " taken as 1");
        f = 1;
    }
    scaleFactor_ = f;
    fittedScreen_ = screen;
    fittedFactor_ = f;
    // On a 1280x2272 screen with factor 2 the rect is 640x1136 units, and the local scale of 2
    // brings it back to 1280x2272 pixels.
    rt->SetRootSize(screen / f);
    rt->set_localScale({f, f, 1});
    rt->set_localEulerAngles({});
    // The pivot sits where it falls on the screen, so the rect spans the screen exactly.
    rt->set_position({rt->pivot().x * screen.x, rt->pivot().y * screen.y, 0});
}

void Canvas::RefreshIfChanged() {
    const ScreenState& s = Engine::Get().screen();
    Vector2 screen{static_cast<float>(s.width), static_cast<float>(s.height)};
    if (screen != fittedScreen_ || FactorNow() != fittedFactor_) Refresh();
}

void Canvas::OnEnable() {
    if (!rectTransform())
        LogWarning("Canvas " + name() + " is not on a UI object; it won't fit the screen");
    Engine::Get().eventSystems().AddCanvas(this);
    Refresh();
}

void Canvas::OnDisable() {
    Engine::Get().eventSystems().RemoveCanvas(this);
}

void CanvasScaler::Describe(ClassBuilder<CanvasScaler>& c) {
    c.field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .field("referenceResolution", &CanvasScaler::referenceResolution)
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

float CanvasScaler::ScaleFactorFor(Vector2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return 1;
    // Keeps the divisions and logarithms below defined.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1;
    // Blending in log space keeps the result between the two ratios by proportion, so a
    // screen twice as wide and half as high scales by 1 at an even match.
    float w = std::log2(screen.x / referenceResolution.x);
    float h = std::log2(screen.y / referenceResolution.y);
    // With reference 640x1136, a 1280x1136 screen gives w = 1 and h = 0; a match of 0.5 yields
    // 2^0.5, about 1.41.
    return std::exp2(Lerp(w, h, Clamp01(matchWidthOrHeight)));
}

void CanvasScaler::OnEnable() {
    if (auto* canvas = GetComponent<Canvas>(); canvas && canvas->isActiveAndEnabled())
        canvas->Refresh();
}

void CanvasGroup::Describe(ClassBuilder<CanvasGroup>& c) {
    c.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

bool CanvasGroup::AllowsInteraction(const SceneObject* object) {
    for (const SceneObject* o = object; o; o = o->parent()) {
        bool stop = false;
        for (auto* g : o->GetComponents<CanvasGroup>()) {
            if (!g->isActiveAndEnabled()) continue;
            if (!g->interactable) return false;
            // Only noted here, as another group on the same object may still refuse.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return true;
    }
    return true;
}

}  // namespace engine
