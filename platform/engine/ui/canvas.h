// The canvas that roots a UI tree, its scaler, and canvas groups.
#pragma once

#include "platform/engine/math.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui/ui_component.h"

namespace engine {

// Screen-space canvas: its rect covers the screen, in reference units after scaling, and
// world units under it are screen pixels (origin bottom-left). Higher sortingOrder draws (and
// takes hits) above lower ones; equal orders stack by when they were enabled, later on top.
// A canvas inside another canvas is part of that one's tree: its own order is not used.
class Canvas : public Component {
    ENGINE_TYPE(Canvas, Component)
  public:
    static void Describe(ClassBuilder<Canvas>& c);
    int sortingOrder = 0;
    float scaleFactor() const { return scaleFactor_; }
    // Fits the canvas rect to the screen; the scaler (if any) sets the factor first.
    void Refresh();
    // Without a scaler the factor stays as set here.
    void set_scaleFactor(float f) { scaleFactor_ = f; }
    bool isRootCanvas() const;

    void OnEnable() override;
    void OnDisable() override;
    // Refreshes when the screen or the factor moved since the last refresh (each frame).
    void RefreshIfChanged();

  private:
    float FactorNow() const;

    float scaleFactor_ = 1.0f;
    Vector2 fittedScreen_{-1, -1};
    float fittedFactor_ = 0;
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

    void OnEnable() override;
};

// Alpha for a subtree, and whether it takes hits.
class CanvasGroup : public UiComponent {
    ENGINE_TYPE(CanvasGroup, Component)
  public:
    static void Describe(ClassBuilder<CanvasGroup>& c);
    Kind uiKind() const override { return Kind::CanvasGroup; }
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Whether the enabled groups on the object and above it (up to one that ignores its
    // parents) all let it be interacted with.
    static bool AllowsInteraction(const SceneObject* object);
};

}  // namespace engine
