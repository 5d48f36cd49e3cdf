#pragma once
// The liquid's top edge as a plain value: one height and one vertical speed per column, a range
// of columns that the springs move, and the step that moves them. No scene, no mesh: the
// component copies the heights into its mesh, tests and benchmarks use it directly.
//
// Heights live in two float arrays that the step reads from and writes to in turn, so every
// vertex sees its neighbours' heights from before the step without a loop-carried dependency,
// and the compiler can vectorise the inner columns.
#include <cstddef>
#include <vector>

namespace RippleSurfaceKit {

struct SpringSettings {
    float spread = 60;
    float stiffness = 60;
    float stiffnessSquareRoot = 7.745967f;
    float damping = 0.05f;
    float subdivisionsPerUnit = 3;
    float positionOfRest = 0.5f;
};

// The threshold below which a surface vertex counts as still.
constexpr float kSleepVelocity = 1e-4f;

// One step of the damped spring chain of `n` vertices: every vertex is pulled to the rest height
// and towards its two neighbours' heights in `heights` (the ends feel one neighbour), its new
// speed goes to `velocities` and its new height to `next`. The arrays must not overlap. Returns
// true when some vertex still moves faster than kSleepVelocity.
bool StepSprings(const float* heights, float* next, float* velocities, int n, const SpringSettings& s,
                 float dt);

class SpringSurface {
public:
    // `count` columns at `restHeight`, all still; the springs move columns first..last.
    void Reset(int count, int first, int last, float restHeight);

    int Count() const { return int(velocities_.size()); }
    int First() const { return first_; }
    int Last() const { return last_; }
    bool InRange(int k) const { return k >= first_ && k <= last_; }

    // Height of column k (local y of its surface vertex).
    float Height(int k) const { return heights_[current_][std::size_t(k)]; }
    const std::vector<float>& Heights() const { return heights_[current_]; }
    const std::vector<float>& Velocities() const { return velocities_; }
    // Changes the speed of column k; columns outside the moving range are left alone.
    void Kick(int k, float deltaVelocity) {
        if (InRange(k)) velocities_[std::size_t(k)] += deltaVelocity;
    }
    // Puts column k at height y (its speed stays).
    void SetHeight(int k, float y) { heights_[current_][std::size_t(k)] = y; }
    // Moves every height by dy (the body grew or shrank; the wave shape stays).
    void Raise(float dy);

    // One step with these settings; returns true while some column still moves.
    bool Step(const SpringSettings& s, float dt);

private:
    std::vector<float> heights_[2];
    std::vector<float> velocities_;
    int current_ = 0;
    int first_ = 0, last_ = -1;
};

}  // namespace RippleSurfaceKit
