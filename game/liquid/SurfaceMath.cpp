/*
 * Turns a body's width and settings into a column layout and answers position queries on it.
 * LayoutColumns comes first: X and VertexAlongRange rely on its count, its custom flag and its
 * ordered lo and hi. X takes the width again because the layout does not store it.
 */
#include "game/liquid/SurfaceMath.h"

#include <algorithm>
#include <cmath>

namespace RippleSurfaceKit {

float ColumnLayout::X(int k, float width) const {
    float w2 = width * 0.5f;
    if (k <= 0) return -w2;
    if (k >= count - 1) return w2;
    if (!custom) return -w2 + width * float(k) / float(count - 1);
    // Columns 1 .. count - 2 run evenly from lo to hi.
    int inner = count - 3;
    // With count 10, lo -1 and hi 1, inner is 7, so columns 1 to 8 stand 2/7 apart and column 8
    // lands on hi.
    return inner > 0 ? lo + (hi - lo) * float(k - 1) / float(inner) : lo;
}

ColumnLayout LayoutColumns(float width, int subdivisionsPerUnit, bool useCustomBoundaries,
                           float firstBoundary, float secondBoundary) {
    ColumnLayout l;
    width = std::max(0.0f, std::isfinite(width) ? width : 0.0f);
    float s = float(std::max(0, subdivisionsPerUnit));
    l.custom = useCustomBoundaries;
    if (useCustomBoundaries) {
        float w2 = width * 0.5f;
        float a = std::clamp(std::isfinite(firstBoundary) ? firstBoundary : 0.0f, -w2, w2);
        float b = std::clamp(std::isfinite(secondBoundary) ? secondBoundary : 0.0f, -w2, w2);
        l.lo = std::min(a, b);
        l.hi = std::max(a, b);
        l.count = eng::RoundToInt((l.hi - l.lo) * s) + 4;
    } else {
        l.lo = -width * 0.5f;
        l.hi = width * 0.5f;
        l.count = eng::RoundToInt(width * s) + 2;
    }
    return l;
}

int VertexAlongRange(const ColumnLayout& layout, float t) {
    int first = layout.FirstSimulated(), last = layout.LastSimulated();
    // A NaN t has to leave here, since clamp would pass it on to the rounding.
    if (last <= first || !std::isfinite(t)) return first;
    int k = first + eng::RoundToInt(std::clamp(t, 0.0f, 1.0f) * float(last - first));
    return std::clamp(k, first, last);
}

}  // namespace RippleSurfaceKit
