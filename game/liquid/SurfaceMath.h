#pragma once
// The liquid surface's numbers without a scene: where the columns of the strip lie, which
// surface vertex a position maps to, and the spring step itself. RippleSurface keeps the state
// and calls these; tests and benchmarks call them directly.
#include <vector>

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

struct SpringSettings {
    float spread = 60;
    float stiffness = 60;
    float stiffnessSquareRoot = 7.745967f;
    float damping = 0.05f;
    float subdivisionsPerUnit = 3;
    float positionOfRest = 0.5f;
};

// The threshold below which a surface vertex counts as still.
constexpr float kSleepVelocity = 1e-4f;

// One step of the damped spring chain over columns first..last of a strip whose top vertex of
// column k is vertices[2k]: every vertex is pulled to the rest height and towards its two
// neighbours' heights from before the step (the ends feel one neighbour), then moved with its new
// velocity. Returns true when some vertex still moves faster than kSleepVelocity.
bool StepSprings(eng::Vec3* vertices, float* velocities, int first, int last, const SpringSettings& s,
                 float dt);

}  // namespace RippleSurfaceKit
