/*
 * Computes world matrices, positions and UI rectangles lazily from local values. A change marks a
 * transform and those below it stale; the next read runs Refresh, which brings stale ancestors up
 * to date first and then caches the result. RectTransform supplies its local position through
 * RefreshLayout, derived from the parent's rectangle, anchors and pivot. Its setters work
 * backwards from a wanted position or size to the anchored values that produce it.
 */
#include "platform/engine/transform.h"

#include <cmath>

namespace engine {

Transform* Transform::parent() const {
    SceneObject* p = gameObject() ? gameObject()->parent() : nullptr;
    return p ? p->transform() : nullptr;
}

// Relies on everything below a stale transform being stale already, so the walk can stop at a
// stale child. Refresh keeps this true by refreshing ancestors before clearing its own flag.
void Transform::MarkSubtreeStale() {
    stale_ = true;
    inverseStale_ = true;
    SceneObject* o = gameObject();
    if (!o) return;
    for (const auto& child : o->children()) {
        Transform* t = child->transform();
        if (t && !t->stale_) t->MarkSubtreeStale();
    }
}

void Transform::Refresh() const {
    const Transform* p = parent();
    // The parent's world_ is read directly below, with no staleness check there, so it must be
    // current by now.
    if (p && p->stale_) p->Refresh();
    const Vector3 local = RefreshLayout();
    const Matrix localMatrix = Matrix::TRS(local, localEuler_, localScale_);
    if (p) {
        const WorldState& up = p->world_;
        world_.matrix = up.matrix * localMatrix;
        world_.position = up.matrix.MultiplyPoint(local);
        world_.euler = up.euler + localEuler_;
        world_.scale = Vector3::Scale(up.scale, localScale_);
    } else {
        world_.matrix = localMatrix;
        world_.position = local;
        world_.euler = localEuler_;
        world_.scale = localScale_;
    }
    // The inverse is only marked here and computed on the first worldToLocalMatrix call, so
    // transforms that are never asked for it don't pay for it.
    inverseStale_ = true;
    stale_ = false;
}

Matrix Transform::worldToLocalMatrix() const {
    // Taken before inverseStale_ is tested, because a Refresh sets that flag.
    const WorldState& w = World();
    if (inverseStale_) {
        world_.inverse = w.matrix.Inverse();
        inverseStale_ = false;
    }
    return world_.inverse;
}

void Transform::set_position(Vector3 world) {
    Transform* p = parent();
    set_localPosition(p ? p->InverseTransformPoint(world) : world);
}

// ---- RectTransform ----

const Rect& RectTransform::parentRect() const {
    static const Rect none;
    if (auto* p = gameObject()->parent())
        if (auto* pr = p->rectTransform()) return pr->LayoutRect();
    return none;
}

Rect RectTransform::rect() const {
    return LayoutRect();
}

Vector3 RectTransform::RefreshLayout() const {
    static const Rect none;
    // A rootSize_.x of zero or more means the size is given outright, so the parent's rectangle
    // plays no part.
    const Rect& pr = rootSize_.x >= 0 ? none : parentRect();
    rect_ = RectIn(pr);
    layoutPosition_ = LocalPositionIn(pr);
    return layoutPosition_;
}

// The rectangle is in local space with the pivot at the origin. For a parent width of 800, anchors
// 0.25 to 0.75 and sizeDelta 20, the width is 800 * 0.5 + 20 = 420, and pivot 0.5 puts x at -210.
Rect RectTransform::RectIn(const Rect& pr) const {
    Vector2 size;
    if (rootSize_.x >= 0) {
        size = rootSize_;
    } else {
        size = {pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    }
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector3 RectTransform::localPosition() const {
    if (stale()) Refresh();
    return layoutPosition_;
}

Vector3 RectTransform::LocalPositionIn(const Rect& pr) const {
    if (rootSize_.x >= 0) return localPosition_;
    // The anchor reference point: the anchors' box in the parent, at this rect's pivot.
    Vector2 lo{pr.x + pr.width * anchorMin_.x, pr.y + pr.height * anchorMin_.y};
    Vector2 hi{pr.x + pr.width * anchorMax_.x, pr.y + pr.height * anchorMax_.y};
    // With a parent from -400 to 400 and anchors 0.25 and 0.75, lo is -200 and hi is 200; pivot
    // 0.5 gives 0, pivot 0 gives -200.
    Vector2 ref{Lerp(lo.x, hi.x, pivot_.x), Lerp(lo.y, hi.y, pivot_.y)};
    return {ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, localPosition_.z};
}

void RectTransform::set_localPosition(Vector3 p) {
    if (rootSize_.x >= 0) {
        Transform::set_localPosition(p);
        return;
    }
    // Only the anchor reference point is needed, not this rect's own placement.
    Vector3 now = LocalPositionIn(parentRect());
    // Moving the anchored position by the difference moves the local one equally, since the
    // reference point stays put. z has no anchored part and is stored separately.
    set_anchoredPosition(anchoredPosition_ + Vector2{p.x - now.x, p.y - now.y});
    if (p.z != localPosition_.z) Changed();
    localPosition_.z = p.z;
}

// Solves RectIn for sizeDelta_: a width of 420 in a parent 800 wide with anchors spanning half
// needs 420 - 400 = 20.
void RectTransform::SetSizeWithCurrentAnchors(bool horizontal, float size) {
    const Rect pr = parentRect();
    Vector2 delta = sizeDelta_;
    if (horizontal)
        delta.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    else
        delta.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
    set_sizeDelta(delta);
}

// Fills four entries, going round from the (x, y) corner along the y side first.
void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    Rect r = rect();
    Matrix m = localToWorldMatrix();
    out[0] = m.MultiplyPoint({r.x, r.y, 0});
    out[1] = m.MultiplyPoint({r.x, r.y + r.height, 0});
    out[2] = m.MultiplyPoint({r.x + r.width, r.y + r.height, 0});
    out[3] = m.MultiplyPoint({r.x + r.width, r.y, 0});
}

bool RectTransform::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screen,
                                                       Vector2* local) {
    if (!rect) return false;
    // Screen space is world space for the UI; cast a ray along z through the point.
    Matrix inv = rect->worldToLocalMatrix();
    Vector3 origin = inv.MultiplyPoint({screen.x, screen.y, 0});
    Vector3 dir = inv.MultiplyVector({0, 0, 1});
    // The ray runs parallel to the rectangle's plane, as when it is turned edge-on, so there is no
    // hit and *local is left untouched.
    if (std::fabs(dir.z) < 1e-6f) return false;
    // Solves origin.z + t * dir.z = 0. A negative t counts as well, so the plane is hit whichever
    // side of it the point is on.
    float t = -origin.z / dir.z;
    Vector3 hit = origin + dir * t;
    if (local) *local = {hit.x, hit.y};
    return true;
}

bool RectTransform::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screen) {
    Vector2 local;
    // A null rect fails the first test, so the second isn't reached with it.
    return ScreenPointToLocalPointInRectangle(rect, screen, &local) && rect->rect().Contains(local);
}

}  // namespace engine
