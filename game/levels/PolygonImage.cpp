/*
 * Limits an image's taps to a polygon by counting the edges below the point: an odd count is
 * inside.
 */
#include "game/levels/PolygonImage.h"

void PolygonImage::Describe(engine::ClassBuilder<PolygonImage>& c) {
    c.field("m_Poligon", &PolygonImage::m_Poligon);
}

bool PolygonImage::IsRaycastLocationValid(engine::Vector2 local) const {
    const std::vector<engine::Vector2>& points = m_Poligon;
    if (points.empty()) return false;
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const engine::Vector2 a = points[i];
        const engine::Vector2 b = points[j];
        // Passes only edges that span local.x, so a vertical edge never reaches the division by
        // zero.
        if ((a.x < local.x) != (b.x < local.x) &&
            local.y > a.y + (b.y - a.y) * ((local.x - a.x) / (b.x - a.x)))
            inside = !inside;
    }
    return inside;
}
