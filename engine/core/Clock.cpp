/*
 * Turns a frame's real time into scaled and unscaled time and a number of fixed steps; time too
 * short for a step stays in the accumulator, which also gives the blend fraction.
 */
#include "engine/core/Clock.h"

#include <algorithm>
#include <cmath>

namespace eng {

int Clock::BeginFrame(float realSeconds) {
    if (!std::isfinite(realSeconds) || realSeconds < 0) realSeconds = 0;
    unscaledDeltaTime_ = std::min(realSeconds, maximumDeltaTime);
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    time_ += deltaTime_;
    unscaledTime_ += unscaledDeltaTime_;
    ++frameCount_;
    if (fixedDeltaTime <= 0) return 0;
    accumulator_ += deltaTime_;
    // The 1e-6 saves a step that rounding left just short: 0.05 s at 0.02 gives 2.5, so 2 steps,
    // with 0.01 carried over.
    int steps = int(std::floor(accumulator_ / fixedDeltaTime + 1e-6));
    if (steps > maxFixedStepsPerFrame) {
        steps = maxFixedStepsPerFrame;
        accumulator_ = 0;  // drop the backlog instead of spiralling
    } else {
        accumulator_ = std::max(0.0, accumulator_ - steps * double(fixedDeltaTime));
    }
    return steps;
}

float Clock::FixedStepFraction() const {
    if (!(fixedDeltaTime > 0)) return 0;
    return float(std::clamp(accumulator_ / fixedDeltaTime, 0.0, 1.0));
}

}  // namespace eng
