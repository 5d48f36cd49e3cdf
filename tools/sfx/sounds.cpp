// The game's sound effects, each a small recipe on top of dsp.h. All are mono, 44.1 kHz.
#include "tools/sfx/sounds.h"

#include "tools/sfx/dsp.h"

namespace sfx {
namespace {

using Buf = std::vector<float>;

Buf Silence(float seconds) {
    return Buf(static_cast<size_t>(Samples(seconds)), 0.0f);
}

float T(size_t i) {
    return static_cast<float>(i) / kRate;
}

// Glass: slightly inharmonic partials with long, even decays.
std::vector<Partial> GlassPartials(float decay) {
    // Each entry is frequency ratio, level and decay. The near-equal pairs 1 / 1.0037 and 2.32 /
    // 2.33 beat slowly, which gives the shimmer: at 1760 Hz the first pair is about 6.5 Hz apart.
    // Higher partials take a smaller share of decay and vanish first.
    return {{1.0f, 1.0f, decay},           {1.0037f, 0.6f, decay * 0.9f}, {2.32f, 0.45f, decay * 0.6f},
            {2.33f, 0.25f, decay * 0.55f}, {4.25f, 0.2f, decay * 0.35f},  {6.63f, 0.08f, decay * 0.2f}};
}

// Coin / small metal plate.
std::vector<Partial> CoinPartials(float decay) {
    return {{1.0f, 1.0f, decay},
            {1.59f, 0.7f, decay * 0.8f},
            {2.14f, 0.5f, decay * 0.6f},
            {2.65f, 0.45f, decay * 0.5f},
            {3.91f, 0.3f, decay * 0.35f}};
}

// Bell / chime: nearly harmonic with a bright strike.
std::vector<Partial> BellPartials(float decay) {
    return {{1.0f, 1.0f, decay},
            {2.0f, 0.5f, decay * 0.7f},
            {2.76f, 0.35f, decay * 0.5f},
            {5.4f, 0.15f, decay * 0.3f},
            {8.93f, 0.06f, decay * 0.2f}};
}

// Wood block / marimba bar.
std::vector<Partial> WoodPartials(float decay) {
    // The upper partials fade much faster than the fundamental: with decay 0.35 they get about 0.1
    // s and 0.04 s. A very short decay turns the same table into a knock, as the click and thud
    // recipes use it.
    return {{1.0f, 1.0f, decay}, {3.93f, 0.35f, decay * 0.3f}, {9.2f, 0.1f, decay * 0.12f}};
}

// Liquid gurgle: a dense stream of tiny bubble chirps over a band of noise whose centre follows pitch(t).
Buf Pour(float seconds, float pitch0, float pitch1, float blips_per_s, uint64_t seed) {
    // Recipes build their own generator from a fixed seed, so a sound does not depend on which
    // others were rendered before it or on which thread.
    Rng rng(seed);
    Buf out = Silence(seconds);
    Biquad body, hiss;
    PinkNoise pink;
    for (size_t i = 0; i < out.size(); ++i) {
        const float u = T(i) / seconds;
        // The pitch moves by equal ratios in equal times, so both ends must be above zero. From
        // 420 to 1300 Hz the halfway point is about 739 Hz, not the arithmetic mean of 860. Equal
        // ends give a steady pitch.
        const float centre = pitch0 * std::pow(pitch1 / pitch0, u);
        // Recomputing the filters every 64 samples saves work and is still far quicker than the
        // sweep. Sample 0 passes the test as well, so the filters are set before their first use.
        if (i % 64 == 0) {
            body.Set(Biquad::Type::kBandPass, centre * (1.0f + 0.15f * std::sin(T(i) * 23.0f)), 1.6f);
            hiss.Set(Biquad::Type::kBandPass, centre * 3.0f, 0.8f);
        }
        const float n = pink.Next(rng);
        out[i] = body.Process(n) * 1.4f + hiss.Process(rng.Bipolar()) * 0.12f;
    }
    // 3 s at 55 per second gives 165 bubbles. A rate of 0 leaves only the noise, which the spin
    // sound uses as rushing air.
    const int blips = static_cast<int>(seconds * blips_per_s);
    for (int k = 0; k < blips; ++k) {
        const float t0 = rng.Uniform() * seconds;
        const float u = t0 / seconds;
        // Bubbles follow the same curve as the noise band at their own start time, spread from 0.7
        // to 1.6 times its centre, so the whole pour rises together.
        const float f = pitch0 * std::pow(pitch1 / pitch0, u) * rng.Range(0.7f, 1.6f);
        const float len = rng.Range(0.012f, 0.035f);
        Buf b = Chirp(f, f * rng.Range(1.4f, 2.2f), len, 0.002f, len * 0.35f);
        MixInto(out, b, Samples(t0), rng.Range(0.08f, 0.22f));
    }
    // Water is soft: take the top off the hiss.
    Biquad lp;
    lp.Set(Biquad::Type::kLowPass, 5500.0f, 0.7f);
    for (float& v : out) v = lp.Process(v);
    return out;
}

Buf Splash(float seconds, float bright, uint64_t seed) {
    Rng rng(seed);
    Buf out = Silence(seconds);
    Biquad bp;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = T(i);
        // The band falls from 2900 Hz at bright 1 towards 400 Hz; after a quarter of a second it
        // is near 1320 Hz.
        if (i % 32 == 0)
            bp.Set(Biquad::Type::kBandPass, (2500.0f * bright) * std::exp(-t * 4.0f) + 400.0f, 0.9f);
        out[i] = bp.Process(rng.Bipolar()) * AttackDecay(t, 0.004f, 0.09f) * 1.6f;
    }
    // Nine falling droplets after the impact. The later one lands, the quieter it is: at 0.4 s it
    // keeps about 30 % of its drawn level.
    for (int k = 0; k < 9; ++k) {
        const float t0 = rng.Range(0.03f, seconds * 0.7f);
        const float f = rng.Range(700.0f, 1800.0f) * bright;
        Buf d = Chirp(f, f * 1.8f, 0.04f, 0.002f, 0.012f);
        MixInto(out, d, Samples(t0), rng.Range(0.15f, 0.35f) * std::exp(-t0 * 3.0f));
    }
    return out;
}

Buf Plop(float f0, uint64_t seed) {
    Rng rng(seed);
    Buf out = Silence(0.45f);
    // The pitch sweeps up to 2.6 times f0, for example from 380 to 988 Hz, and this rise is what
    // reads as a drop. The three smaller chirps further down follow after 80 to 200 ms.
    MixInto(out, Chirp(f0, f0 * 2.6f, 0.09f, 0.002f, 0.035f), 0, 0.9f);
    MixInto(out, NoiseBurst(0.25f, 1800.0f, 0.8f, 0.003f, 0.05f, rng), Samples(0.01f), 0.35f);
    for (int k = 0; k < 3; ++k) {
        const float f = f0 * rng.Range(1.8f, 3.0f);
        MixInto(out, Chirp(f, f * 1.7f, 0.03f, 0.001f, 0.01f), Samples(rng.Range(0.08f, 0.2f)), 0.18f);
    }
    return out;
}

Buf IceOnGlass(float f0, uint64_t seed) {
    Rng rng(seed);
    Buf out = Modal(f0, GlassPartials(0.22f), 0.7f, rng);
    // Halving comes before the mixing, so it lowers the ring only and leaves the contact click in
    // front.
    for (float& v : out) v *= 0.5f;
    MixInto(out, NoiseBurst(0.05f, 3200.0f, 1.2f, 0.0005f, 0.006f, rng), 0, 0.9f);
    // A dull knock at a bit under half the pitch gives the ice some weight beneath the glass.
    MixInto(out, Modal(f0 * 0.47f, WoodPartials(0.03f), 0.1f, rng), 0, 0.35f);
    return out;
}

Buf Whoosh(float seconds, float f0, float f1, uint64_t seed) {
    Rng rng(seed);
    Buf out = Silence(seconds);
    Biquad bp;
    for (size_t i = 0; i < out.size(); ++i) {
        const float u = T(i) / seconds;
        // An equal-ratio sweep as in Pour, so f0 and f1 must be positive; f1 below f0 makes it
        // fall.
        if (i % 32 == 0) bp.Set(Biquad::Type::kBandPass, f0 * std::pow(f1 / f0, u), 1.4f);
        // The squared sine starts and ends at zero with no slope, so a whoosh can be mixed
        // anywhere, or padded with silence, without a click.
        const float env = std::sin(kPi * std::min(1.0f, u)) * std::sin(kPi * std::min(1.0f, u));
        out[i] = bp.Process(rng.Bipolar()) * env;
    }
    return out;
}

Buf Chime(const std::vector<float>& notes, float step, float decay, float seconds, uint64_t seed,
          float gain = 1) {
    Rng rng(seed);
    Buf out = Silence(seconds);
    for (size_t k = 0; k < notes.size(); ++k) {
        // Later notes are shortened so that they all end with the buffer. With a step of 0.08 s in
        // 0.88 s, the fourth note starts at 0.24 s and gets 0.64 s. The 0.05 s floor keeps the
        // length positive if the steps use up the time.
        Buf b = Modal(Midi(notes[k]), BellPartials(decay), std::max(0.05f, seconds - step * k), rng);
        MixInto(out, b, Samples(step * static_cast<float>(k)), gain);
    }
    return out;
}

Buf Marimba(float note, float seconds, Rng& rng) {
    return Modal(Midi(note), WoodPartials(0.35f), seconds, rng, 0.001f);
}

Buf CoinHit(float f0, Rng& rng, float seconds = 0.6f) {
    Buf out = Modal(f0, CoinPartials(0.18f), seconds, rng, 0.0008f);
    MixInto(out, NoiseBurst(0.03f, 6000.0f, 1.0f, 0.0003f, 0.004f, rng), 0, 0.6f);
    return out;
}

// Electric motor: a buzzy tone (odd harmonics) following f(t), plus whirr noise.
Buf Motor(float seconds, float f0, float f1, uint64_t seed, bool churn) {
    Rng rng(seed);
    Buf out = Silence(seconds);
    Biquad tone, whirr, water;
    float phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float u = T(i) / seconds;
        // The speed eases out: halfway through, three quarters of the change is done, so 30 to 175
        // Hz has reached about 139 Hz. A slow 3 Hz wobble on top keeps the motor from sounding
        // like a pure tone.
        const float f = f0 + (f1 - f0) * (1.0f - (1.0f - u) * (1.0f - u)) + 3.0f * std::sin(T(i) * 7.0f);
        phase += kTwoPi * f / kRate;
        // Wrapping by a full turn is inaudible because the harmonics below use whole multiples of
        // the phase.
        if (phase > kTwoPi) phase -= kTwoPi;
        if (i % 32 == 0) {
            // The filters track the motor speed, so it gets brighter as it spins up: at 175 Hz the
            // low-pass stands at 1650 Hz and the whirr at 1400 Hz.
            tone.Set(Biquad::Type::kLowPass, 600.0f + f * 6.0f, 0.9f);
            whirr.Set(Biquad::Type::kBandPass, f * 8.0f, 2.0f);
            water.Set(Biquad::Type::kBandPass, 900.0f, 0.7f);
        }
        float s = 0;
        // Odd harmonics 1 to 9 at level 1/h are the first five terms of a square wave.
        for (int h = 1; h <= 9; h += 2) s += std::sin(phase * static_cast<float>(h)) / static_cast<float>(h);
        float v = tone.Process(s) * 0.5f + whirr.Process(rng.Bipolar()) * 0.35f;
        if (churn)
            v += water.Process(rng.Bipolar()) * (0.55f + 0.45f * std::sin(T(i) * kTwoPi * 11.0f)) * 0.5f;
        out[i] = v;
    }
    return out;
}

