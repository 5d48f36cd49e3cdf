/*
 * Draws uniform floats and integers from a seeded generator, and holds the two process-wide
 * streams, each built on first use.
 */
#include "engine/core/Random.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace eng {

float RandomStream::Range(float a, float b) {
    // The early returns draw nothing, so they leave the stream's position unchanged.
    if (!std::isfinite(a) || !std::isfinite(b)) return std::isfinite(a) ? a : 0.0f;
    if (b < a) std::swap(a, b);
    if (a == b) return a;
    // 24 bits of the generator map exactly onto floats in [0, 1], both ends included.
    constexpr uint64_t kSteps = (1u << 24);
    uint64_t k = std::uniform_int_distribution<uint64_t>(0, kSteps)(gen_);
    float t = float(k) / float(kSteps);
    // Rounding in the sum can land just past b, so the clamp keeps the promised bounds.
    return std::clamp(a + (b - a) * t, a, b);
}

int RandomStream::RangeInt(int a, int bExclusive) {
    if (bExclusive <= a) return a;
    return std::uniform_int_distribution<int>(a, bExclusive - 1)(gen_);
}

RandomStream& Random::Gameplay() {
    static RandomStream s(1);
    return s;
}
RandomStream& Random::Looks() {
    static RandomStream s(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    return s;
}

}  // namespace eng
