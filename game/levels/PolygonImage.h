// An image whose tap area is a polygon instead of its whole rect.
#pragma once

#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/registry.h"
#include "platform/engine/ui/graphic.h"

class PolygonImage : public engine::Image, public engine::RaycastFilter {
    ENGINE_TYPE(PolygonImage, engine::Image)
  public:
    static void Describe(engine::ClassBuilder<PolygonImage>& c);

    PolygonImage() { set_raycastFilter(this); }

    // The raycast hands in the point already in the image's local space (origin at the
    // pivot); even-odd rule, so a point on the left or bottom edge misses, on the right or
    // top edge hits.
    bool IsRaycastLocationValid(engine::Vector2 local) const override;

    // The polygon's points in the image's local space.
    std::vector<engine::Vector2> m_Poligon;
};
