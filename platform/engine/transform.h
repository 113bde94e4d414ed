// Position, rotation and scale of a scene object, and the rectangle layout of UI objects.
#pragma once

#include "platform/engine/math.h"
#include "platform/engine/scene_object.h"

namespace engine {

class Transform : public Component {
  public:
    const char* typeName() const override { return "Transform"; }

    virtual Vector3 localPosition() const { return localPosition_; }
    virtual void set_localPosition(Vector3 p) { localPosition_ = p; }
    // Euler angles in degrees, kept as set (no wrapping), applied z, then x, then y.
    Vector3 localEulerAngles() const { return localEuler_; }
    void set_localEulerAngles(Vector3 e) { localEuler_ = e; }
    Vector3 localScale() const { return localScale_; }
    void set_localScale(Vector3 s) { localScale_ = s; }

    Vector3 position() const;  // world
    void set_position(Vector3 world);
    Vector3 eulerAngles() const;  // world, summed along the parents (exact for z-only turns)
    Vector3 lossyScale() const;

    Matrix localToWorldMatrix() const;
    Matrix worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 local) const {
        return localToWorldMatrix().MultiplyPoint(local);
    }
    Vector3 InverseTransformPoint(Vector3 world) const {
        return worldToLocalMatrix().MultiplyPoint(world);
    }

    Transform* parent() const;
    SceneObject* Find(std::string_view path) const { return gameObject()->Find(path); }

  protected:
    Vector3 localPosition_;
    Vector3 localEuler_;
    Vector3 localScale_ = Vector3::One();
};

// Rectangle layout relative to the parent's rect: the pivot sits at anchoredPosition from the
// anchor reference point; the size is the anchors' span of the parent plus sizeDelta.
class RectTransform : public Transform {
  public:
    const char* typeName() const override { return "RectTransform"; }

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void set_anchorMin(Vector2 v) { anchorMin_ = v; }
    void set_anchorMax(Vector2 v) { anchorMax_ = v; }
    void set_pivot(Vector2 v) { pivot_ = v; }
    void set_anchoredPosition(Vector2 v) { anchoredPosition_ = v; }
    void set_sizeDelta(Vector2 v) { sizeDelta_ = v; }

    Vector3 localPosition() const override;
    void set_localPosition(Vector3 p) override;

    // The rect in local space (its origin at the pivot).
    Rect rect() const;
    // The rect and the local position this layout gives inside a parent rect known already
    // (a walk down a UI tree computes each parent's rect once).
    Rect RectIn(const Rect& parentRect) const;
    Vector3 LocalPositionIn(const Rect& parentRect) const;
    void SetSizeWithCurrentAnchors(bool horizontal, float size);
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]) const;

    // For a root rect (a canvas) that has no parent rect to follow.
    void SetRootSize(Vector2 size) { rootSize_ = size; }

    // Screen point (pixels, origin bottom-left) to the rect's local space. False when the
    // rect's plane can't be hit.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screen,
                                                   Vector2* local);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screen);

  private:
    Rect parentRect() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100, 100};
    Vector2 rootSize_{-1, -1};
};

}  // namespace engine
