/*
 * Turns sound files into clips of 16-bit samples with one or two channels, and shares each clip
 * among those who load the same path. Load and LoadAsync both resolve the path to a file, decode
 * its bytes through libsndfile and put the result in a cache guarded by a mutex. The cache holds
 * weak pointers, so a clip lives only as long as somebody uses it. Decoding happens outside the
 * lock, so two threads may decode one file at once; the first to insert wins and both get its
 * clip. Clips made with FromSamples or by calling Decode directly do not enter the cache.
 */
#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"

namespace eng {
namespace {

// Atomic because clips may be created on several threads. Counting starts at 1, so 0 is not handed
// out as an id.
std::atomic<uint64_t> g_nextId{1};

// libsndfile reads through these callbacks from a buffer in memory.
struct MemoryFile {
    // Borrowed, not copied: the bytes must outlive the open sound file.
    const uint8_t* data;
    sf_count_t size;
    // Seek and read both keep this within 0..size, which is what makes the pointer arithmetic in
    // MemRead valid.
    sf_count_t pos;
};

sf_count_t MemLength(void* user) {
    return static_cast<MemoryFile*>(user)->size;
}

sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
    sf_count_t target = base + offset;
    // A target equal to size is allowed and means the end, where reads return 0. A refused seek
    // leaves the position as it was.
    if (target < 0 || target > f->size) return -1;
    f->pos = target;
    return f->pos;
}

sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    // Reads what is left at most: with size 100, position 90 and count 64 it copies 10 bytes. The
    // inner max keeps the upper bound from falling below the lower one, which std::clamp requires.
    sf_count_t n = std::clamp<sf_count_t>(f->size - f->pos, 0, std::max<sf_count_t>(count, 0));
    if (n > 0) std::memcpy(ptr, f->data + f->pos, size_t(n));
    f->pos += n;
    return n;
}

// Files are opened for reading only; this fills the write slot of the callback table.
sf_count_t MemWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t MemTell(void* user) {
    return static_cast<MemoryFile*>(user)->pos;
}

// The clips alive, by resource path; entries of clips nobody holds any more are replaced on the
// next load of that path.
struct ClipCache {
    std::mutex mutex;
    std::unordered_map<std::string, std::weak_ptr<AudioClip>> byPath;

    AudioClipPtr Find(const std::string& path) {
        std::lock_guard lock(mutex);
        auto it = byPath.find(path);
        // An entry whose clip has died locks to null, so callers see it as a miss.
        return it == byPath.end() ? nullptr : it->second.lock();
    }
    // Keeps the first clip when two loads of one path race.
    AudioClipPtr Insert(const std::string& path, AudioClipPtr clip) {
        std::lock_guard lock(mutex);
        // A new path gets an empty weak pointer here, which fails to lock just as an expired one
        // does, so both cases fall through to storing the clip. Callers must go on with the
        // returned clip, not the one they passed in.
        auto& slot = byPath[path];
        if (auto existing = slot.lock()) return existing;
        slot = clip;
        return clip;
    }
};

ClipCache& Cache() {
    static ClipCache cache;
    return cache;
}

// The file a clip path names: as given, then with the sound extensions.
Result<std::string> ResolveClipPath(std::string_view path) {
    std::string p(path);
    // The name as given is tried first, then .wav before .ogg: if "hit" is asked for and both
    // hit.wav and hit.ogg exist, the wav is used.
    for (const char* ext : {"", ".wav", ".ogg"}) {
        std::string candidate = p + ext;
        if (Resources::Exists(candidate)) return candidate;
    }
    return Result<std::string>::Fail("AUDIO: no sound file at " + p);
}

}  // namespace

// Checks nothing itself; FromSamples and Decode make sure of the channel count and rate first. A
// path loaded again after its clip died gets a new id.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      samples_(std::move(samples)),
      id_(g_nextId.fetch_add(1)) {}

AudioClipPtr AudioClip::FromSamples(std::string name, int sampleRate, int channels,
                                    std::vector<int16_t> samples) {
    if (channels < 1 || channels > 2 || sampleRate <= 0) {
        Log::Error("AUDIO: clip {} needs 1 or 2 channels and a positive rate (got {}, {} Hz).", name,
                   channels, sampleRate);
        return nullptr;
    }
    // Drops an incomplete last frame: 7 stereo samples become 6.
    samples.resize(samples.size() - samples.size() % size_t(channels));
    return std::make_shared<AudioClip>(std::move(name), sampleRate, channels, std::move(samples));
}

