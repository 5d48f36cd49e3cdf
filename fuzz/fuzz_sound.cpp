// Fuzz target for sound decoding (libsndfile: WAV, OGG Vorbis, FLAC ...): any bytes give a clip or
// a reason, and a clip is one or two channels of whole frames at a rate the device can play.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/audio/AudioClip.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Bytes bytes(data, data + size);
    auto clip = eng::AudioClip::Decode(bytes, "fuzz");
    if (!clip) {
        Check(!clip.ErrorMessage().empty());
        return 0;
    }
    const eng::AudioClip& c = *clip.Value();
    Check(c.Channels() == 1 || c.Channels() == 2);
    Check(c.SampleRate() >= 1000 && c.SampleRate() <= 384000);
    Check(c.Frames() > 0 && c.Samples().size() == c.Frames() * size_t(c.Channels()));
    Check(c.Length() <= eng::AudioClip::kMaxSeconds + 1);
    return 0;
}
