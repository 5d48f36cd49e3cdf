/*
 * Keeps a source's settings in its own fields and mirrors them to an OpenAL source on the audio
 * system's device. Play and PlayOneShot go through Bind, which may open that device; the other
 * calls go through Live, which leaves an unbound source alone. When the system's device has
 * changed, Bind releases the old one and applies the settings to a new source. A bound device
 * without output leaves source_ at 0, so source_ is tested separately from the device.
 */
#include "engine/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace eng {
namespace {
// Starts at 1, because 0 is the owner of an empty voice.
std::atomic<uint64_t> g_nextSourceId{1};
}

AudioSource::AudioSource() : id_(g_nextSourceId.fetch_add(1)) {}

AudioSource::~AudioSource() {
    Release();
}

AudioDevice* AudioSource::Bind() const {
    if (Engine* e = Engine::Current()) {
        const auto& want = e->GetSystem<AudioSystem>().SharedDevice();
        if (want != device_) {
            // Must run before device_ changes, as it frees the source and voices on the old
            // device.
            Release();
            device_ = want;
            source_ = device_ ? device_->NewSource() : 0;
            ApplyAll();
        }
    }
    if (device_) device_->MakeCurrent();
    return device_.get();
}

void AudioSource::Release() const {
    if (!device_) return;
    device_->StopVoices(id_);
    device_->DeleteSource(source_);
    source_ = 0;
    device_.reset();
}

// Restores settings only; a clip that was playing on the old device does not start again. A null
// clip gives buffer 0, which detaches.
void AudioSource::ApplyAll() const {
    if (!source_) return;
    alSourcei(source_, AL_BUFFER, ALint(device_->BufferFor(clip_)));
    alSourcef(source_, AL_GAIN, volume_);
    alSourcef(source_, AL_PITCH, pitch_);
    alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
}

// Settings and queries use the device only once the source has played: a source that never
// played opens no device.
AudioDevice* AudioSource::Live() const {
    return device_ ? Bind() : nullptr;
}

void AudioSource::SetClip(AudioClipPtr clip) {
    if (clip == clip_) return;
    Live();
    // OpenAL refuses to change the buffer of a playing or paused source.
    if (source_) alSourceStop(source_);
    clip_ = std::move(clip);
    if (source_) alSourcei(source_, AL_BUFFER, ALint(device_->BufferFor(clip_)));
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (!Live()) return;
    if (source_) alSourcef(source_, AL_GAIN, volume_);
    // The clip's gain does not reach one-shots, which play on voices of their own.
    device_->SetVoicesVolume(id_, volume_);
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = std::isnan(pitch) ? 1.0f : std::clamp(pitch, kMinPitch, kMaxPitch);
    Live();
    // One-shots are unaffected; PlayVoice plays them at pitch 1.
    if (source_) alSourcef(source_, AL_PITCH, pitch_);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    Live();
    if (source_) alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
}

void AudioSource::Play() {
    Bind();
    if (!source_ || !clip_) return;
    // Stopping first makes playback begin at the start from whatever state the source was in.
    alSourceStop(source_);
    alSourcePlay(source_);
}

void AudioSource::Stop() {
    if (!Live()) return;
    if (source_) alSourceStop(source_);
    device_->StopVoices(id_);
}

bool AudioSource::IsPlaying() const {
    Live();
    if (!source_) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

float AudioSource::Time() const {
    Live();
    if (!source_) return 0;
    ALfloat seconds = 0;
    alGetSourcef(source_, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    // The clip is tested first, so a null clip opens no device.
    if (!clip || !Bind()) return;
    float scale = std::isnan(volumeScale) ? 0.0f : std::clamp(volumeScale, 0.0f, 1.0f);
    // A scale of 2 is clamped to 1, so at volume 0.5 the gain is 0.5.
    device_->PlayVoice(id_, clip, scale, volume_);
}

int AudioSource::OneShotsPlaying() const {
    if (!Live()) return 0;
    return device_->VoicesPlaying(id_);
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace eng
