#pragma once
// Helpers for tests that listen to the loopback device.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace audiotest {

constexpr int kRate = 44100;

// A sine tone, mono 16-bit, amplitude in 0..1 of full scale.
inline eng::AudioClipPtr Tone(const std::string& name, double seconds, double hz = 440,
                              double amplitude = 0.5) {
    std::vector<int16_t> s(size_t(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * double(i) / kRate)));
    return eng::AudioClip::FromSamples(name, kRate, 1, std::move(s));
}

// Root mean square over interleaved samples.
inline double Rms(const std::vector<float>& v) {
    if (v.empty()) return 0;
    double sum = 0;
    for (float x : v) sum += double(x) * x;
    return std::sqrt(sum / double(v.size()));
}

// What the loopback device puts out over the next `seconds`, as one loudness figure.
inline double Listen(eng::AudioDevice& device, double seconds) {
    return Rms(device.RenderSeconds(seconds));
}

// OpenAL fades a gain change in over a few milliseconds instead of clicking; this lets it settle
// before what comes next is measured.
inline void Settle(eng::AudioDevice& device) {
    device.RenderSeconds(0.05);
}

}  // namespace audiotest
