#pragma once
// Easing curves: each maps the linear progress t in [0, 1] to eased progress. Every curve maps 0
// to 0 and 1 to 1 exactly, so a tween always lands on its end value; back and elastic curves
// leave [0, 1] on the way.
#include <string_view>

namespace eng {

enum class Ease : unsigned char {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
};

// How far back eases overshoot (about 10%), and the amplitude of elastic ones.
constexpr float kDefaultOvershoot = 1.70158f;

// The eased progress of `t` (clamped to [0, 1]). `overshoot` shapes back eases and is the amplitude
// of elastic ones; `period` is the elastic period (0 or less: 0.3, or 0.45 for in-out).
float EaseValue(Ease ease, float t, float overshoot = kDefaultOvershoot, float period = 0);

// The ease's name as written here ("OutQuad"), for log lines and test messages.
std::string_view EaseName(Ease ease);

}  // namespace eng
