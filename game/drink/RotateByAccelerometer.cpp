#include "game/drink/RotateByAccelerometer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/platform/Accelerometer.h"

namespace {
float FrameTime() {
    eng::Engine* e = eng::Engine::Current();
    return e ? e->GetClock().DeltaTime() : 0.0f;
}

// Normalized interpolation between two turns about the screen axis (the shorter way round).
float NlerpDegrees(float fromDeg, float toDeg, float t) {
    float a = fromDeg * eng::kDeg2Rad * 0.5f, b = toDeg * eng::kDeg2Rad * 0.5f;
    float aw = std::cos(a), az = std::sin(a), bw = std::cos(b), bz = std::sin(b);
    if (aw * bw + az * bz < 0) {
        bw = -bw;
        bz = -bz;
    }
    float w = aw + (bw - aw) * t, z = az + (bz - az) * t;
    return 2 * std::atan2(z, w) * eng::kRad2Deg;
}
}  // namespace

float RotateByAccelerometer::TiltAngle(float mx, float my) {
    float t = -mx;
    if (my > 0) t = (2 - std::fabs(mx)) * (-mx >= 0 ? 1.0f : -1.0f);
    return t * 90;
}

void RotateByAccelerometer::Awake() {
    initialPosition = node().Position();
    initialRotation = node().Rotation();
}

void RotateByAccelerometer::PutBack(eng::Node* n) const {
    if (!n) return;
    n->SetPosition(initialPosition);
    n->SetRotation(initialRotation);
}

void RotateByAccelerometer::AllowRotation(bool flag, eng::Object* caller) {
    // Blockers that died while blocking let go with them.
    std::erase_if(rotationBlockers_, [](const eng::Ref<eng::Object>& r) { return !r; });
    if (flag) {
        std::erase_if(rotationBlockers_,
                      [caller](const eng::Ref<eng::Object>& r) { return r.Get() == caller; });
    } else if (caller &&
               std::none_of(rotationBlockers_.begin(), rotationBlockers_.end(),
                            [caller](const eng::Ref<eng::Object>& r) { return r.Get() == caller; })) {
        rotationBlockers_.emplace_back(caller);
    }
    isRotationAllowed_ = rotationBlockers_.empty();
    if (!isRotationAllowed_) {
        PutBack(GetNode());
        PutBack(targetFollow.Get());
    } else {
        lowPassShakeValue_ = eng::Accelerometer::Get().Acceleration();
    }
}

void RotateByAccelerometer::ResetShakeData() {
    filter_.clear();
    lowPassShakeValue_ = eng::Accelerometer::Get().Acceleration();
    shakeRate_ = 0;
}

void RotateByAccelerometer::Update() {
    eng::Node* guide = targetFollow.Get();
    PutBack(guide);
    eng::Vec3 a = eng::Accelerometer::Get().Acceleration();
    filter_.push_back(a);
    while (int(filter_.size()) > std::max(1, filterWindowSize)) filter_.pop_front();
    float mx = 0, my = 0;
    for (const eng::Vec3& s : filter_) {
        mx += s.x;
        my += s.y;
    }
    mx /= float(filter_.size());
    my /= float(filter_.size());
    angle_ = TiltAngle(mx, my);
    bool over = std::fabs(angle_) > 90;
    if (over != isOver90_) {
        isOver90_ = over;
        OnRotationIntensityChanged.Emit();
    }
    prevSin_ =
        eng::Lerp(prevSin_, std::sin(std::fabs(angle_) * eng::kDeg2Rad), eng::Clamp01(speed * FrameTime()));
    sin_ = prevSin_;
    // A fixed share per frame, not scaled by time: the shake detectors were tuned for it.
    lowPassShakeValue_ = eng::Vec3::Lerp(lowPassShakeValue_, a, 1.0f / 60.0f);
    eng::Vec3 d = a - lowPassShakeValue_;
    shakeRate_ = d.x * d.x + d.y * d.y + d.z * d.z;
    if (isRotationAllowed_ && guide) guide->SetRotation(initialRotation + angle_);
}

void RotateByAccelerometer::LateUpdate() {
    if (!isRotationAllowed_) return;
    eng::Node* guide = targetFollow.Get();
    if (!guide) return;
    float t = eng::Clamp01(speed * FrameTime());
    node().SetRotation(NlerpDegrees(node().Rotation(), guide->Rotation(), t));
}
