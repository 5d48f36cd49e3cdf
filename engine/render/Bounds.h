#pragma once
// Axis-aligned bounds of a transformed rectangle, shared by the renderers' culling boxes.
#include <algorithm>

#include "engine/core/Math.h"

namespace eng {

// The smallest axis-aligned rectangle holding rectangle r after the transform m.
inline Rect TransformedBounds(const Affine2& m, Rect r) {
    Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x, r.yMax()}), m.Apply({r.xMax(), r.yMax()}),
                 m.Apply({r.xMax(), r.y})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace eng
