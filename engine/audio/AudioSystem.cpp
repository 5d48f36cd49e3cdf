#include "engine/audio/AudioSystem.h"

namespace eng {
namespace {
AudioDevice::Kind g_defaultKind = AudioDevice::Kind::Real;
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::SetDefaultKind(AudioDevice::Kind kind) {
    g_defaultKind = kind;
}
AudioDevice::Kind AudioSystem::DefaultKind() {
    return g_defaultKind;
}

AudioDevice& AudioSystem::Open(AudioDevice::Kind kind, int sampleRate) {
    // Sources still bound to the old device keep it until their next use moves them over.
    device_ = AudioDevice::Open(kind, sampleRate);
    if (paused_) device_->Pause();
    return *device_;
}

const std::shared_ptr<AudioDevice>& AudioSystem::SharedDevice() {
    if (!device_) Open(g_defaultKind);
    return device_;
}

void AudioSystem::SetPaused(bool paused) {
    paused_ = paused;
    if (!device_) return;
    if (paused)
        device_->Pause();
    else
        device_->Resume();
}

void AudioSystem::Update(float) {
    if (device_) device_->Collect();
}

}  // namespace eng
