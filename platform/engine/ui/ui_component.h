// Base of the UI components that the raycast looks for on every object it walks: one cast
// per component tells which kind it is, so a walk over a large tree stays cheap.
#pragma once

#include "platform/engine/scene_object.h"

namespace engine {

class UiComponent : public Component {
  public:
    enum class Kind { Graphic, CanvasGroup, Mask, RectMask, Other };
    virtual Kind uiKind() const { return Kind::Other; }
};

}  // namespace engine
