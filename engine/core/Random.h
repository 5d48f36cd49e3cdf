#pragma once
// Two random streams: a seeded one for gameplay (rewards, picks, spawns) and a free one for
// looks (bubbles, splashes), so a repeatable run stays repeatable whatever the effects do.
#include <cstdint>
#include <random>

namespace eng {

class RandomStream {
public:
    explicit RandomStream(uint64_t seed = 1) : gen_(seed) {}
    void Seed(uint64_t seed) { gen_.seed(seed); }

    // Uniform in [a, b], both ends included; a reversed range is swapped, never handed over.
    float Range(float a, float b);
    // Uniform integer in [a, b), like a size-bounded pick; returns a when the range is empty.
    int RangeInt(int a, int bExclusive);
    float Value01() { return Range(0.0f, 1.0f); }
    bool Chance(float p) { return Value01() < p; }
    std::mt19937_64& Generator() { return gen_; }

private:
    std::mt19937_64 gen_;
};

class Random {
public:
    static RandomStream& Gameplay();  // seeded by --seed
    static RandomStream& Looks();     // seeded from the clock at start-up
};

}  // namespace eng
