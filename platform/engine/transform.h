// Position, rotation and scale of a scene object, and the rectangle layout of UI objects.
#pragma once

#include "platform/engine/math.h"
#include "platform/engine/scene_object.h"

namespace engine {

// World placement is kept once worked out, until something it depends on changes: a change
// to a transform (or to the layout of a rect) marks it and everything under it, and the next
// query works out again only what was marked, from the nearest clean parent down.
class Transform : public Component {
  public:
    const char* typeName() const override { return "Transform"; }

    virtual Vector3 localPosition() const { return localPosition_; }
    virtual void set_localPosition(Vector3 p) {
        if (p != localPosition_) Changed();
        localPosition_ = p;
    }
    // Euler angles in degrees, kept as set (no wrapping), applied z, then x, then y.
    Vector3 localEulerAngles() const { return localEuler_; }
    void set_localEulerAngles(Vector3 e) {
        if (e != localEuler_) Changed();
        localEuler_ = e;
    }
    Vector3 localScale() const { return localScale_; }
    void set_localScale(Vector3 s) {
        if (s != localScale_) Changed();
        localScale_ = s;
    }

    Vector3 position() const { return World().position; }  // world
    void set_position(Vector3 world);
    // World, summed along the parents (exact for z-only turns).
    Vector3 eulerAngles() const { return World().euler; }
    Vector3 lossyScale() const { return World().scale; }

    Matrix localToWorldMatrix() const { return World().matrix; }
    Matrix worldToLocalMatrix() const;
    Vector3 TransformPoint(Vector3 local) const { return World().matrix.MultiplyPoint(local); }
    Vector3 InverseTransformPoint(Vector3 world) const {
        return worldToLocalMatrix().MultiplyPoint(world);
    }

    Transform* parent() const;
    SceneObject* Find(std::string_view path) const { return gameObject()->Find(path); }

    // The object moved to another parent (or to none): its placement is worked out afresh.
    void ParentChanged() { Changed(); }

  protected:
    // Marks this transform and its subtree stale. A stale transform's subtree is stale
    // already (nothing under it is worked out before it), so the walk stops at one.
    void Changed() {
        if (!stale_) MarkSubtreeStale();
    }
    // Brings the cached placement up to date, parents first.
    void Refresh() const;
    bool stale() const { return stale_; }
    // The local position the world placement builds on; a rect works out its layout here
    // (its parent is up to date when this runs).
    virtual Vector3 RefreshLayout() const { return localPosition_; }

    Vector3 localPosition_;
    Vector3 localEuler_;
    Vector3 localScale_ = Vector3::One();

  private:
    struct WorldState {
        Matrix matrix;
        Matrix inverse;
        Vector3 position;
        Vector3 euler;
        Vector3 scale;
    };
    const WorldState& World() const {
        if (stale_) Refresh();
        return world_;
    }
    void MarkSubtreeStale();

    mutable WorldState world_;
    mutable bool stale_ = true;
    mutable bool inverseStale_ = true;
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
    void set_anchorMin(Vector2 v) { SetLayout(anchorMin_, v); }
    void set_anchorMax(Vector2 v) { SetLayout(anchorMax_, v); }
    void set_pivot(Vector2 v) { SetLayout(pivot_, v); }
    void set_anchoredPosition(Vector2 v) { SetLayout(anchoredPosition_, v); }
    void set_sizeDelta(Vector2 v) { SetLayout(sizeDelta_, v); }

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
    void SetRootSize(Vector2 size) { SetLayout(rootSize_, size); }

    // Screen point (pixels, origin bottom-left) to the rect's local space. False when the
    // rect's plane can't be hit.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screen,
                                                   Vector2* local);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screen);

  protected:
    Vector3 RefreshLayout() const override;

  private:
    void SetLayout(Vector2& field, Vector2 value) {
        if (value != field) Changed();
        field = value;
    }
    // The parent's rect, up to date; empty when the parent is no rect (or there is none).
    const Rect& parentRect() const;
    const Rect& LayoutRect() const {
        if (stale()) Refresh();
        return rect_;
    }

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100, 100};
    Vector2 rootSize_{-1, -1};
    mutable Rect rect_;
    mutable Vector3 layoutPosition_;
};

}  // namespace engine
