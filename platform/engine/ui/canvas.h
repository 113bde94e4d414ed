// The canvas that roots a UI tree, its scaler, and canvas groups.
#pragma once

#include "math.h"
#include "registry.h"
#include "scene_object.h"

namespace engine {

// Screen-space canvas: its rect covers the screen, in reference units after scaling.
// Higher sortingOrder draws (and takes hits) above lower ones.
class Canvas : public Component {
    ENGINE_TYPE(Canvas, Component)
  public:
    static void Describe(ClassBuilder<Canvas>& c);
    int sortingOrder = 0;
    float scaleFactor() const { return scaleFactor_; }
    // Fits the canvas rect to the screen; the scaler (if any) sets the factor first.
    void Refresh();
    void set_scaleFactor(float f) { scaleFactor_ = f; }

  private:
    float scaleFactor_ = 1.0f;
};

class CanvasScaler : public Component {
    ENGINE_TYPE(CanvasScaler, Component)
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    static void Describe(ClassBuilder<CanvasScaler>& c);
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{640, 1136};
    // 0 matches the width, 1 the height, between blends them (logarithmically).
    float matchWidthOrHeight = 0;
    float ScaleFactorFor(Vector2 screen) const;
};

// Alpha for a subtree, and whether it takes hits.
class CanvasGroup : public Component {
    ENGINE_TYPE(CanvasGroup, Component)
  public:
    static void Describe(ClassBuilder<CanvasGroup>& c);
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

}  // namespace engine