Buf ShakeRattle(uint64_t seed) {
    Rng rng(seed);
    Buf out = Silence(0.6f);
    // Ice flying to one end of the tin and back: two dense clusters of hits.
    for (int cluster = 0; cluster < 2; ++cluster) {
        // Hits spread over 120 ms from each start, so the first cluster is over before the second
        // begins at 0.27 s. The swish leads its cluster by 10 ms.
        const float c0 = cluster == 0 ? 0.02f : 0.27f;
        for (int k = 0; k < 14; ++k) {
            const float t0 = c0 + rng.Range(0.0f, 0.12f);
            Buf hit = Modal(rng.Range(1800.0f, 4200.0f), CoinPartials(0.03f), 0.12f, rng, 0.0005f);
            MixInto(out, hit, Samples(t0), rng.Range(0.2f, 0.6f));
        }
        Buf swish = Whoosh(0.2f, 1500.0f, 4000.0f, seed + static_cast<uint64_t>(cluster) + 7);
        MixInto(out, swish, Samples(c0 - 0.01f > 0 ? c0 - 0.01f : 0), 0.6f);
    }
    return out;
}

Buf Murmur(float seconds, uint64_t seed) {
    Rng rng(seed);
    Buf out = Silence(seconds);
    // Several "voices": pink noise through a moving formant, each with a syllable-rate envelope.
    for (int v = 0; v < 7; ++v) {
        // Filters and noise source are created per voice; sharing them would mix the state of one
        // speaker into the next.
        Biquad f1, f2;
        PinkNoise pink;
        const float base = rng.Range(350.0f, 700.0f);
        const float rate = rng.Range(3.0f, 5.5f);
        const float ph = rng.Uniform() * kTwoPi;
        // The output is mono, so this only sets how loud, and thus how near, a voice seems.
        const float pan_gain = rng.Range(0.5f, 1.0f);
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = T(i);
            if (i % 64 == 0) {
                f1.Set(Biquad::Type::kBandPass, base * (1.0f + 0.3f * std::sin(t * 1.7f + ph)), 3.0f);
                f2.Set(Biquad::Type::kBandPass, base * 2.6f * (1.0f + 0.25f * std::sin(t * 2.3f + ph)), 4.0f);
            }
            const float syl =
                std::max(0.0f, std::sin(t * kTwoPi * rate + ph + 0.8f * std::sin(t * 1.3f + ph)));
            const float n = pink.Next(rng);
            // syl is a sine with its negative half cut to zero, so a voice pauses between
            // syllables, 3 to 5.5 times a second. The two bands act as its vowels.
            out[i] += (f1.Process(n) + 0.5f * f2.Process(n)) * syl * pan_gain;
        }
    }
    Biquad lp;
    lp.Set(Biquad::Type::kLowPass, 2200.0f, 0.7f);
    for (float& x : out) x = lp.Process(x);
    return out;
}

