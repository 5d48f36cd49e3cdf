#pragma once
// Turns the glass with the device so the player drinks by tilting it, and measures how hard the
// device is shaken. Each frame a guide node (targetFollow) takes the exact angle from the averaged
// acceleration; after every per-frame step the glass node eases its rotation towards the guide's.
// The liquid reads Sin and IsOver90, the liquid and the shaker read ShakeRate; several callers may
// block the turning at once through AllowRotation, and the glass turns only when none does.
#include <deque>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"

class RotateByAccelerometer : public eng::Component {
public:
    // The frame the smoothings were tuned at: they keep that curve over time at any frame rate.
    static constexpr float TUNED_FRAME = 1.0f / 60.0f;
    // The shake's slow average closes this share of its gap every TUNED_FRAME.
    static constexpr float SHAKE_AVERAGE_SHARE = 1.0f / 60.0f;

    // Scene values.
    eng::Ref<eng::Node> targetFollow;
    float speed = 1;  // rate of both smoothings, per second
    // Seconds of acceleration averaged for the angle: five samples at 60 frames a second.
    float filterWindowTime = 5 * TUNED_FRAME;

    // The tilt in degrees (-180 .. 180, counter-clockwise positive) from the mean acceleration in
    // the screen's axes: linear in x, continued past 90 when the top of the device points down.
    static float TiltAngle(float meanX, float meanY);

    // Smoothed sine of the absolute tilt: 0 upright, 1 at 90 degrees.
    float Sin() const { return sin_; }
    bool IsOver90() const { return isOver90_; }
    // Squared length of the acceleration's deviation from its slow average.
    float ShakeRate() const { return shakeRate_; }
    bool IsRotationAllowed() const { return isRotationAllowed_; }
    // The last tilt angle measured (degrees).
    float Angle() const { return angle_; }

    // false adds `caller` to the blockers (the glass snaps upright), true removes it.
    void AllowRotation(bool flag, eng::Object* caller);
    // Forgets the shake history.
    void ResetShakeData();

    // Raised when IsOver90 changes.
    eng::Signal<> OnRotationIntensityChanged;

    eng::Vec3 initialPosition;
    float initialRotation = 0;

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    void PutBack(eng::Node* n) const;

    struct Sample {
        eng::Vec3 a;
        float seconds;  // how long this reading stood: the frame it was read in
    };
    std::deque<Sample> filter_;
    float prevSin_ = 0;
    float sin_ = 0;
    bool isOver90_ = false;
    float shakeRate_ = 0;
    eng::Vec3 lowPassShakeValue_;
    bool isRotationAllowed_ = false;
    std::vector<eng::Ref<eng::Object>> rotationBlockers_;
    float angle_ = 0;
};
