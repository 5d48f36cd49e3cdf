#pragma once
#include "engine/core/Math.h"

class ColorExtensions {
public:
    // The same red, green and blue with alpha `value`.
    static constexpr eng::Color WithAlpha(eng::Color color, float value) {
        return {color.r, color.g, color.b, value};
    }
};
