// A scroll view: dragging moves the content inside the viewport, kept in bounds per the
// movement type. The content is a child of the viewport, neither scaled nor turned.
#pragma once

#include "platform/engine/registry.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/ui_event.h"

namespace engine {

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
    ENGINE_TYPE(ScrollRect, Component)
  public:
    // Unrestricted moves freely; Elastic lets the content overshoot while dragged (more
    // stiffly the further) and springs it back after; Clamped never leaves the bounds.
    enum class MovementType { Unrestricted, Elastic, Clamped };
    static void Describe(ClassBuilder<ScrollRect>& c);

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // none: the scroll rect's own rect
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;          // seconds the spring back takes, roughly
    UIEvent<Vector2> onValueChanged;  // with the normalized position

    // 0 shows the content's left (bottom) edge, 1 its right (top) edge. Content no larger
    // than the viewport reads 0 (or 1 when it sits past the viewport's start).
    Vector2 normalizedPosition() const { return {NormalizedAt(0), NormalizedAt(1)}; }
    void set_normalizedPosition(Vector2 v) {
        SetNormalizedAt(0, v.x);
        SetNormalizedAt(1, v.y);
    }
    float horizontalNormalizedPosition() const { return NormalizedAt(0); }
    void set_horizontalNormalizedPosition(float v) { SetNormalizedAt(0, v); }
    float verticalNormalizedPosition() const { return NormalizedAt(1); }
    void set_verticalNormalizedPosition(float v) { SetNormalizedAt(1, v); }
    bool dragging() const { return dragging_; }

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void LateUpdate() override;
    void OnDisable() override;

  private:
    RectTransform* View() const;
    Rect ViewBounds() const;
    Rect ContentBounds() const;  // in the viewport's space, at least the viewport's size
    Vector2 OffsetToBounds(Vector2 delta) const;
    float NormalizedAt(int axis) const;
    void SetNormalizedAt(int axis, float value);
    void SetContentPosition(Vector2 anchored);

    bool dragging_ = false;
    Vector2 pointerStart_;
    Vector2 contentStart_;
    Vector2 velocity_;
};

}  // namespace engine
