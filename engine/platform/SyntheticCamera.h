#pragma once
// A camera without hardware: a moving test picture (vertical colour bars drifting sideways, a
// yellow band along the top, a red mark in the top-left corner and a blue band along the bottom,
// so a picture shown turned or mirrored is seen at once). Its settings choose the camera list and
// the way each camera faces, the rotation and mirroring the sensor reports, how the permission
// question is answered and how long the player thinks, how long a capture takes to deliver real
// pictures, and a capture that never does; so every branch of the camera code runs in tests and
// on machines without a camera. Time is the caller's (the game's clock), so runs repeat exactly.
//
// The delivered picture is the upright picture as a sensor would see it: turned back by the
// reported rotation and, when mirrored, flipped top to bottom. Turning it by the rotation (after
// undoing the flip) gives the upright picture again.
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/CameraProvider.h"

namespace eng {

struct SyntheticCameraSettings {
    enum class Permission {
        Granted,   // granted before: no question
        AskGrant,  // asked, the player says yes after permissionSeconds
        AskDeny,   // asked, the player says no after permissionSeconds
        AskNever,  // asked, the player never answers
    };
    std::vector<CameraDevice> devices{{"Synthetic Back Camera", false}};
    int rotation = 0;  // reported VideoRotationAngle: 0, 90, 180 or 270
    bool mirrored = false;
    Permission permission = Permission::Granted;
    double permissionSeconds = 1.5;
    double startSeconds = 0.25;   // from Play to the first real picture (16 x 16 ones before)
    bool tooSmallFrames = false;  // only 16 x 16 pictures, never a usable one
    int width = 640;              // the upright picture's size
    int height = 360;
    double framesPerSecond = 30;
};

// The colour of the upright test picture at (u, v) in 0..1 (v down), `time` seconds in.
uint32_t SyntheticPictureColor(float u, float v, double time);

class SyntheticCameraProvider : public CameraProvider {
public:
    explicit SyntheticCameraProvider(SyntheticCameraSettings settings = {});

    const char* Name() const override { return "synthetic"; }
    std::vector<CameraDevice> Devices() override { return settings_.devices; }
    bool HasPermission(double time) override;
    void RequestPermission(double time) override;
    std::optional<bool> PermissionAnswer(double time) override;
    std::unique_ptr<CameraCapture> Open(const std::string& name) override;

    const SyntheticCameraSettings& Settings() const { return settings_; }
    int PermissionRequests() const { return requests_; }

private:
    SyntheticCameraSettings settings_;
    std::optional<double> askedAt_;
    bool granted_ = false;
    int requests_ = 0;
};

}  // namespace eng
