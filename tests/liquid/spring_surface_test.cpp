#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Math.h"
#include "game/liquid/SpringSurface.h"

using namespace RippleSurfaceKit;

namespace {
// A chain of n surface vertices at rest height 0, displaced along free-end mode m.
struct Chain {
    SpringSurface surface;
    int n;
    Chain(int n_, int m, float amplitude) : n(n_) {
        surface.Reset(n, 0, n - 1, 0);
        for (int i = 0; i < n; ++i) surface.SetHeight(i, amplitude * Mode(m, i));
    }
    float Mode(int m, int i) const { return std::cos(eng::kPi * float(m) * (float(i) + 0.5f) / float(n)); }
    // Projection of the heights on mode m (the mode's amplitude).
    double Amplitude(int m) const {
        double num = 0, den = 0;
        for (int i = 0; i < n; ++i) {
            num += double(surface.Height(i)) * Mode(m, i);
            den += double(Mode(m, i)) * Mode(m, i);
        }
        return num / den;
    }
};

// Steps of the spring chain as it was stepped over the mesh's 3-float vertices, recorded before
// the springs moved to float arrays: a strip of 27 columns whose two outer columns do not move
// (custom boundaries), the game's liquid settings, dt = 0.02.
struct Recorded {
    int step;
    bool moving;
    float heights[27];
    float velocities[27];
};
const Recorded kRecorded[] = {
#include "fixtures/spring_steps_recorded.inc"
};
}  // namespace

TEST(SpringStep, MatchesTheRecordedStepsOfTheVertexStrip) {
    SpringSettings s;
    s.spread = 6;
    s.stiffness = 40;
    s.stiffnessSquareRoot = std::sqrt(40.0f);
    s.damping = 0.04f;
    s.subdivisionsPerUnit = 24;
    s.positionOfRest = 0.8f;
    const Recorded& start = kRecorded[0];
    ASSERT_EQ(start.step, 0);
    SpringSurface surface;
    surface.Reset(27, 1, 25, 0.8f);
    for (int k = 0; k < 27; ++k) {
        surface.SetHeight(k, start.heights[k]);
        surface.Kick(k, start.velocities[k]);
    }
    int step = 0;
    for (const Recorded& r : kRecorded) {
        bool moving = true;
        for (; step < r.step; ++step) moving = surface.Step(s, 0.02f);
        if (r.step == 0) continue;
        SCOPED_TRACE(testing::Message() << "step " << r.step);
        EXPECT_EQ(moving, r.moving);
        for (int k = 0; k < 27; ++k) {
            EXPECT_NEAR(surface.Height(k), r.heights[k], 1e-6f) << k;
            // The outer columns never move; their recorded speeds are whatever they started with.
            if (surface.InRange(k)) {
                EXPECT_NEAR(surface.Velocities()[size_t(k)], r.velocities[k], 1e-5f) << k;
            }
        }
    }
}

TEST(SpringStep, EndsFeelOneNeighbourAndTheStepUsesOldHeights) {
    SpringSettings s;
    s.positionOfRest = 0;
    s.damping = 0;
    const float c = s.spread * s.subdivisionsPerUnit;
    struct Row {
        int n;
        int displaced;
    };
    // Two and three vertices take the peeled ends only; 9 runs the inner loop too.
    for (Row r : {Row{1, 0}, Row{2, 0}, Row{3, 0}, Row{9, 0}, Row{9, 8}, Row{9, 4}}) {
        SCOPED_TRACE(testing::Message() << r.n << " vertices, vertex " << r.displaced << " displaced");
        SpringSurface surface;
        surface.Reset(r.n, 0, r.n - 1, 0);
        surface.SetHeight(r.displaced, 1);
        surface.Step(s, 0.01f);
        for (int i = 0; i < r.n; ++i) {
            int neighbours = (i > 0) + (i < r.n - 1);
            float expected = 0;
            if (i == r.displaced)
                expected = 0.01f * (-c * float(neighbours) - s.stiffness);  // pulled by every real neighbour
            else if (std::abs(i - r.displaced) == 1)
                expected = 0.01f * c;  // sees the displaced height from before the step
            EXPECT_NEAR(surface.Velocities()[size_t(i)], expected, 1e-4f) << i;
            EXPECT_NEAR(surface.Height(i), (i == r.displaced ? 1 : 0) + 0.01f * expected, 1e-5f) << i;
        }
    }
}

TEST(SpringSurface, OuterColumnsKeepTheirHeightAcrossSteps) {
    SpringSurface surface;
    surface.Reset(6, 1, 4, 0.5f);
    surface.SetHeight(0, 0.7f);
    surface.SetHeight(5, 0.2f);
    surface.Kick(0, -5);  // outside the range: ignored
    surface.Kick(2, -5);
    SpringSettings s;
    for (int i = 0; i < 7; ++i) surface.Step(s, 0.02f);  // an odd count ends in the other buffer
    EXPECT_FLOAT_EQ(surface.Height(0), 0.7f);
    EXPECT_FLOAT_EQ(surface.Height(5), 0.2f);
    EXPECT_EQ(surface.Velocities()[0], 0);
    EXPECT_NE(surface.Height(2), 0.5f);
    surface.Raise(0.1f);
    EXPECT_FLOAT_EQ(surface.Height(0), 0.8f);
}

TEST(SpringStep, PureModesOscillateAtTheChainsFrequency) {
    // With free ends, cos(pi m (i + 1/2) / n) is an eigenmode of the coupling: w^2 = k + 4 c
    // sin^2(pi m / 2n), c = spread x subdivisions. The step is symplectic Euler, so a mode turns
    // at W with cos(W dt) = 1 - (w dt)^2 / 2.
    SpringSettings s;
    s.damping = 0;
    s.positionOfRest = 0;
    const float dt = 0.02f;
    const int n = 12;
    for (int m : {0, 1, 3, 6}) {
        Chain chain(n, m, 0.1f);
        double c = double(s.spread) * s.subdivisionsPerUnit;
        double sn = std::sin(M_PI * m / (2.0 * n));
        double w2 = s.stiffness + 4 * c * sn * sn;
        double expected = std::acos(1 - w2 * dt * dt / 2) / dt;
        // Count sign changes of the mode's amplitude over many periods.
        int crossings = 0;
        double firstCross = -1, lastCross = -1, prev = chain.Amplitude(m);
        const int steps = 4000;
        for (int step = 1; step <= steps; ++step) {
            chain.surface.Step(s, dt);
            double a = chain.Amplitude(m);
            if ((prev > 0) != (a > 0)) {
                double t = (step - 1 + prev / (prev - a)) * dt;  // linear interpolation of the crossing
                if (firstCross < 0) firstCross = t;
                lastCross = t;
                ++crossings;
            }
            prev = a;
        }
        ASSERT_GT(crossings, 10) << m;
        double measured = M_PI * (crossings - 1) / (lastCross - firstCross);
        EXPECT_NEAR(measured / expected, 1.0, 0.01) << "mode " << m;
        // The mode stays pure: no other mode picks up motion.
        for (int other = 0; other < n; ++other) {
            if (other == m) continue;
            EXPECT_NEAR(chain.Amplitude(other), 0, 1e-4) << m << " leaks into " << other;
        }
    }
}
