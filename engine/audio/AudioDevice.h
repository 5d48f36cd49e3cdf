#pragma once
// The output the game's sounds go to. Three kinds:
//
//   Real      the machine's sound device (OpenAL Soft's default output)
//   Loopback  OpenAL Soft's loopback device: nothing reaches a speaker, the mix is rendered on
//             demand into a buffer with Render(), so tests hear exactly what a player would
//   None      no device at all (a headless run, or a machine without sound): every source is
//             silent and reports that it is not playing; nothing fails
//
// A real device that cannot be opened becomes None with one log line. The device also holds a
// small pool of voices, so one-shot sounds of one source can overlap, and the OpenAL buffers of
// the clips it has played (freed once no one holds the clip).
//
// Main thread only, like every OpenAL call the engine makes.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng {

class AudioDevice {
public:
    enum class Kind { Real, Loopback, None };

    // At most this many one-shot sounds ring at once; a new one cuts the oldest.
    static constexpr int kMaxVoices = 16;

    // Opens a device of the given kind; a real or loopback device that cannot be opened gives a
    // None device and one log line. sampleRate applies to the loopback device.
    static std::shared_ptr<AudioDevice> Open(Kind kind, int sampleRate = 44100);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    Kind GetKind() const { return kind_; }
    // True when sounds can be heard (or rendered): a real or loopback device.
    bool Audible() const { return kind_ != Kind::None; }
    int SampleRate() const { return sampleRate_; }

    // Stops and resumes all output (the game in the background); sources keep their state.
    void Pause();
    void Resume();
    bool Paused() const { return paused_; }

    // Loopback only: mixes the next `frames` frames and returns them as interleaved stereo floats
    // (left, right). Time only passes for the sources as far as it is rendered. Empty for other
    // kinds. While paused the output is silence and no source moves on.
    std::vector<float> Render(int frames);
    // The same for a span of seconds, rounded to whole frames.
    std::vector<float> RenderSeconds(double seconds);

    // Ends voices that have finished and frees buffers of clips that no one holds any more.
    void Collect();

    // For AudioSource: sources and voices on this device.
    unsigned NewSource();
    void DeleteSource(unsigned source);
    // The device's buffer for a clip, uploaded on first use (0 when the device is None).
    unsigned BufferFor(const AudioClipPtr& clip);
    // Starts a one-shot of `clip` for an owner (an AudioSource's id) at a gain.
    void PlayVoice(uint64_t owner, const AudioClipPtr& clip, float volumeScale, float ownerVolume);
    void StopVoices(uint64_t owner);
    void SetVoicesVolume(uint64_t owner, float ownerVolume);
    int VoicesPlaying(uint64_t owner);
    // Makes this device's context current (there is one context per device).
    void MakeCurrent() const;

private:
    AudioDevice() = default;
    bool OpenReal(std::string& why);
    bool OpenLoopback(int sampleRate, std::string& why);
    void Close();

    struct Voice {
        unsigned source = 0;
        uint64_t owner = 0;
        AudioClipPtr clip;
        float volumeScale = 1;
        uint64_t started = 0;
    };
    struct BufferEntry {
        std::weak_ptr<AudioClip> clip;
        unsigned buffer = 0;
    };
    bool VoiceBusy(const Voice& v) const;
    void EndVoice(Voice& v);

    Kind kind_ = Kind::None;
    int sampleRate_ = 0;
    bool paused_ = false;
    [[maybe_unused]] bool floatRender_ = false;  // unused where OpenAL has no loopback device
    // OpenAL's ALCdevice and ALCcontext (their struct names differ between OpenAL versions).
    void* device_ = nullptr;
    void* context_ = nullptr;
    // Extension entry points, cast back to their OpenAL types where called (none in the browser).
    [[maybe_unused]] void (*renderSamples_)() = nullptr;
    void (*pauseDevice_)() = nullptr;
    void (*resumeDevice_)() = nullptr;
    std::vector<Voice> voices_;
    uint64_t voiceSeq_ = 0;
    std::unordered_map<uint64_t, BufferEntry> buffers_;
};

}  // namespace eng
