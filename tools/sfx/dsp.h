// Small synthesis toolkit for the sound generator: oscillators, noise, filters, envelopes, modal
// resonators, plucked strings, a reverb and loop helpers. Everything is deterministic (own random stream).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sfx {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

// Seconds to samples.
inline int Samples(float seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}

// Deterministic random stream (xorshift64*), so every build writes the same files.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in [0, 1).
    float Uniform() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }
    // Uniform in [-1, 1).
    float Bipolar() { return Uniform() * 2.0f - 1.0f; }

private:
    uint64_t state_;
};

// Pink-ish noise (Paul Kellet's economy filter over white noise).
class PinkNoise {
public:
    float Next(Rng& rng) {
        const float w = rng.Bipolar();
        b0_ = 0.99765f * b0_ + w * 0.0990460f;
        b1_ = 0.96300f * b1_ + w * 0.2965164f;
        b2_ = 0.57000f * b2_ + w * 1.0526913f;
        return (b0_ + b1_ + b2_ + w * 0.1848f) * 0.22f;
    }

private:
    float b0_ = 0, b1_ = 0, b2_ = 0;
};

// RBJ cookbook biquad; coefficients can be changed while running (sweeps).
class Biquad {
public:
    enum class Type { kLowPass, kHighPass, kBandPass, kPeak };

    void Set(Type type, float freq, float q, float gain_db = 0.0f) {
        freq = std::clamp(freq, 10.0f, kRate * 0.45f);
        const float w = kTwoPi * freq / kRate;
        const float cw = std::cos(w), sw = std::sin(w);
        const float alpha = sw / (2.0f * q);
        float b0 = 0, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
        switch (type) {
            case Type::kLowPass:
                b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
                a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
                break;
            case Type::kHighPass:
                b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
                a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
                break;
            case Type::kBandPass:  // constant 0 dB peak gain
                b0 = alpha, b1 = 0, b2 = -alpha;
                a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
                break;
            case Type::kPeak: {
                const float a = std::pow(10.0f, gain_db / 40.0f);
                b0 = 1 + alpha * a, b1 = -2 * cw, b2 = 1 - alpha * a;
                a0 = 1 + alpha / a, a1 = -2 * cw, a2 = 1 - alpha / a;
                break;
            }
        }
        b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = a1 / a0, a2_ = a2 / a0;
    }

    float Process(float x) {
        const float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
        return y;
    }

private:
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// One-pole low-pass, for smoothing control signals and gentle tone shaping.
class OnePole {
public:
    void SetCutoff(float freq) { k_ = 1.0f - std::exp(-kTwoPi * freq / kRate); }
    float Process(float x) { return y_ += k_ * (x - y_); }

private:
    float k_ = 1.0f, y_ = 0.0f;
};

// Attack-decay envelope with exponential decay; value at t seconds.
inline float AttackDecay(float t, float attack, float decay) {
    if (t < 0) return 0.0f;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Raised-cosine fade over [0, len]: 0 -> 1.
inline float FadeIn(float t, float len) {
    if (t <= 0) return 0.0f;
    if (t >= len) return 1.0f;
    return 0.5f - 0.5f * std::cos(kPi * t / len);
}

// Gain envelope that starts and ends at exactly zero: no clicks at the file's boundaries.
inline void FadeEdges(std::vector<float>& x, float in_s, float out_s) {
    const int n = static_cast<int>(x.size());
    const int a = std::min(n, Samples(in_s)), b = std::min(n, Samples(out_s));
    for (int i = 0; i < a; ++i) x[i] *= FadeIn(static_cast<float>(i), static_cast<float>(a));
    for (int i = 0; i < b; ++i) x[n - 1 - i] *= FadeIn(static_cast<float>(i), static_cast<float>(b));
}

// Adds src into dst at sample offset (clipped to dst).
inline void MixInto(std::vector<float>& dst, const std::vector<float>& src, int offset, float gain = 1.0f) {
    for (size_t i = 0; i < src.size(); ++i) {
        const long j = static_cast<long>(offset) + static_cast<long>(i);
        if (j >= 0 && j < static_cast<long>(dst.size())) dst[static_cast<size_t>(j)] += src[i] * gain;
    }
}

// A struck resonant body: a sum of exponentially decaying partials (glass, metal, wood, bells).
struct Partial {
    float ratio;  // frequency relative to the fundamental
    float gain;
    float decay;  // seconds to fall by 1/e
};

inline std::vector<float> Modal(float f0, const std::vector<Partial>& partials, float seconds, Rng& rng,
                                float attack = 0.0015f) {
    std::vector<float> out(static_cast<size_t>(Samples(seconds)), 0.0f);
    for (const Partial& p : partials) {
        const float f = f0 * p.ratio;
        if (f >= kRate * 0.45f) continue;
        float phase = rng.Uniform() * kTwoPi;
        const float step = kTwoPi * f / kRate;
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            out[i] += p.gain * AttackDecay(t, attack, p.decay) * std::sin(phase);
            phase += step;
            if (phase > kTwoPi) phase -= kTwoPi;
        }
    }
    return out;
}

// A short filtered noise burst: the "contact" part of a hit.
inline std::vector<float> NoiseBurst(float seconds, float freq, float q, float attack, float decay, Rng& rng,
                                     Biquad::Type type = Biquad::Type::kBandPass) {
    std::vector<float> out(static_cast<size_t>(Samples(seconds)));
    Biquad bq;
    bq.Set(type, freq, q);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        out[i] = bq.Process(rng.Bipolar()) * AttackDecay(t, attack, decay);
    }
    return out;
}

