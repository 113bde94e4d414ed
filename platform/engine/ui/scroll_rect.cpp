/*
 * Keeps a content rect inside a view rect while it is dragged, set by normalized position or
 * springing back. Everything is measured in the view's local space, and OffsetToBounds gives the
 * correction that both the drag and the per-frame step apply. A drag must begin with OnBeginDrag,
 * which stores the start points OnDrag works from; LateUpdate stands aside until OnEndDrag or
 * OnDisable clears dragging_. Every move of the content goes through SetContentPosition, which
 * fires onValueChanged.
 */
#include "platform/engine/ui/scroll_rect.h"

#include <cmath>

#include "platform/engine/engine.h"

namespace engine {
namespace {

// How far an overshoot shows while dragged: less and less as it grows, never a full view.
float RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0) return 0;
    // In a view of 100, an overshoot of 100 shows as (1 - 1/1.55) * 100, about 35.5, and one of
    // 1000 as about 84.6. The sign of the overshoot is kept.
    return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize *
           (overStretch < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards the target.
float SmoothDamp(float current, float target, float* velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when elasticity is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x), so a long frame still lands between start and target when starting at
    // rest. With smoothTime 0.1 and dt 0.02, x is 0.4 and decay about 0.67; a distance of 10 at
    // rest shrinks to 10 * 1.4 * 0.67, about 9.4.
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (*velocity + omega * change) * dt;
    *velocity = (*velocity - omega * temp) * decay;
    return target + (change + temp) * decay;
}

}  // namespace

void ScrollRect::Describe(ClassBuilder<ScrollRect>& c) {
    c.field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("movementType", &ScrollRect::movementType)
        .field("elasticity", &ScrollRect::elasticity)
        .field("onValueChanged", &ScrollRect::onValueChanged);
}

RectTransform* ScrollRect::View() const {
    RectTransform* v = viewport.get();
    return v ? v : rectTransform();
}

Rect ScrollRect::ViewBounds() const {
    RectTransform* v = View();
    return v ? v->rect() : Rect{};
}

