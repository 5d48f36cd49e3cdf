/*
 * Computes eased progress from t and the shape values alone, keeping nothing between calls. Both
 * ends are answered before the switch, so each formula only has to hold in between. The in-out
 * curves join two half-size pieces that meet at 0.5, and the elastic ones share a helper for their
 * phase. A second switch gives the names, so a new curve needs a case in both.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace eng {
namespace {

constexpr float kPiF = 3.14159265358979323846f;
constexpr float kHalfPi = kPiF * 0.5f;
constexpr float kTwoPi = kPiF * 2.0f;

// Elastic phase shift for amplitude a and period p; amplitudes below 1 cannot reach the end
// value on the first swing, so they are raised to 1.
float ElasticShift(float& a, float p) {
    // a is a reference because the caller multiplies by it afterwards: the raised amplitude must
    // reach the swing as well as the shift. Raising it also keeps 1 / a within the range asin
    // accepts.
    if (a < 1) {
        a = 1;
        return p / 4;
    }
    // The time a sine of amplitude a takes to climb to 1. For a = 1.70158 and p = 0.3, asin(0.588)
    // is about 0.628 and the shift about 0.03.
    return p / kTwoPi * std::asin(1 / a);
}

}  // namespace

float EaseValue(Ease ease, float t, float overshoot, float period) {
    if (!(t > 0)) return 0;  // NaN lands on the start too
    // The exact end needs this line: at t = 1 OutExpo's formula gives 1 - 2^-10, about 0.999.
    if (t >= 1) return 1;
    const float s = overshoot;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPiF * t) - 1);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            // u runs from -1 to 0, which turns the in curve around: t = 0.5 gives u = -0.5 and 1 -
            // 0.125 = 0.875.
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = 2 * t - 2;
            return 0.5f * u * u * u + 1;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            float u = t - 1;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8 * t * t * t * t;
            float u = t - 1;
            return 1 - 8 * u * u * u * u;
        }
        case Ease::InExpo:
            return std::exp2(10 * (t - 1));
        case Ease::OutExpo:
            return 1 - std::exp2(-10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? 0.5f * std::exp2(20 * t - 10) : 1 - 0.5f * std::exp2(-20 * t + 10);
        case Ease::InBack:
            // Negative while t is below s / (s + 1), about 0.63 for the default overshoot; that is
            // the pull back before the start.
            return t * t * ((s + 1) * t - s);
        case Ease::OutBack: {
            float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::InOutBack: {
            // Each half is drawn at half size, so the overshoot is enlarged to compensate: 1.70158
            // becomes about 2.595, whose dip of 20% is halved to the usual 10%.
            float s2 = s * 1.525f;
            float u = t * 2;
            if (u < 1) return 0.5f * (u * u * ((s2 + 1) * u - s2));
            u -= 2;
            return 0.5f * (u * u * ((s2 + 1) * u + s2) + 2);
        }
        case Ease::InElastic: {
            float p = period > 0 ? period : 0.3f, a = overshoot;
            float sh = ElasticShift(a, p);
            float u = t - 1;
            return -(a * std::exp2(10 * u) * std::sin((u - sh) * kTwoPi / p));
        }
        case Ease::OutElastic: {
            float p = period > 0 ? period : 0.3f, a = overshoot;
            float sh = ElasticShift(a, p);
            return a * std::exp2(-10 * t) * std::sin((t - sh) * kTwoPi / p) + 1;
        }
        case Ease::InOutElastic: {
            float p = period > 0 ? period : 0.45f, a = overshoot;
            float sh = ElasticShift(a, p);
            // u runs from -1 to 1. At u = 0 the sine is -1 / a, so both branches give 0.5 and the
            // halves join without a jump.
            float u = t * 2 - 1;
            if (u < 0) return -0.5f * (a * std::exp2(10 * u) * std::sin((u - sh) * kTwoPi / p));
            return a * std::exp2(-10 * u) * std::sin((u - sh) * kTwoPi / p) * 0.5f + 1;
        }
    }
    // Reached only by a value outside the enum, which then moves linearly.
    return t;
}

std::string_view EaseName(Ease ease) {
    switch (ease) {
        case Ease::Linear:
            return "Linear";
        case Ease::InSine:
            return "InSine";
        case Ease::OutSine:
            return "OutSine";
        case Ease::InOutSine:
            return "InOutSine";
        case Ease::InQuad:
            return "InQuad";
        case Ease::OutQuad:
            return "OutQuad";
        case Ease::InOutQuad:
            return "InOutQuad";
        case Ease::InCubic:
            return "InCubic";
        case Ease::OutCubic:
            return "OutCubic";
        case Ease::InOutCubic:
            return "InOutCubic";
        case Ease::InQuart:
            return "InQuart";
        case Ease::OutQuart:
            return "OutQuart";
        case Ease::InOutQuart:
            return "InOutQuart";
        case Ease::InExpo:
            return "InExpo";
        case Ease::OutExpo:
            return "OutExpo";
        case Ease::InOutExpo:
            return "InOutExpo";
        case Ease::InBack:
            return "InBack";
        case Ease::OutBack:
            return "OutBack";
        case Ease::InOutBack:
            return "InOutBack";
        case Ease::InElastic:
            return "InElastic";
        case Ease::OutElastic:
            return "OutElastic";
        case Ease::InOutElastic:
            return "InOutElastic";
    }
    // Again only for a value outside the enum; the other results are views of string literals and
    // stay valid for the whole run.
    return "?";
}

}  // namespace eng
