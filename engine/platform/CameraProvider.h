#pragma once
// The device's cameras, in the shape a phone's camera API gives them: a list of cameras with the
// way each faces, the camera permission (asked of the player, answered later), and a capture per
// camera that delivers pictures with the rotation and mirroring the sensor reports.
//
// Everything is polled from the main thread once per frame with the game's unscaled time; a
// provider that captures on a thread of its own (V4L2) hands over only its newest picture.
// Implementations: SyntheticCameraProvider (a moving test picture whose settings reach every
// branch) and, on Linux, V4l2CameraProvider (a webcam). A phone build brings its own.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// The picture size a phone's camera reports until its first real frame arrives.
inline constexpr int kCameraPlaceholderSize = 16;

struct CameraDevice {
    std::string name;
    bool isFrontFacing = false;
};

// One delivered picture: RGBA8, top row first, tightly packed.
struct CameraImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// A running capture of one camera.
class CameraCapture {
public:
    virtual ~CameraCapture() = default;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // Moves the capture on to `time` (seconds); true with `out` filled when a picture newer than
    // the last one handed over is there. Never waits.
    virtual bool Poll(double time, CameraImage& out) = 0;
    // The size of the pictures it delivers; a phone reports 16 x 16 until real frames come.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Degrees clockwise the picture must be turned to stand upright.
    virtual int VideoRotationAngle() const = 0;
    virtual bool VideoVerticallyMirrored() const = 0;
};

class CameraProvider {
public:
    virtual ~CameraProvider() = default;
    virtual const char* Name() const = 0;
    // The cameras in the device's order.
    virtual std::vector<CameraDevice> Devices() = 0;
    // Has the player granted the camera permission?
    virtual bool HasPermission(double time) = 0;
    // Puts the permission question to the player at `time`.
    virtual void RequestPermission(double time) = 0;
    // The player's answer to the last question once it came (true: granted); nothing while the
    // question is still open.
    virtual std::optional<bool> PermissionAnswer(double time) = 0;
    // A capture of the camera of that name (stopped), or null when there is none.
    virtual std::unique_ptr<CameraCapture> Open(const std::string& name) = 0;
};

}  // namespace eng
