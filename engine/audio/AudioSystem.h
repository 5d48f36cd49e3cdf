#pragma once
// The engine's audio service: the device every AudioSource plays on. It is created on first use
// (engine.GetSystem<AudioSystem>()) and opens the default kind of device when a source first
// plays, unless a device was opened explicitly before (tests open the loopback device).
// Each frame it ends finished one-shots and frees the buffers of clips no one holds.
#include <memory>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"

namespace eng {

class AudioSystem : public System {
public:
    ~AudioSystem() override;

    // The kind opened when no device was chosen: Real unless the program says otherwise (a
    // headless run has no audio device).
    static void SetDefaultKind(AudioDevice::Kind kind);
    static AudioDevice::Kind DefaultKind();

    // Opens a device, replacing the current one; sources move to it on their next use (what they
    // were playing stops). A device that cannot be opened leaves the None device.
    AudioDevice& Open(AudioDevice::Kind kind, int sampleRate = 44100);
    // The current device, opening the default kind on first use.
    AudioDevice& Device() { return *SharedDevice(); }
    const std::shared_ptr<AudioDevice>& SharedDevice();
    // True once a device is open.
    bool HasDevice() const { return device_ != nullptr; }

    // Pauses all output (the game left the foreground) and resumes it.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

    void Update(float dt) override;

private:
    std::shared_ptr<AudioDevice> device_;
    bool paused_ = false;
};

}  // namespace eng
