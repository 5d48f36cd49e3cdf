#pragma once
// The liquid surface's layout without a scene: where the columns of the strip lie and which
// surface vertex a position maps to. The springs are in SpringSurface.h.

#include "engine/core/Math.h"

namespace RippleSurfaceKit {

// The columns of the strip for a body `width` wide, left to right.
struct ColumnLayout {
    int count = 0;         // surface vertices (columns)
    bool custom = false;   // laid out with custom boundaries
    float lo = 0, hi = 0;  // the simulated stretch in local x
    // Local x of column k.
    float X(int k, float width) const;
    // The columns the springs move: all, or all but the two outer ones with custom boundaries.
    int FirstSimulated() const { return custom ? 1 : 0; }
    int LastSimulated() const { return custom ? count - 2 : count - 1; }
};

// Columns for the size and settings: n = width (or the custom stretch) times the subdivisions,
// rounded half to even; n + 2 columns (n + 4 with custom boundaries, whose ends are clamped to
// the body and may be given in either order).
ColumnLayout LayoutColumns(float width, int subdivisionsPerUnit, bool useCustomBoundaries,
                           float firstBoundary, float secondBoundary);

// The surface vertex nearest to `t` in 0..1 along the simulated range, clamped into it.
int VertexAlongRange(const ColumnLayout& layout, float t);

}  // namespace RippleSurfaceKit
