// Clipping of a subtree to a rect: what lies outside takes no hits (and is not drawn).
#pragma once

#include "platform/engine/registry.h"
#include "platform/engine/ui/ui_component.h"

namespace engine {

// Clips its children to the rect of the graphic on the same object (no graphic, no clip).
// The mask graphic itself takes hits as its raycastTarget says; showMaskGraphic is for the
// renderer.
class Mask : public UiComponent {
    ENGINE_TYPE(Mask, Component)
  public:
    static void Describe(ClassBuilder<Mask>& c) {
        c.field("showMaskGraphic", &Mask::showMaskGraphic);
    }
    Kind uiKind() const override { return Kind::Mask; }
    bool showMaskGraphic = true;
};

// Clips its children to its own rect, graphic or not.
class RectMask2D : public UiComponent {
    ENGINE_TYPE(RectMask2D, Component)
  public:
    Kind uiKind() const override { return Kind::RectMask; }
};

}  // namespace engine
