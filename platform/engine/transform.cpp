#include "platform/engine/transform.h"

#include <cmath>

namespace engine {

Transform* Transform::parent() const {
    SceneObject* p = gameObject() ? gameObject()->parent() : nullptr;
    return p ? p->transform() : nullptr;
}

Matrix Transform::localToWorldMatrix() const {
    Matrix local = Matrix::TRS(localPosition(), localEuler_, localScale_);
    Transform* p = parent();
    return p ? p->localToWorldMatrix() * local : local;
}

Vector3 Transform::position() const {
    Transform* p = parent();
    return p ? p->TransformPoint(localPosition()) : localPosition();
}

void Transform::set_position(Vector3 world) {
    Transform* p = parent();
    set_localPosition(p ? p->InverseTransformPoint(world) : world);
}

Vector3 Transform::eulerAngles() const {
    Transform* p = parent();
    return p ? p->eulerAngles() + localEuler_ : localEuler_;
}

Vector3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? Vector3::Scale(p->lossyScale(), localScale_) : localScale_;
}

// ---- RectTransform ----

Rect RectTransform::parentRect() const {
    if (auto* p = gameObject()->parent())
        if (auto* pr = p->rectTransform()) return pr->rect();
    return {};
}

Rect RectTransform::rect() const {
    return RectIn(rootSize_.x >= 0 ? Rect{} : parentRect());
}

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
    return LocalPositionIn(rootSize_.x >= 0 ? Rect{} : parentRect());
}

Vector3 RectTransform::LocalPositionIn(const Rect& pr) const {
    if (rootSize_.x >= 0) return localPosition_;
    // The anchor reference point: the anchors' box in the parent, at this rect's pivot.
    Vector2 lo{pr.x + pr.width * anchorMin_.x, pr.y + pr.height * anchorMin_.y};
    Vector2 hi{pr.x + pr.width * anchorMax_.x, pr.y + pr.height * anchorMax_.y};
    Vector2 ref{Lerp(lo.x, hi.x, pivot_.x), Lerp(lo.y, hi.y, pivot_.y)};
    return {ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, localPosition_.z};
}

void RectTransform::set_localPosition(Vector3 p) {
    if (rootSize_.x >= 0) {
        localPosition_ = p;
        return;
    }
    Vector3 now = localPosition();
    anchoredPosition_ += Vector2{p.x - now.x, p.y - now.y};
    localPosition_.z = p.z;
}

void RectTransform::SetSizeWithCurrentAnchors(bool horizontal, float size) {
    Rect pr = parentRect();
    if (horizontal)
        sizeDelta_.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    else
        sizeDelta_.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
}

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
    if (std::fabs(dir.z) < 1e-6f) return false;
    float t = -origin.z / dir.z;
    Vector3 hit = origin + dir * t;
    if (local) *local = {hit.x, hit.y};
    return true;
}

bool RectTransform::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screen) {
    Vector2 local;
    return ScreenPointToLocalPointInRectangle(rect, screen, &local) && rect->rect().Contains(local);
}

}  // namespace engine
