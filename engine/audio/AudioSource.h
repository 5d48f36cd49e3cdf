#pragma once
// A non-positional (2D) audio source on a node: one clip with volume, pitch and loop, plus
// one-shot sounds that overlap on the device's voice pool. It plays on the device of the
// engine's AudioSystem; when there is no device it keeps its settings and reports that it is
// not playing.
//
// Stopping a source ends its clip and every one-shot it started; disabling its component or
// node stops it too.
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace eng {

class AudioDevice;

class AudioSource : public Component {
public:
    // OpenAL refuses a pitch of 0 or less; lower requests are raised to this.
    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 10.0f;

    AudioSource();
    ~AudioSource() override;

    const AudioClipPtr& Clip() const { return clip_; }
    // Sets the clip; a different clip stops the source first.
    void SetClip(AudioClipPtr clip);
    float Volume() const { return volume_; }
    // Clamped to 0..1 (NaN reads as 0); applies to the playing clip and one-shots at once.
    void SetVolume(float volume);
    float Pitch() const { return pitch_; }
    // Clamped to kMinPitch..kMaxPitch (NaN reads as 1).
    void SetPitch(float pitch);
    bool Loop() const { return loop_; }
    void SetLoop(bool loop);
    // A source that skips the listener's effects; the mix applies none yet, so it is a mark
    // that the source carries for its owner.
    bool BypassListenerEffects() const { return bypassListenerEffects_; }
    void SetBypassListenerEffects(bool bypass) { bypassListenerEffects_ = bypass; }

    // Plays the clip from its start (restarts it if it was playing).
    void Play();
    // Stops the clip and every one-shot of this source.
    void Stop();
    // True while the clip plays (one-shots do not count). False on a device without output.
    bool IsPlaying() const;
    // Seconds into the clip; 0 when stopped.
    float Time() const;

    // Plays a clip once at volumeScale x Volume(), over whatever the source is playing.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    // One-shots of this source that are still ringing.
    int OneShotsPlaying() const;

protected:
    void OnDisable() override;

private:
    // The device of the current engine's audio system; rebinds when that device changed.
    AudioDevice* Bind() const;
    AudioDevice* Live() const;
    void Release() const;
    void ApplyAll() const;

    AudioClipPtr clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool bypassListenerEffects_ = false;
    uint64_t id_;
    mutable std::shared_ptr<AudioDevice> device_;
    mutable unsigned source_ = 0;
};

}  // namespace eng
