#pragma once
// A webcam through V4L2 (libv4l2, which converts whatever the device sends into RGB). The cameras
// are the capture devices /dev/video0 .. /dev/video63 that answer as video capture devices; a
// desktop has no permission question (always granted). Desktop webcams face the player, but a
// phone's back camera is what the game asks for, so they report themselves back-facing unless
// the settings say otherwise, with the rotation and mirroring the settings give.
//
// A capture reads on a thread of its own and keeps only the newest picture; Poll hands it over
// without waiting.
#include <string>
#include <vector>

#include "engine/platform/CameraProvider.h"

namespace eng {

struct V4l2CameraSettings {
    std::string devicePath;  // one device only ("/dev/video2"); empty: every capture device
    bool frontFacing = false;
    int rotation = 0;
    bool mirrored = false;
    int width = 640, height = 480;  // asked of the driver, which may give another size
};

class V4l2CameraProvider : public CameraProvider {
public:
    explicit V4l2CameraProvider(V4l2CameraSettings settings = {});

    // Is there at least one capture device (the provider is worth choosing)?
    static bool AnyCaptureDevice(const std::string& devicePath = {});

    const char* Name() const override { return "v4l2"; }
    std::vector<CameraDevice> Devices() override;
    bool HasPermission(double) override { return true; }
    void RequestPermission(double) override {}
    std::optional<bool> PermissionAnswer(double) override { return true; }
    std::unique_ptr<CameraCapture> Open(const std::string& name) override;

private:
    struct Found {
        std::string path;
        std::string card;
    };
    std::vector<Found> Scan() const;
    V4l2CameraSettings settings_;
};

}  // namespace eng
