#pragma once
// A sound clip: decoded 16-bit PCM (mono or stereo) in memory, shared by everything that uses it.
// Components and sources hold a std::shared_ptr, so a clip lives while a component names it or a
// source still plays it (music goes on playing into the next scene after its component is gone).
//
// Clips are decoded with libsndfile (WAV, OGG Vorbis, FLAC ...). Loading by resource path goes
// through a cache of the clips alive, so two components naming the same file share one clip.
// Decoding is safe on worker threads; the OpenAL buffer is made later, on the main thread, by
// the device that first plays the clip.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/resources/Resources.h"

namespace eng {

class AudioClip {
public:
    // Longest clip we decode; a header that claims more is refused rather than allocated.
    static constexpr double kMaxSeconds = 15 * 60;

    // Decodes a whole file held in memory; `name` is kept for log lines.
    static Result<std::shared_ptr<AudioClip>> Decode(const Bytes& bytes, std::string name);
    // A clip from interleaved samples (tests and generated sounds); channels 1 or 2.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<int16_t> samples);

    // The clip at a resource path ("Sounds/Click"; the extension may be left out, ".wav" and ".ogg"
    // are tried), shared with every other holder of the same path. Null with a log line when the
    // file is missing or cannot be decoded.
    static std::shared_ptr<AudioClip> Load(std::string_view path);
    // The same, read and decoded on a worker thread; the clip enters the shared cache when done.
    static std::shared_ptr<ResourceRequest<std::shared_ptr<AudioClip>>> LoadAsync(std::string_view path);

    const std::string& Name() const { return name_; }
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    size_t Frames() const { return channels_ > 0 ? samples_.size() / size_t(channels_) : 0; }
    // Length in seconds.
    float Length() const { return sampleRate_ > 0 ? float(double(Frames()) / sampleRate_) : 0.0f; }
    const std::vector<int16_t>& Samples() const { return samples_; }
    // Unique for the life of the process (addresses can be reused, ids are not).
    uint64_t Id() const { return id_; }

    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

private:
    std::string name_;
    int sampleRate_;
    int channels_;
    std::vector<int16_t> samples_;
    uint64_t id_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace eng
