#pragma once
// Component replacement on vectors: each operation is named after the components it keeps from
// `vec`; the others come from `replacement`.
#include "engine/core/Math.h"

class VectorExtensions {
public:
    // Keeps x: (vec.x, replacement).
    static constexpr eng::Vec2 X(eng::Vec2 vec, float replacement) { return {vec.x, replacement}; }
    // Keeps y: (replacement, vec.y).
    static constexpr eng::Vec2 Y(eng::Vec2 vec, float replacement) { return {replacement, vec.y}; }
    // Keeps z: (replacement.x, replacement.y, vec.z).
    static constexpr eng::Vec3 Z(eng::Vec3 vec, eng::Vec3 replacement) {
        return {replacement.x, replacement.y, vec.z};
    }
    // Keeps x and z: (vec.x, replacement, vec.z).
    static constexpr eng::Vec3 XZ(eng::Vec3 vec, float replacement) { return {vec.x, replacement, vec.z}; }
};
