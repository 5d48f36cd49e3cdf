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
// The sensor reads in real time, so its window is measured in unscaled time.
float SensorFrameTime() {
    eng::Engine* e = eng::Engine::Current();
    return e ? e->GetClock().UnscaledDeltaTime() : 0.0f;
}
// Bounds the window's memory however short the frames get.
constexpr size_t kMaxSamples = 256;

// speed x frame time at the tuned rate, as a share over time at any rate.
float SmoothingShare(float speed) {
    return eng::ShareOver(speed * RotateByAccelerometer::TUNED_FRAME, RotateByAccelerometer::TUNED_FRAME,
                          FrameTime());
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
    // The mean over the last filterWindowTime seconds, each reading weighted by how long it
    // stood and the oldest cut at the window's edge: five equal samples at 60 frames a second.
    filter_.push_back({a, SensorFrameTime()});
    const double window = std::max(0.0f, filterWindowTime);
    double total = 0;
    for (const Sample& s : filter_) total += s.seconds;
    while (filter_.size() > 1 &&
           (total - filter_.front().seconds >= window - 1e-6 || filter_.size() > kMaxSamples)) {
        total -= filter_.front().seconds;
        filter_.pop_front();
    }
    double mx = 0, my = 0, weights = 0;
    for (size_t i = 0; i < filter_.size(); ++i) {
        double w = filter_[i].seconds;
        if (i == 0 && total > window) w = std::max(0.0, w - (total - window));
        mx += w * filter_[i].a.x;
        my += w * filter_[i].a.y;
        weights += w;
    }
    if (weights > 0) {
        mx /= weights;
        my /= weights;
    } else {  // no time has passed (the very first frame): the reading as it is
        mx = a.x;
        my = a.y;
    }
    angle_ = TiltAngle(float(mx), float(my));
    bool over = std::fabs(angle_) > 90;
    if (over != isOver90_) {
        isOver90_ = over;
        OnRotationIntensityChanged.Emit();
    }
    prevSin_ = eng::Lerp(prevSin_, std::sin(std::fabs(angle_) * eng::kDeg2Rad), SmoothingShare(speed));
    sin_ = prevSin_;
    // The shake detectors were tuned for 1/60 of the gap a frame at 60 frames a second.
    lowPassShakeValue_ = eng::Vec3::Lerp(lowPassShakeValue_, a,
                                         eng::ShareOver(SHAKE_AVERAGE_SHARE, TUNED_FRAME, SensorFrameTime()));
    eng::Vec3 d = a - lowPassShakeValue_;
    shakeRate_ = d.x * d.x + d.y * d.y + d.z * d.z;
    if (isRotationAllowed_ && guide) guide->SetRotation(initialRotation + angle_);
}

void RotateByAccelerometer::LateUpdate() {
    if (!isRotationAllowed_) return;
    eng::Node* guide = targetFollow.Get();
    if (!guide) return;
    node().SetRotation(NlerpDegrees(node().Rotation(), guide->Rotation(), SmoothingShare(speed)));
}
