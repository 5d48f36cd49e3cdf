/*
 * Simulates a row of liquid columns as damped springs, each pulled towards the rest height and
 * towards its neighbours. Reset sizes the arrays and sets the moving range. Step reads the current
 * height buffer, writes the other and swaps them, while velocities change in place, and its result
 * tells whether a column still moves.
 */
#include "game/liquid/SpringSurface.h"

#include <algorithm>
#include <cmath>

namespace RippleSurfaceKit {

bool StepSprings(const float* __restrict heights, float* __restrict next, float* __restrict velocities, int n,
                 const SpringSettings& s, float dt) {
    if (n <= 0) return false;
    // Locals, so the loop does not reload them through pointers that might alias the arrays.
    const float coupling = s.spread * s.subdivisionsPerUnit;
    const float stiffness = s.stiffness;
    const float rest = s.positionOfRest;
    // For a lone column with `stiffnessSquareRoot` the root of `stiffness`, damping 1 is critical:
    // it settles without swinging. Damping 0.05 at stiffness 60 gives 2 * 0.05 * 7.746 = 0.775.
    const float damp = 2 * s.damping * s.stiffnessSquareRoot;
    const float h = dt;
    const float* __restrict y = heights;
    float* __restrict out = next;
    float* __restrict vel = velocities;
    unsigned moving = 0;
    auto column = [&](float yPrev, float yi, float yNext, float v) {
        float a = coupling * ((yPrev - yi) + (yNext - yi)) + stiffness * (rest - yi) - damp * v;
        return v + h * a;
    };
    // A lone column has no y[1] to read, so it stands in for both neighbours and the coupling
    // cancels out.
    if (n == 1) {
        float nv = column(y[0], y[0], y[0], vel[0]);
        vel[0] = nv;
        out[0] = y[0] + h * nv;
        return std::fabs(nv) > kSleepVelocity;
    }
    // The free ends use their own height for the missing neighbour.
    {
        float nv = column(y[0], y[0], y[1], vel[0]);
        vel[0] = nv;
        out[0] = y[0] + h * nv;
        moving |= unsigned(std::fabs(nv) > kSleepVelocity);
    }
    for (int i = 1; i < n - 1; ++i) {
        float yi = y[i];
        // With coupling 180 and stiffness 60, a still column 0.1 above level neighbours at rest
        // gets -36 - 6 = -42; a step of 0.02 makes its velocity -0.84 and lowers it by 0.0168.
        float a = coupling * ((y[i - 1] - yi) + (y[i + 1] - yi)) + stiffness * (rest - yi) - damp * vel[i];
        float nv = vel[i] + h * a;
        // Heights move by the new velocity (semi-implicit Euler), which keeps the swing from
        // gaining energy as it would with the old one.
        vel[i] = nv;
        out[i] = yi + h * nv;
        moving |= unsigned(std::fabs(nv) > kSleepVelocity);
    }
    {
        int i = n - 1;
        float nv = column(y[i - 1], y[i], y[i], vel[i]);
        vel[i] = nv;
        out[i] = y[i] + h * nv;
        moving |= unsigned(std::fabs(nv) > kSleepVelocity);
    }
    return moving != 0;
}

void SpringSurface::Reset(int count, int first, int last, float restHeight) {
    count = std::max(0, count);
    for (auto& h : heights_) {
        h.assign(size_t(count), restHeight);
        h.shrink_to_fit();
    }
    velocities_.assign(size_t(count), 0.0f);
    velocities_.shrink_to_fit();
    current_ = 0;
    first_ = std::max(0, first);
    // With no columns this is -1, below `first_`, so Step returns at once.
    last_ = std::min(last, count - 1);
}

void SpringSurface::Raise(float dy) {
    // The other buffer can stay stale, since Step overwrites it whole before swapping.
    for (float& y : heights_[current_]) y += dy;
}

bool SpringSurface::Step(const SpringSettings& s, float dt) {
    if (last_ < first_) return false;
    const std::vector<float>& from = heights_[current_];
    std::vector<float>& to = heights_[current_ ^ 1];
    // Columns outside the moving range keep their height in the other buffer too.
    for (int k = 0; k < first_; ++k) to[size_t(k)] = from[size_t(k)];
    for (int k = last_ + 1; k < Count(); ++k) to[size_t(k)] = from[size_t(k)];
    // Passing just the moving range makes its ends free: columns outside it exert no pull.
    bool moving = StepSprings(from.data() + first_, to.data() + first_, velocities_.data() + first_,
                              last_ - first_ + 1, s, dt);
    current_ ^= 1;
    return moving;
}

}  // namespace RippleSurfaceKit