// The source has to be longer than the loop by the length of the crossfade. Callers keep to this:
// 2.4 s for 2.0 + 0.4, 1.2 s for 1.0 + 0.2 and 6.6 s for 6.0 + 0.6.
Buf Loop(const Buf& x, float seconds, float fade) {
    return CrossfadeLoop(x, Samples(seconds), Samples(fade));
}

// Last step for nearly all recipes. Fading comes first so that the peak is measured on what
// remains. Looped sounds pass 0 for both fades, since a fade would leave a dip at each repeat.
Buf Finish(Buf x, float peak, float fade_in = 0.002f, float fade_out = 0.02f) {
    FadeEdges(x, fade_in, fade_out);
    Normalize(x, peak);
    return x;
}

}  // namespace

// Returns the finished samples for an id, or an empty buffer for an unknown one, which Render in
// sfx.cpp reports as an error. A new sound needs both a branch here and an entry in that table.
std::vector<float> MakeSound(const std::string& id) {
    Rng rng(0);
    if (id == "pour_in") {
        // The glass fills in exactly this time; the gurgle's pitch rises as the glass fills.
        return Finish(Pour(3.0f, 420.0f, 1300.0f, 55.0f, 11), 0.8f, 0.08f, 0.35f);
    }
    // Equal start and end pitch keeps the gurgle steady, so the crossfaded ends match.
    if (id == "pour_out") return Finish(Loop(Pour(2.4f, 900.0f, 900.0f, 45.0f, 12), 2.0f, 0.4f), 0.7f, 0, 0);
    if (id == "glass_swinging") {
        Buf x = Pour(2.4f, 380.0f, 380.0f, 18.0f, 13);
        for (size_t i = 0; i < x.size(); ++i) x[i] *= 0.55f + 0.45f * std::sin(T(i) * kTwoPi * 1.25f);
        return Finish(Loop(x, 2.0f, 0.4f), 0.6f, 0, 0);
    }
    if (id == "bubbles") {
        Rng r(14);
        Buf out = Silence(3.0f);
        Biquad hp;
        hp.Set(Biquad::Type::kHighPass, 2500.0f, 0.7f);
        for (size_t i = 0; i < out.size(); ++i) {
            // Chance per sample that the fizz ticks. It starts at 0.02, about 880 ticks a second,
            // and falls to roughly 135 a second after 3 s.
            const float density = 0.02f * std::exp(-T(i) / 1.6f);
            out[i] = hp.Process(r.Uniform() < density ? r.Bipolar() : 0.0f) * 0.8f;
        }
        for (int k = 0; k < 90; ++k) {
            // The exponent crowds the bubbles towards the beginning: a draw of 0.5 gives about 1
            // s, so half of them start in the first third.
            const float t0 = 3.0f * std::pow(r.Uniform(), 1.6f);
            const float f = r.Range(1200.0f, 3800.0f);
            MixInto(out, Chirp(f, f * 1.5f, 0.025f, 0.001f, 0.008f), Samples(t0), r.Range(0.1f, 0.3f));
        }
        return Finish(out, 0.6f, 0.005f, 0.3f);
    }
    if (id == "splash_1") return Finish(Splash(0.6f, 1.0f, 21), 0.85f);
    if (id == "splash_2") return Finish(Splash(0.7f, 0.8f, 22), 0.85f);
    if (id == "splash_3") return Finish(Splash(0.5f, 1.2f, 23), 0.85f);
    if (id == "drop_liquid_1") return Finish(Plop(380.0f, 31), 0.85f);
    if (id == "drop_liquid_2") return Finish(Plop(300.0f, 32), 0.85f);
    if (id == "ice_glass_1") return Finish(IceOnGlass(2150.0f, 41), 0.8f);
    if (id == "ice_glass_2") return Finish(IceOnGlass(2480.0f, 42), 0.8f);
    if (id == "ice_glass_3") return Finish(IceOnGlass(1900.0f, 43), 0.8f);
    if (id == "fruit_glass") {
        Rng r(51);
        Buf out = Silence(0.35f);
        MixInto(out, Chirp(210.0f, 140.0f, 0.12f, 0.002f, 0.035f), 0, 0.9f);
        MixInto(out, NoiseBurst(0.08f, 700.0f, 1.0f, 0.001f, 0.012f, r), 0, 0.6f);
        Buf ring = Modal(1750.0f, GlassPartials(0.12f), 0.3f, r);
        // Kept very low, so the soft thud of the fruit dominates and the glass only hints at
        // itself.
        MixInto(out, ring, 0, 0.12f);
        return Finish(out, 0.8f);
    }
    if (id == "straw_pick") {
        Rng r(52);
        Buf out = NoiseBurst(0.25f, 3200.0f, 2.0f, 0.0005f, 0.008f, r);
        MixInto(out, Modal(1850.0f, WoodPartials(0.04f), 0.2f, r), 0, 0.5f);
        return Finish(out, 0.75f);
    }
    if (id == "click") {
        Rng r(61);
        Buf out = Chirp(1500.0f, 900.0f, 0.12f, 0.001f, 0.018f);
        MixInto(out, NoiseBurst(0.02f, 5000.0f, 1.0f, 0.0003f, 0.003f, r), 0, 0.4f);
        // The default 2 ms fade-in would blunt a click whose attack takes 1 ms or less, hence the
        // shorter one.
        return Finish(out, 0.7f, 0.0005f, 0.01f);
    }
    if (id == "item_click") {
        Rng r(62);
        Buf out = Chirp(520.0f, 880.0f, 0.18f, 0.002f, 0.04f);
        MixInto(out, Modal(1760.0f, WoodPartials(0.05f), 0.18f, r), 0, 0.25f);
        return Finish(out, 0.7f, 0.001f, 0.02f);
    }
    if (id == "popup_show") {
        Buf out = Whoosh(0.3f, 500.0f, 3200.0f, 71);
        // Extends the whoosh with silence, so the chime that starts at 0.1 s and lasts 0.3 s just
        // fits.
        out.resize(static_cast<size_t>(Samples(0.4f)), 0.0f);
        for (float& v : out) v *= 0.5f;
        MixInto(out, Chime({84, 88}, 0.07f, 0.18f, 0.3f, 72, 0.35f), Samples(0.1f));
        return Finish(out, 0.7f);
    }
    if (id == "popup_hide") {
        Buf out = Whoosh(0.28f, 3000.0f, 450.0f, 73);
        out.resize(static_cast<size_t>(Samples(0.35f)), 0.0f);
        MixInto(out, Chirp(700.0f, 420.0f, 0.1f, 0.002f, 0.03f), Samples(0.22f), 0.35f);
        return Finish(out, 0.65f);
    }
    if (id == "bar_close") {
        Rng r(74);
        Buf out = Whoosh(0.22f, 2400.0f, 500.0f, 75);
        out.resize(static_cast<size_t>(Samples(0.35f)), 0.0f);
        for (float& v : out) v *= 0.6f;
        // The knock falls inside the tail of the whoosh, as if the sliding bar hits its stop.
        MixInto(out, Modal(420.0f, WoodPartials(0.06f), 0.15f, r), Samples(0.17f), 0.8f);
        return Finish(out, 0.7f);
    }
    if (id == "coins") {
        Rng r(81);
        Buf out = Silence(0.8f);
        MixInto(out, CoinHit(2650.0f, r), 0, 0.9f);
        MixInto(out, CoinHit(3120.0f, r), Samples(0.085f), 0.7f);
        MixInto(out, CoinHit(2890.0f, r, 0.5f), Samples(0.16f), 0.45f);
        return Finish(out, 0.8f);
    }
    if (id == "coins_reward") {
        Rng r(82);
        Buf out = Silence(1.4f);
        for (int k = 0; k < 9; ++k) {
            const float t0 = 0.07f * static_cast<float>(k) + r.Range(0.0f, 0.02f);
            // Each coin is 4.5 % higher than the one before, a little under a semitone, climbing
            // from 2300 to about 3270 Hz over the nine hits.
            MixInto(out, CoinHit(2300.0f * std::pow(1.045f, static_cast<float>(k)), r, 0.6f), Samples(t0),
                    0.6f);
        }
        MixInto(out, Chime({91, 96}, 0.08f, 0.3f, 0.8f, 83, 0.25f), Samples(0.6f));
        return Finish(out, 0.8f);
    }
    if (id == "unlock") {
        Rng r(84);
        Buf out = Silence(1.0f);
        MixInto(out, Modal(900.0f, CoinPartials(0.03f), 0.1f, r), 0, 0.6f);
        MixInto(out, NoiseBurst(0.04f, 2500.0f, 1.5f, 0.0005f, 0.006f, r), Samples(0.05f), 0.6f);
        // Rattle, latch, then a rising chord: the chime starts at 0.12 s and its 0.88 s end
        // exactly with the buffer.
        MixInto(out, Chime({72, 76, 79, 84}, 0.08f, 0.35f, 0.88f, 85, 0.45f), Samples(0.12f));
        return Finish(out, 0.8f);
    }
    if (id == "glass_select") {
        // Two glasses touching: two close fundamentals beat against each other.
        Rng r(86);
        Buf out = Modal(1760.0f, GlassPartials(0.45f), 0.9f, r);
        // 11 Hz above the first glass, so the pair swells about eleven times a second.
        Buf b = Modal(1771.0f, GlassPartials(0.4f), 0.9f, r);
        MixInto(out, b, 0, 0.8f);
        MixInto(out, NoiseBurst(0.03f, 4000.0f, 1.5f, 0.0003f, 0.004f, r), 0, 0.6f);
        return Finish(out, 0.75f);
    }
    if (id == "sticker_select") {
        Rng r(87);
        Buf out = Silence(0.45f);
        Biquad bp;
        // Fills only the first quarter second with the peeling noise; the rest stays silent for
        // the chirp at 0.26 s that marks the sticker coming loose.
        for (size_t i = 0; i < static_cast<size_t>(Samples(0.25f)); ++i) {
            const float u = T(i) / 0.25f;
            if (i % 32 == 0) bp.Set(Biquad::Type::kBandPass, 1500.0f + 3500.0f * u, 2.0f);
            // The comparison counts as 0 or 1, so about 30 % of the samples play at full level and
            // the others at 0.6, which roughens the noise into a crackle.
            out[i] = bp.Process(r.Bipolar()) * std::sin(kPi * u) * (0.6f + 0.4f * (r.Uniform() < 0.3f));
        }
        MixInto(out, Chirp(300.0f, 650.0f, 0.12f, 0.002f, 0.03f), Samples(0.26f), 0.7f);
        return Finish(out, 0.7f);
    }
    // The 3 ms fade-out is just long enough to avoid a click at the handover to mixer_progress.
    // The steady pitch there depends on the 175 Hz reached here.
    if (id == "mixer_start") return Finish(Motor(1.0f, 30.0f, 175.0f, 91, false), 0.7f, 0.05f, 0.003f);
    if (id == "mixer_progress") {
        // Starts where mixer_start ends (same pitch and level), so the two play back to back.
        Buf x = Motor(3.0f, 175.0f, 175.0f, 92, true);
        return Finish(x, 0.7f, 0.003f, 0.003f);
    }
    if (id == "mixer_end") {
        Buf x = Motor(0.9f, 175.0f, 25.0f, 93, false);
        // The level drops along with the speed, to under 8 % by the end of the 0.9 s.
        for (size_t i = 0; i < x.size(); ++i) x[i] *= std::exp(-T(i) / 0.35f);
        return Finish(x, 0.7f, 0.003f, 0.05f);
    }
    if (id == "shaker_show" || id == "shaker_hide") {
        const bool show = id == "shaker_show";
        Rng r(show ? 101 : 102);
        Buf out = Silence(0.5f);
        MixInto(out, Whoosh(0.2f, show ? 800.0f : 3000.0f, show ? 3000.0f : 800.0f, show ? 103 : 104), 0,
                0.4f);
        Buf metal = Modal(show ? 1240.0f : 1480.0f, CoinPartials(0.12f), 0.4f, r, 0.0008f);
        // On show the metal rings as the rising whoosh arrives; on hide it comes almost at once,
        // together with a low thump as the shaker is set down.
        MixInto(out, metal, Samples(show ? 0.16f : 0.05f), 0.6f);
        if (!show) MixInto(out, Chirp(320.0f, 150.0f, 0.08f, 0.001f, 0.025f), 0, 0.8f);
        return Finish(out, 0.75f);
    }
    if (id == "shake") return Finish(ShakeRattle(105), 0.8f);
    if (id == "card_flip_correct" || id == "card_flip_wrong") {
        const bool ok = id == "card_flip_correct";
        Rng r(ok ? 111 : 112);
        Buf out = Silence(ok ? 0.45f : 0.5f);
        MixInto(out, Whoosh(0.09f, 1200.0f, 4000.0f, ok ? 113 : 114), 0, 0.6f);
        if (ok) {
            MixInto(out, Chime({88}, 0.0f, 0.2f, 0.35f, 115, 0.6f), Samples(0.08f));
        } else {
            // Two falling notes, a major third apart, tell a wrong card from the single high chime
            // of a correct one.
            Buf a = Marimba(64, 0.3f, r), b = Marimba(60, 0.35f, r);
            MixInto(out, a, Samples(0.08f), 0.6f);
            MixInto(out, b, Samples(0.2f), 0.6f);
        }
        return Finish(out, 0.7f);
    }
    if (id == "puzzle_place_correct" || id == "puzzle_place_wrong") {
        const bool ok = id == "puzzle_place_correct";
        Rng r(ok ? 121 : 122);
        Buf out = Silence(ok ? 0.4f : 0.3f);
        MixInto(out, Modal(ok ? 520.0f : 300.0f, WoodPartials(0.05f), 0.2f, r), 0, 0.9f);
        if (ok) MixInto(out, Chime({91}, 0.0f, 0.18f, 0.3f, 123, 0.35f), Samples(0.06f));
        return Finish(out, 0.75f);
    }
    if (id == "spin") {
        // A wheel's ratchet: 12 even ticks per second so the loop's ends meet on the beat.
        Rng r(131);
        Buf out = Silence(1.0f);
        // Ticks last 50 ms and are about 83 ms apart. The last starts at 0.917 s and ends before
        // the 1 s mark, so none is cut at the loop point.
        for (int k = 0; k < 12; ++k) {
            Buf tick = Modal(r.Range(1900.0f, 2100.0f), WoodPartials(0.012f), 0.05f, r, 0.0004f);
            MixInto(out, tick, Samples(static_cast<float>(k) / 12.0f), 0.8f);
        }
        Buf air = Pour(1.2f, 600.0f, 600.0f, 0.0f, 132);
        Buf air_loop = Loop(air, 1.0f, 0.2f);
        MixInto(out, air_loop, 0, 0.15f);
        // Only normalized, not passed through Finish, whose default fades would soften the first
        // tick and leave a gap in the air noise at each turn.
        Normalize(out, 0.7f);
        return out;
    }
    if (id == "win") {
        Rng r(141);
        Buf out = Silence(2.0f);
        const float notes[] = {72, 76, 79, 84};
        for (int k = 0; k < 4; ++k) {
            MixInto(out, Marimba(notes[k], 1.0f, r), Samples(0.11f * static_cast<float>(k)), 0.7f);
        }
        for (float n : {84.0f, 88.0f, 91.0f})
            MixInto(out, Chime({n}, 0, 0.6f, 1.4f, 142, 0.3f), Samples(0.5f));
        // Fourteen faint, high pings scattered over the second after the chord enters at 0.5 s add
        // sparkle without a tune of their own.
        for (int k = 0; k < 14; ++k) {
            const float f = r.Range(3000.0f, 7000.0f);
            MixInto(out, Modal(f, BellPartials(0.08f), 0.2f, r), Samples(0.5f + r.Range(0.0f, 1.0f)), 0.08f);
        }
        return Finish(out, 0.8f, 0.002f, 0.2f);
    }
    if (id == "lose") {
        Buf out = Silence(1.6f);
        const float notes[] = {67, 66, 65, 62};
        // Three short steps down, 0.27 s apart and overlapping slightly, then a long last note
        // that wavers by 1.5 %, about a quarter of a semitone, five times a second.
        for (int k = 0; k < 4; ++k) {
            const float len = k == 3 ? 0.8f : 0.3f;
            Buf tone = Silence(len);
            float ph = 0;
            for (size_t i = 0; i < tone.size(); ++i) {
                const float vib = k == 3 ? 0.015f * std::sin(T(i) * kTwoPi * 5.0f) : 0.0f;
                // Adding up the phase keeps the wave continuous while the vibrato changes its
                // frequency.
                ph += kTwoPi * Midi(notes[k]) * (1.0f + vib) / kRate;
                // The arcsine of a sine is a triangle between plus and minus a quarter turn; 2 /
                // pi scales it to the range -1 to 1.
                const float tri = 2.0f / kPi * std::asin(std::sin(ph));
                tone[i] = (tri * 0.7f + 0.3f * std::sin(ph)) * AttackDecay(T(i), 0.02f, len * 0.6f);
            }
            MixInto(out, tone, Samples(0.27f * static_cast<float>(k)), 0.6f);
        }
        return Finish(out, 0.7f, 0.002f, 0.1f);
    }
    if (id == "reward") {
        Rng r(151);
        Buf out = Whoosh(0.6f, 600.0f, 5000.0f, 152);
        out.resize(static_cast<size_t>(Samples(1.5f)), 0.0f);
        // Turned down before the chime is added, so the sweep only leads up to the notes.
        for (float& v : out) v *= 0.3f;
        MixInto(out, Chime({79, 84, 88, 91, 96}, 0.06f, 0.45f, 1.1f, 153, 0.4f), Samples(0.35f));
        return Finish(out, 0.8f, 0.01f, 0.15f);
    }
    if (id == "quest_complete") {
        Rng r(161);
        Buf out = Silence(1.2f);
        MixInto(out, Marimba(76, 0.5f, r), 0, 0.7f);
        MixInto(out, Marimba(84, 0.9f, r), Samples(0.14f), 0.8f);
        MixInto(out, Chime({88, 91}, 0.05f, 0.4f, 0.9f, 162, 0.3f), Samples(0.2f));
        MixInto(out, CoinHit(2900.0f, r), Samples(0.3f), 0.3f);
        return Finish(out, 0.8f, 0.002f, 0.15f);
    }
    if (id == "ambient_glasses") {
        Rng r(171);
        Buf out = Silence(1.5f);
        MixInto(out, Modal(1620.0f, GlassPartials(0.4f), 1.2f, r), 0, 0.6f);
        MixInto(out, Modal(1985.0f, GlassPartials(0.35f), 1.1f, r), Samples(0.18f), 0.45f);
        Biquad lp;
        lp.Set(Biquad::Type::kLowPass, 3500.0f, 0.7f);
        // Filtering the finished mix dulls both glasses alike, as if heard from across the room.
        // The ambient one-shots also share a low peak of 0.45, which keeps them behind the
        // foreground sounds.
        for (float& v : out) v = lp.Process(v);
        return Finish(out, 0.45f, 0.002f, 0.2f);
    }
    if (id == "ambient_bottle") {
        Rng r(172);
        Buf out = Silence(1.2f);
        MixInto(out, Modal(720.0f, GlassPartials(0.25f), 0.8f, r), 0, 0.5f);
        // Four glugs rising by 30 Hz, from 260 to 350 Hz, as the bottle pours. The last starts at
        // 0.74 s and its 0.45 s just fit in the buffer.
        for (int k = 0; k < 4; ++k)
            MixInto(out, Plop(260.0f + 30.0f * static_cast<float>(k), 173 + k),
                    Samples(0.35f + 0.13f * static_cast<float>(k)), 0.4f);
        return Finish(out, 0.45f, 0.002f, 0.15f);
    }
    if (id == "ambient_ice_scoop") {
        Rng r(174);
        Buf out = Silence(1.0f);
        MixInto(out, Whoosh(0.35f, 900.0f, 2500.0f, 175), 0, 0.5f);
        for (int k = 0; k < 22; ++k) {
            // The exponent makes the cubes clatter densely at first and then thin out; the latest
            // hit starts by 0.65 s.
            const float t0 = 0.05f + std::pow(r.Uniform(), 1.5f) * 0.6f;
            MixInto(out, Modal(r.Range(1500.0f, 3500.0f), CoinPartials(0.025f), 0.08f, r, 0.0005f),
                    Samples(t0), r.Range(0.1f, 0.35f));
        }
        return Finish(out, 0.45f, 0.002f, 0.1f);
    }
    if (id == "ambient_register") {
        Rng r(176);
        Buf out = Silence(1.4f);
        Biquad bp;
        for (size_t i = 0; i < static_cast<size_t>(Samples(0.3f)); ++i) {
            if (i % 32 == 0) bp.Set(Biquad::Type::kBandPass, 700.0f + 400.0f * T(i) / 0.3f, 1.0f);
            out[i] = bp.Process(r.Bipolar()) * std::sin(kPi * T(i) / 0.3f) * 0.5f;
        }
        // The bell enters at 0.3 s, exactly where the noise of the drawer has faded to nothing.
        MixInto(out, Modal(2093.0f, BellPartials(0.5f), 1.0f, r), Samples(0.3f), 0.6f);
        return Finish(out, 0.45f, 0.002f, 0.15f);
    }
    if (id == "ambient_murmur") return Finish(Loop(Murmur(6.6f, 177), 6.0f, 0.6f), 0.35f, 0, 0);
    return {};
}

}  // namespace sfx