Result<AudioClipPtr> AudioClip::Decode(const Bytes& bytes, std::string name) {
    using R = Result<AudioClipPtr>;
    if (bytes.empty()) return R::Fail("AUDIO: " + name + " is empty");
    // mem and io are declared before the closer, so they are destroyed after it and still exist
    // while sf_close runs.
    MemoryFile mem{bytes.data(), sf_count_t(bytes.size()), 0};
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &mem);
    // With a null handle libsndfile reports why the last open failed.
    if (!file) return R::Fail("AUDIO: " + name + " cannot be decoded: " + sf_strerror(nullptr));
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{file};

    // These values come from the file, so they are checked before buffers are sized from them.
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1000 || info.samplerate > 384000)
        return R::Fail("AUDIO: " + name + " has an unsupported layout (" + std::to_string(info.channels) +
                       " channels, " + std::to_string(info.samplerate) + " Hz)");
    // Float data (Vorbis) is scaled to the full 16-bit range instead of clipping at +-1.
    sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);

    const int inChannels = info.channels;
    const int outChannels = inChannels == 2 ? 2 : 1;  // more than two are mixed down to mono
    const sf_count_t maxFrames = sf_count_t(kMaxSeconds * info.samplerate);
    std::vector<int16_t> out;
    // The frame count in the header only serves to reserve memory, and only if it is plausible.
    // The limit itself is enforced on the frames really decoded, in the loop.
    if (info.frames > 0 && info.frames <= maxFrames) out.reserve(size_t(info.frames) * size_t(outChannels));
    std::vector<int16_t> chunk(size_t(4096) * size_t(inChannels));
    sf_count_t total = 0;
    for (;;) {
        sf_count_t got = sf_readf_short(file, chunk.data(), 4096);
        if (got <= 0) break;
        total += got;
        if (total > maxFrames) return R::Fail("AUDIO: " + name + " is longer than the longest clip we play");
        if (inChannels == outChannels) {
            // The last chunk is usually shorter than the buffer, so only the frames read are
            // copied.
            out.insert(out.end(), chunk.begin(), chunk.begin() + got * inChannels);
        } else {
            for (sf_count_t f = 0; f < got; ++f) {
                // The average of 16-bit samples fits 16 bits again: 1000, 3000, -2000 and 400 add
                // up to 2400 and give 600. The sum needs an int, since eight loud channels exceed
                // 16 bits.
                int sum = 0;
                for (int c = 0; c < inChannels; ++c) sum += chunk[size_t(f * inChannels + c)];
                out.push_back(int16_t(sum / inChannels));
            }
        }
    }
    if (out.empty()) return R::Fail("AUDIO: " + name + " holds no samples");
    return std::make_shared<AudioClip>(std::move(name), info.samplerate, outChannels, std::move(out));
}

// Blocks until the clip is decoded and returns null on failure. The cache key is the path as asked
// for, not the file found, so "hit" and "hit.wav" are separate entries.
AudioClipPtr AudioClip::Load(std::string_view path) {
    std::string key(path);
    if (auto cached = Cache().Find(key)) return cached;
    auto file = ResolveClipPath(path);
    if (!file) {
        Log::Error("{}", file.ErrorMessage());
        return nullptr;
    }
    auto bytes = Resources::LoadBytes(file.Value());
    if (!bytes) return nullptr;  // Resources logged why
    auto clip = Decode(bytes.Value(), key);
    if (!clip) {
        Log::Error("{}", clip.ErrorMessage());
        return nullptr;
    }
    return Cache().Insert(key, std::move(clip).Value());
}

std::shared_ptr<ResourceRequest<AudioClipPtr>> AudioClip::LoadAsync(std::string_view path) {
    // An owned copy, because the callback below may run after the caller's string view has become
    // invalid.
    std::string key(path);
    auto file = ResolveClipPath(path);
    // A missing file goes to Resources as asked, so the request fails (and logs) the usual way.
    return Resources::LoadAsync<AudioClipPtr>(file ? file.Value() : key,
                                              [key](Bytes&& bytes) -> Result<AudioClipPtr> {
                                                  // Another load of the same path may have finished
                                                  // while the bytes were being read; a hit here saves
                                                  // the decoding.
                                                  if (auto cached = Cache().Find(key)) return cached;
                                                  auto clip = Decode(bytes, key);
                                                  if (!clip) return clip;
                                                  return Cache().Insert(key, std::move(clip).Value());
                                              });
}

}  // namespace eng
