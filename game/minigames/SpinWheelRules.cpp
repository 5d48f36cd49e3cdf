/*
 * Turns pointer moves into torque, and the wheel's measured speed into display, sound and win
 * decisions, leaving the caller to apply them. Drag remembers the swipe's last point and passes
 * each step to SwipeTorque. SetSpinVelocity reports only changes of the floored speed, so a new
 * game needs ResetShown first.
 */
#include "game/minigames/SpinWheelRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {
bool Finite(eng::Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
// Far above any speed the wheel reaches, and well inside an int.
constexpr float kMaxShownSpeed = 1e9f;
}  // namespace

SpinWheelRules::SpinWheelRules(int requirement, float torquePerUnit)
    : requirement_(std::max(1, requirement)),
      torquePerUnit_(std::isfinite(torquePerUnit) ? torquePerUnit : 0.0f) {}

float SpinWheelRules::SwipeTorque(eng::Vec2 centre, eng::Vec2 from, eng::Vec2 to, float torquePerUnit) {
    if (!Finite(centre) || !Finite(from) || !Finite(to) || !std::isfinite(torquePerUnit)) return 0;
    // The arm runs to the new point. About a centre at the origin, moving from (100, 0) to (100,
    // 10) at 2 per unit gives a force of (0, 20) and a torque of about 19.9.
    eng::Vec2 arm = to - centre;
    float length = arm.Length();
    if (!(length > 1e-4f)) return 0;
    // Arm × force: a finger pushing the wheel's right side up turns it counter-clockwise.
    float torque = eng::Vec2::Cross(arm / length, (to - from) * torquePerUnit);
    // Finite inputs can still overflow in the products above.
    return std::isfinite(torque) ? torque : 0.0f;
}

float SpinWheelRules::Drag(eng::Vec2 pointer, eng::Vec2 centre) {
    if (!Finite(pointer)) return 0;
    float torque = previous_ ? SwipeTorque(centre, *previous_, pointer, torquePerUnit_) : 0.0f;
    previous_ = pointer;
    return torque;
}

SpinWheelRules::SpeedUpdate SpinWheelRules::SetSpinVelocity(float degreesPerSecond, bool running,
                                                            bool* accepted) {
    SpeedUpdate update;
    if (accepted) *accepted = std::isfinite(degreesPerSecond);
    if (!std::isfinite(degreesPerSecond)) return update;
    spinVelocity_ = std::fabs(degreesPerSecond);
    // Capped before the cast, since converting a float beyond int's range is undefined. Flooring
    // means 359.9 does not yet reach 360.
    int shown = int(std::floor(std::min(spinVelocity_, kMaxShownSpeed)));
    // Holding a speed reports a win once, but moving from 360 to 361 reports it again.
    if (shownValid_ && shown == velocityIntValue_) return update;
    shownValid_ = true;
    velocityIntValue_ = shown;
    update.changed = true;
    update.showHint = running && shown == 0;
    if (!running) return update;
    if (shown >= requirement_)
        update.won = true;
    else
        update.pitch = PitchFor(shown, requirement_);
    return update;
}

void SpinWheelRules::ResetShown() {
    shownValid_ = false;
}

std::string SpinWheelRules::SpeedText() const {
    return fmt::format("{}/{}", velocityIntValue_, requirement_);
}

std::optional<float> SpinWheelRules::PitchFor(int shownSpeed, int requirement) {
    requirement = std::max(1, requirement);
    if (shownSpeed < SOUND_FROM_SPEED || shownSpeed >= requirement) return std::nullopt;
    // With a requirement of 360, speed 120 gives pitch 1, and the pitch stays below 3.
    return float(shownSpeed) * 3.0f / float(requirement);
}
