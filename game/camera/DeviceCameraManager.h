#pragma once
// The live picture of the device's back camera behind the bar. Switching on asks for the camera
// permission (when it was not granted before), picks the first back-facing camera, waits for its
// first real pictures, then shows them upright and in proportion over the whole view; every
// switch on or off is announced through OnCameraSwitch. The camera state is not stored: every
// start of the game begins with the camera off.
//
// After SwitchBySettings, sooner or later either IsPlaying differs from its value before the
// call or SwitchRequestFailed is set: a camera that gives no usable picture within
// START_TIMEOUT_SECONDS is stopped and the request fails. The permission question is never timed
// out (the player may think it over); PermissionRequestPending says it is open, and a late
// answer is applied when it comes.
//
// Each picture goes into a texture of its own, in one of a few slots: a slot whose last picture a
// frame still queued on the GPU may read is not touched, so an upload never makes a frame wait
// (the software driver even waits before rewriting a texture whose frames are done, so a picture
// gets fresh storage rather than being written over the old one). When every slot is still read,
// the picture is skipped; the next one comes soon.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Signal.h"
#include "engine/platform/CameraProvider.h"

namespace eng {
class SpriteRenderer;
class Sprite;
class Texture;
}  // namespace eng
class AspectRatioFitter;

class DeviceCameraManager : public eng::Component {
public:
    static constexpr const char* CAMERA_PERMISSION = "android.permission.CAMERA";
    // A picture narrower or lower than this is a camera still warming up.
    static constexpr int MIN_FRAME_SIZE = 100;
    static constexpr double START_TIMEOUT_SECONDS = 5;
    static constexpr int TEXTURE_RING_SIZE = 3;

    static DeviceCameraManager* Instance();

    // The picture behind the bar, and what keeps it at the camera picture's aspect ratio (both
    // on the same node, which the manager turns).
    eng::Ref<eng::SpriteRenderer> rawImage;
    eng::Ref<AspectRatioFitter> aspectRatioFilter;
    // Where the cameras come from (set by the scene or a test). None: a device without cameras.
    std::shared_ptr<eng::CameraProvider> provider;

    // The settings' camera button: off when it shows, otherwise tries to turn it on.
    void SwitchBySettings();
    // Tries to turn the camera on.
    void Play();
    // Turns the camera off (raises OnCameraSwitch(false) even when it was off).
    void Stop();

    bool IsPlaying() const { return m_isPlaying; }
    bool PermissionRequestPending() const { return permissionRequestPending_; }
    bool SwitchRequestFailed() const { return switchRequestFailed_; }
    eng::Signal<bool> OnCameraSwitch;

    // What the picture looks like now: turned by ImageAngle degrees (counter-clockwise) and
    // mirrored left to right when ImageMirrored.
    float ImageAngle() const { return imageAngle_; }
    bool ImageMirrored() const { return imageMirrored_; }
    bool ImageShown() const;
    // The capture in use (null when off).
    eng::CameraCapture* CamTex() const { return camTex_.get(); }
    int TextureUploads() const { return uploads_; }
    int SkippedUploads() const { return skipped_; }

protected:
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Slot {
        std::shared_ptr<eng::Texture> texture;
        std::shared_ptr<eng::Sprite> sprite;
        uint64_t lastReadFrame = 0;  // the last GPU frame that may have drawn with it
    };
    void SetIsPlaying(bool playing);
    void AskPermission();
    void Capture();
    eng::Routine WaitForPermissionAnswer();
    eng::Routine StartCamera(std::string name);
    void Upload();
    // Stop without cancelling routines (what a routine calls on itself).
    void StopCapture();
    void ShowImage(bool shown);
    void ReleaseTextures();
    double Now() const;

    bool m_isPlaying = false;
    bool permissionRequestPending_ = false;
    bool switchRequestFailed_ = false;
    std::unique_ptr<eng::CameraCapture> camTex_;
    eng::CameraImage picture_;
    std::vector<Slot> ring_;
    int shownSlot_ = -1;
    float imageAngle_ = 0;
    bool imageMirrored_ = false;
    int uploads_ = 0, skipped_ = 0;
};
