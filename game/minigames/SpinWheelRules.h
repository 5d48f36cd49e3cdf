#pragma once
// The spinning wheel's rules as plain values: the torque a swipe gives the wheel, and what its
// speed does (the shown whole number, the hint, the spin sound's pitch, the win).
//
// A swipe pushes the wheel the way the finger moves: the torque is the pointer's move (times the
// torque per unit) crossed with the unit vector from the wheel's centre to the pointer, counter-
// clockwise positive in a frame whose y points up. A move along that line (a swipe through the
// centre) gives none, and so does a pointer right on the centre, where that line has no direction.
// The first event of a swipe only sets where it starts, so lifting the finger and putting it down
// elsewhere gives no kick.
//
// The speed is the wheel's absolute spin in degrees per second; only a change of its whole number
// redraws the text, moves the hint and the pitch, and may win: at the required speed, while the
// clock runs. Above 10 and below the requirement the sound plays at pitch speed × 3 / requirement.
#include <optional>
#include <string>

#include "engine/core/Math.h"

class SpinWheelRules {
public:
    // The lowest shown speed at which the spin sound plays.
    static constexpr int SOUND_FROM_SPEED = 11;

    // A requirement below 1 is taken as 1.
    SpinWheelRules(int requirement, float torquePerUnit);

    int Requirement() const { return requirement_; }

    // The torque of the pointer moving from `from` to `to` about `centre`; 0 for a point on the
    // centre or a value that is not finite.
    static float SwipeTorque(eng::Vec2 centre, eng::Vec2 from, eng::Vec2 to, float torquePerUnit);

    // One drag event of the current swipe at `pointer`: the torque to add now (0 for its first
    // event). A point that is not finite is ignored and does not become the swipe's last point.
    float Drag(eng::Vec2 pointer, eng::Vec2 centre);
    // The swipe ended: the next drag starts a new one.
    void EndDrag() { previous_.reset(); }
    bool HasPreviousPosition() const { return previous_.has_value(); }

    struct SpeedUpdate {
        bool changed = false;        // the shown whole number moved: redraw the text and the hint
        bool showHint = false;       // when changed: the hint is shown (clock running, standing still)
        bool won = false;            // the required speed was reached while the clock ran
        std::optional<float> pitch;  // the spin sound plays (or is re-pitched) at this pitch
    };
    // The wheel's spin now (degrees per second, either way); `running` is the clock. A value that
    // is not finite is refused (nothing changes) and reported as false through `accepted`.
    SpeedUpdate SetSpinVelocity(float degreesPerSecond, bool running, bool* accepted = nullptr);
    // Forgets the shown number, so the next speed is shown whatever it is (a new game).
    void ResetShown();

    float SpinVelocity() const { return spinVelocity_; }
    int VelocityIntValue() const { return velocityIntValue_; }
    // The shown number and the requirement: "120/360".
    std::string SpeedText() const;

    // The spin sound's pitch at a shown speed, or none where the sound is left alone.
    static std::optional<float> PitchFor(int shownSpeed, int requirement);

private:
    int requirement_;
    float torquePerUnit_;
    std::optional<eng::Vec2> previous_;
    float spinVelocity_ = 0;
    int velocityIntValue_ = 0;
    bool shownValid_ = false;
};