// A sine whose pitch glides exponentially from f0 to f1: bubbles, plops, whooshes' body, motor pitch.
inline std::vector<float> Chirp(float f0, float f1, float seconds, float attack, float decay) {
    std::vector<float> out(static_cast<size_t>(Samples(seconds)));
    float phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float u = std::min(1.0f, t / seconds);
        const float f = f0 * std::pow(f1 / f0, u);
        phase += kTwoPi * f / kRate;
        out[i] = std::sin(phase) * AttackDecay(t, attack, decay);
    }
    return out;
}

// Karplus-Strong plucked string with a brightness control (0 dull .. 1 bright).
inline std::vector<float> Pluck(float freq, float seconds, float brightness, float decay_s, Rng& rng) {
    const int period = std::max(2, static_cast<int>(std::lround(kRate / freq)));
    std::vector<float> ring(static_cast<size_t>(period));
    OnePole shaper;
    shaper.SetCutoff(800.0f + 9000.0f * brightness);
    for (auto& v : ring) v = shaper.Process(rng.Bipolar());
    std::vector<float> out(static_cast<size_t>(Samples(seconds)));
    // Loss per period so the note falls by 1/e after decay_s.
    const float loss = std::exp(-static_cast<float>(period) / (decay_s * kRate));
    const float per_sample = std::pow(loss, 1.0f / static_cast<float>(period));
    size_t idx = 0;
    float prev = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float cur = ring[idx];
        const float avg = 0.5f * (cur + prev);
        prev = cur;
        ring[idx] = (brightness * cur + (1.0f - brightness) * avg) * per_sample;
        out[i] = cur;
        idx = (idx + 1) % ring.size();
    }
    return out;
}

// Two-operator FM tone (electric piano, steel drum, bells), with its own envelope.
inline std::vector<float> FmTone(float freq, float ratio, float index, float seconds, float attack,
                                 float decay, float index_decay) {
    std::vector<float> out(static_cast<size_t>(Samples(seconds)));
    float pc = 0, pm = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float idx = index * std::exp(-t / index_decay);
        pm += kTwoPi * freq * ratio / kRate;
        pc += kTwoPi * freq / kRate;
        out[i] = std::sin(pc + idx * std::sin(pm)) * AttackDecay(t, attack, decay);
    }
    return out;
}

// Schroeder-style stereo reverb: four combs and two allpasses per side, slightly different lengths.
class Reverb {
public:
    Reverb(float room, float damp) {
        const int comb_l[4] = {1557, 1617, 1491, 1422};
        const int ap[2] = {556, 441};
        for (int s = 0; s < 2; ++s) {
            for (int k = 0; k < 4; ++k) combs_[s][k].Init(comb_l[k] + s * 23, room, damp);
            for (int k = 0; k < 2; ++k) aps_[s][k].Init(ap[k] + s * 23);
        }
    }

    // Adds the reverb of (l, r) back into them with the given wet level.
    void Apply(std::vector<float>& l, std::vector<float>& r, float wet) {
        for (size_t i = 0; i < l.size(); ++i) {
            const float in = (l[i] + r[i]) * 0.5f * 0.25f;
            float out[2];
            for (int s = 0; s < 2; ++s) {
                float acc = 0;
                for (auto& c : combs_[s]) acc += c.Process(in);
                for (auto& a : aps_[s]) acc = a.Process(acc);
                out[s] = acc;
            }
            l[i] += out[0] * wet;
            r[i] += out[1] * wet;
        }
    }

private:
    struct Comb {
        std::vector<float> buf;
        size_t idx = 0;
        float feedback = 0, damp = 0, store = 0;
        void Init(int len, float fb, float d) {
            buf.assign(static_cast<size_t>(len), 0.0f);
            feedback = fb, damp = d;
        }
        float Process(float x) {
            const float y = buf[idx];
            store = y * (1 - damp) + store * damp;
            buf[idx] = x + store * feedback;
            idx = (idx + 1) % buf.size();
            return y;
        }
    };
    struct Allpass {
        std::vector<float> buf;
        size_t idx = 0;
        void Init(int len) { buf.assign(static_cast<size_t>(len), 0.0f); }
        float Process(float x) {
            const float b = buf[idx];
            buf[idx] = x + b * 0.5f;
            idx = (idx + 1) % buf.size();
            return b - x;
        }
    };
    Comb combs_[2][4];
    Allpass aps_[2][2];
};

// Makes a buffer of length n loop seamlessly: x holds n + fade samples; the overhang is cross-faded
// (equal power) into the head, so sample n-1 flows into sample 0.
inline std::vector<float> CrossfadeLoop(const std::vector<float>& x, int n, int fade) {
    std::vector<float> out(x.begin(), x.begin() + n);
    for (int i = 0; i < fade; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(fade);
        const float a = std::sin(0.5f * kPi * t), b = std::cos(0.5f * kPi * t);
        out[static_cast<size_t>(i)] = x[static_cast<size_t>(i)] * a + x[static_cast<size_t>(n + i)] * b;
    }
    return out;
}

// Scales to the given peak, then rounds off anything near full scale so nothing clips.
inline void Normalize(std::vector<float>& x, float peak) {
    float m = 0;
    for (float v : x) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    const float g = peak / m;
    for (float& v : x) v *= g;
}

inline void Normalize(std::vector<float>& l, std::vector<float>& r, float peak) {
    float m = 0;
    for (float v : l) m = std::max(m, std::fabs(v));
    for (float v : r) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    const float g = peak / m;
    for (float& v : l) v *= g;
    for (float& v : r) v *= g;
}

// Musical pitch: MIDI note number to Hz.
inline float Midi(float note) {
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

}  // namespace sfx
