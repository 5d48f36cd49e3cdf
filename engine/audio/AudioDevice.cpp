/*
 * Opens an OpenAL output, keeps a pool of one-shot voices and a table of uploaded clips on it, and
 * renders the loopback mix on demand. A null context_ marks a device without output: the source,
 * buffer and voice methods then return early with 0 or nothing. PlayVoice takes its buffer from
 * BufferFor and reuses or adds a voice; Collect later empties finished voices and then frees
 * buffers whose clips are gone. OpenAL calls act on the current context, so the public methods
 * call MakeCurrent before they touch sources or buffers.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
// The browser's OpenAL (emscripten's) has none of OpenAL Soft's extensions: no loopback device and
// no device pause there.
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#define BAR_HAVE_ALEXT 1
#else
#define BAR_HAVE_ALEXT 0
#endif

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace eng {
namespace {

// Sources play flat, at the listener, with no distance falloff: the game's sounds are not placed.
void MakeNonPositional(ALuint source) {
    // Relative plus position 0,0,0 puts the source on the listener, wherever the listener is.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
}

// Looks up an extension function by name and casts it to F; a null device asks for functions that
// belong to no particular device.
template <class F>
F Proc(void* device, const char* name) {
    return reinterpret_cast<F>(alcGetProcAddress(static_cast<ALCdevice*>(device), name));
}

ALCdevice* Dev(void* p) {
    return static_cast<ALCdevice*>(p);
}
ALCcontext* Ctx(void* p) {
    return static_cast<ALCcontext*>(p);
}

}  // namespace

// The result is never null. When an open fails partway, Close frees whatever was already created,
// for example a device whose context could not be made.
std::shared_ptr<AudioDevice> AudioDevice::Open(Kind kind, int sampleRate) {
    std::shared_ptr<AudioDevice> d(new AudioDevice());
    std::string why;
    bool ok = true;
    if (kind == Kind::Real) ok = d->OpenReal(why);
    if (kind == Kind::Loopback) ok = d->OpenLoopback(sampleRate, why);
    if (!ok) {
        d->Close();
        d->kind_ = Kind::None;
        Log::Warning("AUDIO: no sound device ({}); the game runs silently.", why);
    } else if (kind == Kind::None) {
        Log::Info("AUDIO: running without a sound device.");
    }
    return d;
}

AudioDevice::~AudioDevice() {
    Close();
}

bool AudioDevice::OpenReal(std::string& why) {
    device_ = alcOpenDevice(nullptr);
    if (!device_) {
        why = "the default output cannot be opened";
        return false;
    }
    context_ = alcCreateContext(Dev(device_), nullptr);
    if (!context_) {
        why = "no context on the default output";
        return false;
    }
    // Both pointers stay null without the extension, so Pause and Resume test them before calling.
    if (alcIsExtensionPresent(Dev(device_), "ALC_SOFT_pause_device")) {
        pauseDevice_ = Proc<void (*)()>(device_, "alcDevicePauseSOFT");
        resumeDevice_ = Proc<void (*)()>(device_, "alcDeviceResumeSOFT");
    }
    kind_ = Kind::Real;
    ALCint rate = 0;
    alcGetIntegerv(Dev(device_), ALC_FREQUENCY, 1, &rate);
    sampleRate_ = rate;
    // alDistanceModel sets state of the current context, so the new context must be current first.
    MakeCurrent();
    alDistanceModel(AL_NONE);
    const ALCchar* name = alcGetString(Dev(device_), ALC_DEVICE_SPECIFIER);
    Log::Info("AUDIO: playing on {} at {} Hz.", name ? name : "the default output", sampleRate_);
    return true;
}

bool AudioDevice::OpenLoopback(int sampleRate, std::string& why) {
#if !BAR_HAVE_ALEXT
    (void)sampleRate;
    why = "OpenAL has no loopback device";
    return false;
#else
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        why = "OpenAL has no loopback device";
        return false;
    }
    // These are fetched with a null device because they are needed before a loopback device
    // exists.
    auto openLoopback = Proc<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "alcLoopbackOpenDeviceSOFT");
    auto supported = Proc<LPALCISRENDERFORMATSUPPORTEDSOFT>(nullptr, "alcIsRenderFormatSupportedSOFT");
    renderSamples_ = Proc<void (*)()>(nullptr, "alcRenderSamplesSOFT");
    if (!openLoopback || !supported || !renderSamples_ || sampleRate <= 0) {
        why = "the loopback device is incomplete";
        return false;
    }
    device_ = openLoopback(nullptr);
    if (!device_) {
        why = "the loopback device cannot be opened";
        return false;
    }
    // Float output is preferred; 16-bit is the fallback, and Render reads floatRender_ to know
    // which format the context delivers.
    floatRender_ = supported(Dev(device_), sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT);
    if (!floatRender_ && !supported(Dev(device_), sampleRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
        why = "the loopback device cannot render stereo";
        return false;
    }
    // Pairs of attribute and value, ended by 0. The format must match what Render passes to
    // OpenAL: stereo, in the type chosen above. HRTF is off so that no head filter alters the mix.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            floatRender_ ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT,
                            ALC_FREQUENCY,
                            sampleRate,
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            0};
    context_ = alcCreateContext(Dev(device_), attrs);
    if (!context_) {
        why = "no context on the loopback device";
        return false;
    }
    kind_ = Kind::Loopback;
    sampleRate_ = sampleRate;
    MakeCurrent();
    alDistanceModel(AL_NONE);
    return true;
#endif
}

// Order matters: sources let go of their buffers before those are deleted, since OpenAL refuses to
// delete a buffer in use, and the context goes before its device. It also copes with a half-opened
// device and with a second call, as both handles end up null.
void AudioDevice::Close() {
    if (context_) {
        MakeCurrent();
        for (auto& v : voices_) {
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
            alDeleteSources(1, &v.source);
        }
        voices_.clear();
        for (auto& [id, entry] : buffers_) alDeleteBuffers(1, &entry.buffer);
        buffers_.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(Ctx(context_));
        context_ = nullptr;
    }
    if (device_) alcCloseDevice(Dev(device_));
    device_ = nullptr;
}

// Skips the switch when the context is already current, so calling it often costs little. Without
// a context it does nothing.
void AudioDevice::MakeCurrent() const {
    if (context_ && alcGetCurrentContext() != Ctx(context_)) alcMakeContextCurrent(Ctx(context_));
}

void AudioDevice::Pause() {
    if (paused_) return;
    paused_ = true;
#if BAR_HAVE_ALEXT
    // A loopback device needs no call here: Render checks paused_ itself.
    if (kind_ == Kind::Real && pauseDevice_)
        reinterpret_cast<LPALCDEVICEPAUSESOFT>(pauseDevice_)(Dev(device_));
#endif
}

void AudioDevice::Resume() {
    if (!paused_) return;
    paused_ = false;
#if BAR_HAVE_ALEXT
    if (kind_ == Kind::Real && resumeDevice_)
        reinterpret_cast<LPALCDEVICERESUMESOFT>(resumeDevice_)(Dev(device_));
#endif
}

std::vector<float> AudioDevice::Render(int frames) {
    if (kind_ != Kind::Loopback || frames <= 0) return {};
    // Two floats per frame, so 100 frames give 200 values, all silent until mixed over.
    std::vector<float> out(size_t(frames) * 2, 0.0f);
    if (paused_) return out;
#if BAR_HAVE_ALEXT
    MakeCurrent();
    if (floatRender_) {
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderSamples_)(Dev(device_), out.data(), frames);
    } else {
        std::vector<int16_t> pcm(out.size());
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderSamples_)(Dev(device_), pcm.data(), frames);
        // Maps 16-bit samples to -1..1: -32768 becomes -1.0 and 16384 becomes 0.5.
        for (size_t i = 0; i < pcm.size(); ++i) out[i] = float(pcm[i]) / 32768.0f;
    }
#endif
    return out;
}

// At 44100 Hz, 0.5 seconds gives 22050 frames. Negative spans become 0 frames, for which Render
// returns an empty vector.
std::vector<float> AudioDevice::RenderSeconds(double seconds) {
    return Render(int(std::lround(std::max(0.0, seconds) * sampleRate_)));
}

unsigned AudioDevice::NewSource() {
    if (!context_) return 0;
    MakeCurrent();
    ALuint s = 0;
    // Clears any earlier error, so the check below sees only what alGenSources did.
    alGetError();
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) {
        Log::Error("AUDIO: OpenAL has no more sources.");
        return 0;
    }
    MakeNonPositional(s);
    return s;
}

// Accepts 0, the value NewSource returns on failure, and does nothing with it.
void AudioDevice::DeleteSource(unsigned source) {
    if (!context_ || source == 0) return;
    MakeCurrent();
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
}

unsigned AudioDevice::BufferFor(const AudioClipPtr& clip) {
    if (!context_ || !clip) return 0;
    // Keyed by clip id, not address: a new clip at a freed clip's address must not get the old
    // buffer.
    auto it = buffers_.find(clip->Id());
    if (it != buffers_.end()) return it->second.buffer;
    MakeCurrent();
    ALuint b = 0;
    alGetError();
    alGenBuffers(1, &b);
    ALenum format = clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // The size is in bytes: one second of stereo at 44100 Hz is 88200 samples, or 176400 bytes.
    alBufferData(b, format, clip->Samples().data(), ALsizei(clip->Samples().size() * sizeof(int16_t)),
                 clip->SampleRate());
    if (ALenum err = alGetError(); err != AL_NO_ERROR) {
        Log::Error("AUDIO: the clip {} cannot be uploaded (OpenAL error {:#x}).", clip->Name(),
                   unsigned(err));
        // Nothing is stored on failure, so the next use of the clip tries the upload again.
        alDeleteBuffers(1, &b);
        return 0;
    }
    // The entry holds the clip weakly, so the table does not keep it alive and Collect can see
    // when it has expired.
    buffers_[clip->Id()] = BufferEntry{clip, b};
    return b;
}

// The caller must have made the context current. A voice without a clip is free; a paused one
// still counts as busy and is not reused.
bool AudioDevice::VoiceBusy(const Voice& v) const {
    if (!v.clip) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

// Detaches the buffer before dropping the clip, so a buffer whose clip has expired is no longer
// attached here. The OpenAL source stays in the pool for reuse.
void AudioDevice::EndVoice(Voice& v) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    v.clip.reset();
    v.owner = 0;
}

void AudioDevice::PlayVoice(uint64_t owner, const AudioClipPtr& clip, float volumeScale, float ownerVolume) {
    if (!context_ || !clip) return;
    unsigned buffer = BufferFor(clip);
    if (!buffer) return;
    MakeCurrent();
    Voice* voice = nullptr;
    // A finished voice may still hold its clip if Collect has not run since; it is emptied before
    // reuse.
    for (auto& v : voices_) {
        if (!VoiceBusy(v)) {
            if (v.clip) EndVoice(v);
            voice = &v;
            break;
        }
    }
    // The pool grows one source at a time. If OpenAL has none left, the code below falls back to
    // cutting an existing voice.
    if (!voice && int(voices_.size()) < kMaxVoices) {
        unsigned s = NewSource();
        if (s) voice = &voices_.emplace_back(Voice{s});
    }
    if (!voice) {
        if (voices_.empty()) return;
        // Every voice rings: the oldest one makes room.
        voice = &*std::min_element(voices_.begin(), voices_.end(),
                                   [](const Voice& a, const Voice& b) { return a.started < b.started; });
        EndVoice(*voice);
    }
    voice->owner = owner;
    voice->clip = clip;
    voice->volumeScale = volumeScale;
    // A rising counter gives the start order; the smallest value marks the oldest voice.
    voice->started = ++voiceSeq_;
    alSourcei(voice->source, AL_BUFFER, ALint(buffer));
    alSourcei(voice->source, AL_LOOPING, AL_FALSE);
    alSourcef(voice->source, AL_PITCH, 1.0f);
    // Scale 0.5 with owner volume 0.5 gives gain 0.25. The scale is stored by itself so that
    // SetVoicesVolume can work out the gain again.
    alSourcef(voice->source, AL_GAIN, std::clamp(volumeScale * ownerVolume, 0.0f, 1.0f));
    alSourcePlay(voice->source);
}

void AudioDevice::StopVoices(uint64_t owner) {
    if (!context_) return;
    MakeCurrent();
    for (auto& v : voices_)
        if (v.clip && v.owner == owner) EndVoice(v);
}

// Starts from each voice's own scale, not its current gain, so repeated changes do not add up.
void AudioDevice::SetVoicesVolume(uint64_t owner, float ownerVolume) {
    if (!context_) return;
    MakeCurrent();
    for (auto& v : voices_)
        if (v.clip && v.owner == owner)
            alSourcef(v.source, AL_GAIN, std::clamp(v.volumeScale * ownerVolume, 0.0f, 1.0f));
}

int AudioDevice::VoicesPlaying(uint64_t owner) {
    if (!context_) return 0;
    MakeCurrent();
    int n = 0;
    for (auto& v : voices_)
        if (v.clip && v.owner == owner && VoiceBusy(v)) ++n;
    return n;
}

// Voices end first: a finished voice may be the last holder of its clip, whose buffer can then be
// freed in the same call.
void AudioDevice::Collect() {
    if (!context_) return;
    MakeCurrent();
    for (auto& v : voices_)
        if (v.clip && !VoiceBusy(v)) EndVoice(v);
    // A clip no one holds is attached to no source (sources and voices hold their clips).
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.buffer);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng
