// The music loops: small arrangements played by synthetic instruments, rendered twice over so that the
// second pass (kept) already carries the ringing tails and reverb of the first: the loop is seamless.
#include <string>

#include "tools/sfx/dsp.h"
#include "tools/sfx/sounds.h"

namespace sfx {
namespace {

using Buf = std::vector<float>;

// Stereo mix for one loop, held two passes long. A song function renders notes and places each one
// with Put, then MakeMusic calls Finish once after the last Put, because Finish runs the reverb
// over l_ and r_ in place. The random generator lives here too, so the seed fixes the noise of a
// whole song. Instruments draw from it in call order, so inserting a randomised note shifts the
// draws of the notes after it.
class Song {
public:
    Song(float bpm, int beats, uint64_t seed)
        : beat_(60.0f / bpm), length_(Samples(beats * 60.0f / bpm)), rng_(seed) {
        // Room for two passes plus half a second for notes that ring past the end of the second.
        // That last stretch is rendered but Finish does not keep it.
        l_.assign(static_cast<size_t>(length_ * 2 + Samples(0.5f)), 0.0f);
        r_ = l_;
    }

    float Beat() const { return beat_; }
    Rng& rng() { return rng_; }

    // Places a rendered note at a beat position (in both passes), panned -1 (left) .. 1 (right).
    void Put(const Buf& note, float beat, float gain, float pan) {
        // Constant-power pan: a runs from 0 at pan -1 to a quarter turn at pan 1, so the squares
        // of the two gains add up to gain squared. Pan 0 gives each side about 0.707 of the gain.
        const float a = (pan + 1.0f) * 0.25f * kPi;
        const float gl = std::cos(a) * gain, gr = std::sin(a) * gain;
        const int start = Samples(beat * beat_);
        for (int pass = 0; pass < 2; ++pass) {
            MixInto(l_, note, start + pass * length_, gl);
            MixInto(r_, note, start + pass * length_, gr);
        }
    }

    void Finish(float reverb_wet, std::vector<float>& left, std::vector<float>& right) {
        // The reverb has to run over both passes before the cut; applied to the kept part alone,
        // it would start dry and the loop point would be audible.
        Reverb rv(0.82f, 0.35f);
        rv.Apply(l_, r_, reverb_wet);
        left.assign(l_.begin() + length_, l_.begin() + 2 * length_);
        right.assign(r_.begin() + length_, r_.begin() + 2 * length_);
        // Normalizing after the cut measures the peak on the kept pass alone, not on the first
        // pass or the spare half second.
        Normalize(left, right, 0.8f);
    }

private:
    float beat_;
    int length_;
    Rng rng_;
    Buf l_, r_;
};

// ---------------------------------------------------------------------------------------------------------
// Instruments

Buf Uke(float note, float seconds, Rng& rng) {
    // The string is cut off after the given time while it may still sound, so the 50 ms fade-out
    // hides the cut.
    Buf b = Pluck(Midi(note), seconds, 0.55f, 0.9f, rng);
    FadeEdges(b, 0.001f, 0.05f);
    return b;
}

Buf MarimbaNote(float note, float seconds, Rng& rng) {
    const float f = Midi(note);
    // Each entry is frequency ratio, level and decay in seconds. For a 440 Hz note the second
    // partial lies near 1729 Hz and dies about four times sooner than the fundamental, which
    // leaves a bright strike over a round tone.
    return Modal(f, {{1.0f, 1.0f, 0.45f}, {3.93f, 0.3f, 0.12f}, {9.2f, 0.06f, 0.05f}}, seconds, rng, 0.002f);
}

Buf SteelPan(float note, float seconds, Rng& rng) {
    const float f = Midi(note);
    return Modal(f, {{1.0f, 1.0f, 0.7f}, {2.0f, 0.55f, 0.45f}, {3.01f, 0.25f, 0.3f}, {4.23f, 0.12f, 0.15f}},
                 seconds, rng, 0.004f);
}

Buf Bass(float note, float seconds) {
    Buf b(static_cast<size_t>(Samples(seconds)));
    const float f = Midi(note);
    float ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        ph += kTwoPi * f / kRate;
        // The second and third harmonics keep the line audible where a pure low sine would be hard
        // to hear.
        b[i] = (std::sin(ph) + 0.25f * std::sin(2 * ph) + 0.08f * std::sin(3 * ph)) *
               AttackDecay(t, 0.008f, 0.45f);
    }
    FadeEdges(b, 0.001f, 0.03f);
    return b;
}

Buf EPiano(float note, float seconds) {
    const float f = Midi(note);
    Buf b = FmTone(f, 1.0f, 1.3f, seconds, 0.004f, 1.1f, 0.35f);
    // A short, bright tone four times higher, mixed in at 0.12, supplies the strike; the main tone
    // carries the sustain.
    Buf tine = FmTone(f * 4.0f, 3.5f, 0.6f, seconds, 0.001f, 0.18f, 0.1f);
    MixInto(b, tine, 0, 0.12f);
    FadeEdges(b, 0.001f, 0.08f);
    return b;
}

Buf Pad(const std::vector<float>& notes, float seconds, Rng& rng) {
    Buf b(static_cast<size_t>(Samples(seconds)), 0.0f);
    Biquad lp;
    lp.Set(Biquad::Type::kLowPass, 1400.0f, 0.7f);
    // Three detuned saws per note, stored as n * 3 + d, with phases counted in cycles from 0 to 1.
    // Random starting phases keep the saws from lining up into one loud edge at the first sample.
    std::vector<float> phase(notes.size() * 3);
    for (auto& p : phase) p = rng.Uniform();
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        float s = 0;
        for (size_t n = 0; n < notes.size(); ++n) {
            for (int d = 0; d < 3; ++d) {
                float& p = phase[n * 3 + static_cast<size_t>(d)];
                // d - 1 gives -1, 0 and 1, so the outer saws sit 0.4 % (about 7 cents) below and
                // above the note and drift slowly against it.
                p += Midi(notes[n]) * (1.0f + 0.004f * static_cast<float>(d - 1)) / kRate;
                // One subtraction is enough, since a step stays far below one cycle for notes in
                // the audible range.
                if (p >= 1.0f) p -= 1.0f;
                s += 2.0f * p - 1.0f;
            }
        }
        const float env = FadeIn(t, 0.5f) * FadeIn(seconds - t, 0.6f);
        // Four notes make twelve saws, whose sum can reach 12; the factor 0.12 brings that back to
        // roughly the level of a single voice.
        b[i] = lp.Process(s) * env * 0.12f;
    }
    return b;
}

Buf Kick(Rng&) {
    return Chirp(130.0f, 42.0f, 0.35f, 0.002f, 0.14f);
}

Buf ShakerHit(Rng& rng, float decay = 0.025f) {
    return NoiseBurst(0.12f, 7000.0f, 0.7f, 0.006f, decay, rng, Biquad::Type::kHighPass);
}

Buf Conga(float f0, Rng& rng) {
    Buf b = Modal(f0, {{1.0f, 1.0f, 0.16f}, {1.52f, 0.4f, 0.09f}, {2.3f, 0.15f, 0.05f}}, 0.5f, rng, 0.001f);
    MixInto(b, NoiseBurst(0.03f, 1500.0f, 1.0f, 0.0005f, 0.005f, rng), 0, 0.5f);
    return b;
}

Buf Clap(Rng& rng) {
    Buf b(static_cast<size_t>(Samples(0.25f)), 0.0f);
    // Three bursts 9 ms apart imitate several hands. The first two die in 8 ms to stay distinct,
    // and the last one rings for 50 ms as the body of the clap.
    for (int k = 0; k < 3; ++k) {
        MixInto(b, NoiseBurst(0.2f, 1300.0f, 1.2f, 0.001f, k == 2 ? 0.05f : 0.008f, rng), Samples(0.009f * k),
                0.7f);
    }
    return b;
}

Buf Brush(Rng& rng) {
    return NoiseBurst(0.3f, 4500.0f, 0.6f, 0.02f, 0.08f, rng);
}

// Chord tones by name, around middle C.
std::vector<float> Chord(const std::string& name) {
    // Voicings stay close together so that chords move by small steps: C to Am keeps 64 and 72.
    // BouncySong and the selection version of IslandSong read ch[3], so a chord used there needs
    // four notes; the fallback has three.
    if (name == "C") return {60, 64, 67, 72};
    if (name == "Am") return {57, 64, 69, 72};
    if (name == "F") return {60, 65, 69, 72};
    if (name == "G") return {59, 62, 67, 71};
    if (name == "Dm") return {57, 62, 65, 69};
    if (name == "Fmaj7") return {53, 57, 60, 64};
    if (name == "Em7") return {52, 55, 59, 62};
    if (name == "Dm7") return {50, 53, 57, 60};
    if (name == "Cmaj7") return {48, 52, 55, 59};
    if (name == "G7") return {55, 59, 62, 65};
    return {60, 64, 67};
}

float Root(const std::string& name) {
    // The first letter alone decides, so C and Cmaj7 share 36. A name starting with any other
    // letter than those tested gets the root of A.
    if (name[0] == 'C') return 36;
    if (name[0] == 'D') return 38;
    if (name[0] == 'E') return 40;
    if (name[0] == 'F') return 41;
    if (name[0] == 'G') return 43;
    return 45;  // A
}

void Strum(Song& s, const std::vector<float>& chord, float beat, float gain, bool up) {
    for (size_t k = 0; k < chord.size(); ++k) {
        // An up strum walks the chord from its highest note to its lowest.
        const size_t idx = up ? chord.size() - 1 - k : k;
        Buf n = Uke(chord[idx], 1.2f, s.rng());
        // Put expects beats, so the 12 ms between strings is divided by the beat length; the strum
        // keeps its speed at any tempo. Panning follows the playing order k, so both directions
        // sweep from left to right.
        s.Put(n, beat + 0.012f * static_cast<float>(k) / s.Beat(), gain,
              -0.3f + 0.2f * static_cast<float>(k));
    }
}

// Island feel in C: shared by the start and the selection page, which play in sync.
void IslandSong(Song& s, bool select) {
    // One chord per four-beat bar. Eight bars fill the 32 beats that MakeMusic gives the Song; the
    // two numbers have to change together.
    const char* chords[] = {"C", "Am", "F", "G", "C", "Am", "Dm", "G"};
    // A sunny pentatonic tune for the start page (one note list per bar: beat, midi, length).
    const float melody[][3] = {
        {0, 76, 1},      {1, 79, 0.5},  {1.5, 81, 0.5},  {2, 79, 1},   {3.5, 76, 0.5}, {4, 72, 1},
        {5, 76, 1},      {6, 74, 1.5},  {8, 72, 1},      {9, 74, 0.5}, {9.5, 76, 0.5}, {10, 72, 1},
        {11, 69, 1},     {12, 67, 2},   {14.5, 74, 0.5}, {15, 79, 1},  {16, 76, 1},    {17, 79, 0.5},
        {17.5, 81, 0.5}, {18, 84, 1},   {19.5, 81, 0.5}, {20, 79, 1},  {21, 76, 1},    {22, 77, 1.5},
        {24, 74, 1},     {25, 72, 0.5}, {25.5, 74, 0.5}, {26, 76, 1},  {27, 74, 1},    {28, 71, 1},
        {29, 74, 1},     {30, 79, 2}};
    for (int bar = 0; bar < 8; ++bar) {
        const std::string name = chords[bar];
        const std::vector<float> ch = Chord(name);
        const float b0 = static_cast<float>(bar * 4);
        // Down, down-up, up-down-up.
        const float hits[] = {0, 1, 1.5f, 2.5f, 3, 3.5f};
        const bool ups[] = {false, false, true, true, false, true};
        // Strums are softer on the selection page, where kick, claps and steel pan join in.
        for (int k = 0; k < 6; ++k) Strum(s, ch, b0 + hits[k], select ? 0.16f : 0.2f, ups[k]);
        // Root, fifth and octave above it: a C bar plays 48, 55 and 60.
        const float root = Root(name) + 12;
        s.Put(Bass(root, s.Beat() * 1.5f), b0, 0.55f, 0);
        s.Put(Bass(root + 7, s.Beat() * 1.0f), b0 + 2, 0.45f, 0);
        s.Put(Bass(root + 12, s.Beat() * 0.5f), b0 + 3.5f, 0.35f, 0);
        for (int e = 0; e < 8; ++e) {
            s.Put(ShakerHit(s.rng()), b0 + 0.5f * static_cast<float>(e), e % 2 ? 0.12f : 0.2f, 0.5f);
        }
        s.Put(Conga(220, s.rng()), b0 + 1.5f, 0.3f, -0.5f);
        s.Put(Conga(300, s.rng()), b0 + 3.0f, 0.25f, -0.5f);
        s.Put(Conga(220, s.rng()), b0 + 3.5f, 0.2f, -0.5f);
        if (select) {
            s.Put(Kick(s.rng()), b0, 0.5f, 0);
            s.Put(Kick(s.rng()), b0 + 2, 0.45f, 0);
            s.Put(Clap(s.rng()), b0 + 1, 0.22f, 0.2f);
            s.Put(Clap(s.rng()), b0 + 3, 0.22f, 0.2f);
            // Arpeggio answer on the steel pan.
            for (int k = 0; k < 4; ++k) {
                // Notes three quarters of a beat apart, at 0.5, 1.25, 2 and 2.75, cut across the
                // straight eighths of the shaker.
                s.Put(SteelPan(ch[static_cast<size_t>(k)] + 12, 0.8f, s.rng()),
                      b0 + 0.5f + static_cast<float>(k) * 0.75f, 0.2f, 0.4f);
            }
        }
    }
    if (!select) {
        // Melody positions count from the start of the loop, not of the bar. The extra 0.8 s lets
        // bars ring: the last note starts at 15 s and ends at 16.8 s, so its tail from the first
        // pass lands on the opening of the kept one.
        for (const auto& m : melody)
            s.Put(MarimbaNote(m[1], m[2] * s.Beat() + 0.8f, s.rng()), m[0], 0.35f, 0.3f);
    }
}

void LoungeSong(Song& s) {
    const char* chords[] = {"Fmaj7", "Em7", "Dm7", "Cmaj7", "Fmaj7", "Em7", "Dm7", "G7"};
    // The fourth note of each bar is the first note of the next: bar 0 ends on 40, where bar 1
    // begins. The last bar ends on 41, which leads back to bar 0, so keep this chain when changing
    // chords.
    const float walk[][4] = {{41, 45, 48, 40}, {40, 43, 47, 38}, {38, 41, 45, 36}, {36, 40, 43, 41},
                             {41, 45, 48, 40}, {40, 43, 47, 38}, {38, 41, 45, 43}, {43, 47, 50, 41}};
    const float tune[][3] = {{0.5f, 72, 1.5f}, {2.5f, 69, 1},     {4.5f, 71, 1.5f}, {6.5f, 67, 1},
                             {8.5f, 69, 1.5f}, {10.5f, 65, 1},    {12.5f, 67, 2},   {16.5f, 72, 1.5f},
                             {18.5f, 74, 1},   {20.5f, 71, 1.5f}, {22.5f, 67, 1},   {24.5f, 69, 1},
                             {25.5f, 72, 1},   {26.5f, 77, 1.5f}, {28.5f, 74, 2}};
    for (int bar = 0; bar < 8; ++bar) {
        const std::vector<float> ch = Chord(chords[bar]);
        const float b0 = static_cast<float>(bar * 4);
        for (float n : ch) {
            // The piano plays an octave above the pad and on the other side, which keeps the same
            // chord tones apart.
            s.Put(EPiano(n + 12, s.Beat() * 1.6f), b0, 0.16f, -0.25f);
            s.Put(EPiano(n + 12, s.Beat() * 1.2f), b0 + 2.5f, 0.12f, -0.25f);
        }
        std::vector<float> pad = ch;
        // 4.2 beats is slightly more than a bar, so one pad fades out while the next fades in.
        s.Put(Pad(pad, s.Beat() * 4.2f, s.rng()), b0, 0.5f, 0.3f);
        for (int q = 0; q < 4; ++q)
            s.Put(Bass(walk[bar][q], s.Beat() * 0.95f), b0 + static_cast<float>(q), 0.5f, 0);
        s.Put(Brush(s.rng()), b0 + 1, 0.18f, 0.3f);
        s.Put(Brush(s.rng()), b0 + 3, 0.18f, 0.3f);
        for (int e = 0; e < 4; ++e) {
            // Lazy swing on the hats.
            s.Put(ShakerHit(s.rng(), 0.02f), b0 + static_cast<float>(e), 0.12f, -0.4f);
            // The off-beat falls about two thirds into the beat instead of halfway.
            s.Put(ShakerHit(s.rng(), 0.015f), b0 + static_cast<float>(e) + 0.66f, 0.07f, -0.4f);
        }
        if (bar % 2 == 0) s.Put(Kick(s.rng()), b0, 0.35f, 0);
    }
    for (const auto& m : tune) s.Put(MarimbaNote(m[1], m[2] * s.Beat() + 0.6f, s.rng()), m[0], 0.3f, 0.2f);
}

void BouncySong(Song& s) {
    const char* chords[] = {"C", "F", "G", "Am", "F", "G"};
    for (int bar = 0; bar < 6; ++bar) {
        const std::vector<float> ch = Chord(chords[bar]);
        const float b0 = static_cast<float>(bar * 4);
        for (int e = 0; e < 8; ++e) {
            // Stepping by three modulo four visits the chord as 0, 3, 2, 1, then repeats: root,
            // top, then down. A C bar gives 72, 84, 79, 76.
            const float note = ch[static_cast<size_t>((e * 3) % 4)] + 12.0f;
            s.Put(MarimbaNote(note, 0.4f, s.rng()), b0 + 0.5f * static_cast<float>(e), e % 2 ? 0.2f : 0.28f,
                  e % 2 ? 0.3f : -0.3f);
            s.Put(ShakerHit(s.rng()), b0 + 0.5f * static_cast<float>(e), e % 2 ? 0.1f : 0.16f, 0.5f);
        }
        for (int q = 0; q < 4; ++q) s.Put(Kick(s.rng()), b0 + static_cast<float>(q), 0.4f, 0);
        s.Put(Clap(s.rng()), b0 + 1, 0.25f, 0);
        s.Put(Clap(s.rng()), b0 + 3, 0.25f, 0);
        const float root = Root(chords[bar]) + 12;
        s.Put(Bass(root, s.Beat() * 0.9f), b0, 0.5f, 0);
        s.Put(Bass(root, s.Beat() * 0.45f), b0 + 1.5f, 0.4f, 0);
        s.Put(Bass(root + 7, s.Beat() * 0.9f), b0 + 2, 0.45f, 0);
        s.Put(Bass(root + 12, s.Beat() * 0.45f), b0 + 3.5f, 0.35f, 0);
        s.Put(SteelPan(ch[3] + 12, 0.6f, s.rng()), b0 + 2.5f, 0.18f, 0.4f);
    }
}

}  // namespace

// Returns false for an unknown id and leaves both outputs as they were. The seeds are constants,
// so a loop renders from the same random sequence on each run. All state sits in the local Song,
// which lets sfx.cpp call this from several threads.
bool MakeMusic(const std::string& id, std::vector<float>& left, std::vector<float>& right) {
    if (id == "music_start" || id == "music_select") {
        // Both pages share 120 bpm and 32 beats, which makes 16 s. Changing either value for one
        // page alone would break their sync.
        Song s(120.0f, 32, id == "music_start" ? 201 : 202);
        IslandSong(s, id == "music_select");
        s.Finish(0.22f, left, right);
        return true;
    }
    if (id == "music_play") {
        Song s(100.0f, 32, 203);
        LoungeSong(s);
        s.Finish(0.3f, left, right);
        return true;
    }
    if (id == "music_minigame") {
        // Six bars of four beats, as BouncySong writes them: 24 beats at 150 bpm last 9.6 s.
        Song s(150.0f, 24, 204);
        BouncySong(s);
        s.Finish(0.18f, left, right);
        return true;
    }
    return false;
}

}  // namespace sfx
