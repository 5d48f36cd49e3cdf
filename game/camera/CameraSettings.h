#pragma once
// Which camera the desktop build shows behind the bar (assets/Settings/camera.json, read as
// "Settings/camera"; a "camera.json" in the save folder stands in its place, so a test or a
// developer can pick the synthetic camera without touching the game's files):
//
//   { "provider": "auto",          // auto: the webcam when a capture device exists, else synthetic;
//                                  // or "v4l2", "synthetic", "none" (a device without cameras)
//     "v4l2": { "device": "", "frontFacing": false, "rotation": 0, "mirrored": false,
//               "width": 640, "height": 480 },
//     "synthetic": { "cameras": [ { "name": "Back", "frontFacing": false } ],
//                    "rotation": 0, "mirrored": false,
//                    "permission": "granted",   // or "ask-grant", "ask-deny", "ask-never"
//                    "permissionSeconds": 1.5, "startSeconds": 0.25, "tooSmallFrames": false,
//                    "width": 640, "height": 360, "framesPerSecond": 30 } }
//
// Every key may be left out. A value of the wrong type fails the whole file with a message
// naming the key; a number out of its range is clamped with a warning; a rotation that is not a
// right angle is refused.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "engine/platform/CameraProvider.h"
#include "engine/platform/SyntheticCamera.h"
#include "engine/platform/V4l2Camera.h"

// Whether this build can show the camera backdrop at all: a browser build has no camera, and
// its settings window shows no switch for one.
#ifdef __EMSCRIPTEN__
inline constexpr bool kCameraBackdropAvailable = false;
#else
inline constexpr bool kCameraBackdropAvailable = true;
#endif

struct CameraSettings {
    static constexpr const char* kResourcePath = "Settings/camera";
    static constexpr const char* kSaveFolderFile = "camera.json";

    enum class Provider { Auto, V4l2, Synthetic, None };
    Provider provider = Provider::Auto;
    eng::V4l2CameraSettings v4l2;
    eng::SyntheticCameraSettings synthetic;

    static eng::Result<CameraSettings> Parse(std::string_view json, std::string_view source = kResourcePath);
    // The save folder's file when there is one (`saveDir` may be empty), else the resource; a
    // missing or broken file is logged and gives the defaults.
    static CameraSettings Load(const std::string& saveDir);
    // The provider these settings choose (Auto looks for a capture device now).
    std::shared_ptr<eng::CameraProvider> CreateProvider() const;
};
