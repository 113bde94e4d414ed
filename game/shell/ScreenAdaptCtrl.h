// A second screen fit, for a landscape 1136 x 640 layout; nothing in this game adds it.
#pragma once

#include "platform/engine/math.h"
#include "platform/engine/registry.h"

class ScreenAdaptCtrl : public engine::Component {
    ENGINE_TYPE(ScreenAdaptCtrl, engine::Component)
  public:
    ScreenAdaptCtrl() { NoFrameSteps(); }

    void Start() override;
    // Screen width / height, as of the last start.
    static float ScreenAspect();
    static bool IsPad();
    static bool IsNotch() { return ScreenAspect() <= 0.5f; }

    engine::Vector3 FullScreenScale{1, 1, 1};
    engine::Vector3 FullScreenSize;
};