Rect ScrollRect::ContentBounds() const {
    RectTransform* c = content.get();
    RectTransform* v = View();
    if (!c || !v) return {};
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (Vector3 w : corners) {
        Vector2 p = v->InverseTransformPoint(w).xy();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    Rect b{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    // Content smaller than the view counts as view-sized, placed by its pivot, so it has
    // nowhere to scroll and rests where its pivot puts it.
    Rect view = ViewBounds();
    Vector2 pivot = c->pivot();
    // Content 60 wide in a view of 100 grows by 40: a pivot of 0 adds it all on the right, 0.5
    // adds 20 on each side.
    if (b.width < view.width) {
        b.x -= (view.width - b.width) * pivot.x;
        b.width = view.width;
    }
    if (b.height < view.height) {
        b.y -= (view.height - b.height) * pivot.y;
        b.height = view.height;
    }
    return b;
}

Vector2 ScrollRect::OffsetToBounds(Vector2 delta) const {
    Vector2 offset;
    // A zero offset means neither the drag nor LateUpdate corrects anything.
    if (movementType == MovementType::Unrestricted) return offset;
    Rect b = ContentBounds();
    Rect v = ViewBounds();
    // Tests a move before it is made. Adding an anchored-position delta to view-space bounds works
    // only because the content is neither scaled nor turned.
    b.x += delta.x;
    b.y += delta.y;
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        // A negative minOffset is a gap at the view's left or bottom, a positive maxOffset one at
        // its right or top. With the view at 0..100 and content at 10..310, the offset is -10.
        // Content bounds are at least view-sized, so both gaps can't be open at once.
        float minOffset = v.min()[axis] - b.min()[axis];
        float maxOffset = v.max()[axis] - b.max()[axis];
        if (minOffset < -0.001f)
            offset[axis] = minOffset;
        else if (maxOffset > 0.001f)
            offset[axis] = maxOffset;
    }
    return offset;
}

float ScrollRect::NormalizedAt(int axis) const {
    Rect b = ContentBounds();
    Rect v = ViewBounds();
    float hidden = b.size()[axis] - v.size()[axis];
    float viewMin = v.min()[axis], contentMin = b.min()[axis];
    // Nothing is hidden, so the division below would have no usable divisor.
    if (hidden <= 0.001f) return viewMin > contentMin + 0.001f ? 1.0f : 0.0f;
    // Content 300 wide in a view of 100 hides 200; with its left edge 50 before the view's, this
    // gives 0.25.
    return (viewMin - contentMin) / hidden;
}

void ScrollRect::SetNormalizedAt(int axis, float value) {
    RectTransform* c = content.get();
    if (!c) return;
    Rect b = ContentBounds();
    Rect v = ViewBounds();
    float hidden = b.size()[axis] - v.size()[axis];
    // The inverse of NormalizedAt: 0.25 with 200 hidden puts the content's start 50 before the
    // view's. The value isn't clamped here.
    float wantedMin = v.min()[axis] - value * hidden;
    Vector2 pos = c->anchoredPosition();
    pos[axis] += wantedMin - b.min()[axis];
    SetContentPosition(pos);
}

void ScrollRect::SetContentPosition(Vector2 anchored) {
    RectTransform* c = content.get();
    // An unchanged position fires no event, so listeners hear only of real moves.
    if (!c || c->anchoredPosition() == anchored) return;
    c->set_anchoredPosition(anchored);
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    RectTransform* c = content.get();
    if (!c || !RectTransform::ScreenPointToLocalPointInRectangle(View(), eventData.position,
                                                                 &pointerStart_))
        return;
    contentStart_ = c->anchoredPosition();
    velocity_ = {};
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    RectTransform* c = content.get();
    Vector2 local;
    if (!dragging_ || !c ||
        !RectTransform::ScreenPointToLocalPointInRectangle(View(), eventData.position, &local))
        return;
    // Measured from the drag's start and not from the last frame, so the rubber shortening applied
    // below doesn't build up from one event to the next.
    Vector2 pos = contentStart_ + (local - pointerStart_);
    Vector2 now = c->anchoredPosition();
    if (!horizontal) pos.x = now.x;
    if (!vertical) pos.y = now.y;
    Vector2 offset = OffsetToBounds(pos - now);
    // This puts the content on the bound; Elastic then lets part of the overshoot back out. In a
    // view of 100, dragging 100 too far gives offset -100, and subtracting RubberDelta's -35.5
    // leaves the content 35.5 past the bound.
    pos += offset;
    if (movementType == MovementType::Elastic) {
        Vector2 view = ViewBounds().size();
        pos.x -= RubberDelta(offset.x, view.x);
        pos.y -= RubberDelta(offset.y, view.y);
    }
    SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::OnDisable() {
    // Without this, a scroll rect disabled in mid-drag would still count as dragged when enabled
    // again, and LateUpdate would keep skipping it.
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c || dragging_) return;
    Vector2 offset = OffsetToBounds({});
    if (offset == Vector2{}) {
        velocity_ = {};
        return;
    }
    Vector2 pos = c->anchoredPosition();
    if (movementType == MovementType::Clamped) {
        SetContentPosition(pos + offset);
        return;
    }
    float dt = Time::unscaledDeltaTime();
    for (int axis = 0; axis < 2; ++axis) {
        float off = offset[axis];
        if (off == 0) continue;
        float& speed = velocity_[axis];
        // The spring only nears its target, so the last hundredth is closed in one step.
        if (std::fabs(off) < 0.01f) {
            pos[axis] += off;
            speed = 0;
            continue;
        }
        pos[axis] = SmoothDamp(pos[axis], pos[axis] + off, &speed, elasticity, dt);
        if (std::fabs(speed) < 1) speed = 0;
    }
    SetContentPosition(pos);
}

}  // namespace engine
