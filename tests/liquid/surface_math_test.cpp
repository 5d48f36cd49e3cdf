#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/liquid/SurfaceMath.h"

using namespace RippleSurfaceKit;
using eng::Vec3;

TEST(ColumnLayout, CountsAndPositions) {
    struct Row {
        float width;
        int subdivisions;
        bool custom;
        float first, second;
        int count;
        float lo, hi;
    };
    Row rows[] = {
        {3.2f, 3, false, 0, 0, 12, -1.6f, 1.6f},    // 9.6 rounds to 10
        {3.5f, 3, false, 0, 0, 12, -1.75f, 1.75f},  // 10.5 goes to the even 10, not 11
        {2.5f, 3, false, 0, 0, 10, -1.25f, 1.25f},  // 7.5 goes to 8
        {1.0f, 3, false, 0, 0, 5, -0.5f, 0.5f},
        {0.0f, 3, false, 0, 0, 2, 0, 0},  // a zero-width body is one quad
        {3.2f, 0, false, 0, 0, 2, -1.6f, 1.6f},
        {3.2f, 3, true, 0.5f, -0.5f, 7, -0.5f, 0.5f},
        {3.2f, 3, true, -0.5f, 0.5f, 7, -0.5f, 0.5f},   // either order
        {3.2f, 3, true, 9.0f, -0.5f, 10, -0.5f, 1.6f},  // clamped to the body
        {3.2f, 3, true, 0.2f, 0.2f, 4, 0.2f, 0.2f},     // no stretch at all
    };
    for (const Row& r : rows) {
        ColumnLayout l = LayoutColumns(r.width, r.subdivisions, r.custom, r.first, r.second);
        SCOPED_TRACE(testing::Message() << r.width << " x" << r.subdivisions << (r.custom ? " custom" : ""));
        EXPECT_EQ(l.count, r.count);
        EXPECT_FLOAT_EQ(l.lo, r.lo);
        EXPECT_FLOAT_EQ(l.hi, r.hi);
        EXPECT_FLOAT_EQ(l.X(0, r.width), -r.width / 2);
        EXPECT_FLOAT_EQ(l.X(l.count - 1, r.width), r.width / 2);
        for (int k = 1; k + 1 < l.count; ++k) EXPECT_LE(l.X(k - 1, r.width), l.X(k, r.width));
    }
    ColumnLayout even = LayoutColumns(3.2f, 3, false, 0, 0);
    EXPECT_NEAR(even.X(1, 3.2f) - even.X(0, 3.2f), 3.2f / 11, 1e-6f);
    ColumnLayout custom = LayoutColumns(3.2f, 3, true, 0.5f, -0.5f);
    EXPECT_FLOAT_EQ(custom.X(1, 3.2f), -0.5f);
    EXPECT_FLOAT_EQ(custom.X(3, 3.2f), 0.0f);
    EXPECT_FLOAT_EQ(custom.X(5, 3.2f), 0.5f);
    EXPECT_EQ(custom.FirstSimulated(), 1);
    EXPECT_EQ(custom.LastSimulated(), 5);
}

TEST(ColumnLayout, VertexAlongRangeClamps) {
    ColumnLayout l = LayoutColumns(3.2f, 3, false, 0, 0);
    EXPECT_EQ(VertexAlongRange(l, 0), 0);
    EXPECT_EQ(VertexAlongRange(l, 1), 11);
    EXPECT_EQ(VertexAlongRange(l, 1.7f), 11);
    EXPECT_EQ(VertexAlongRange(l, -3), 0);
    EXPECT_EQ(VertexAlongRange(l, 0.5f), 6) << "5.5 goes to the even 6";
    EXPECT_EQ(VertexAlongRange(l, NAN), 0);
    ColumnLayout c = LayoutColumns(3.2f, 3, true, 0.2f, 0.2f);
    EXPECT_EQ(VertexAlongRange(c, 0), 1) << "two columns at one x";
    EXPECT_EQ(VertexAlongRange(c, 1), 2);
}

namespace {
// A chain of n surface vertices at rest height 0, displaced along free-end mode m.
struct Chain {
    std::vector<Vec3> v;
    std::vector<float> vel;
    int n;
    Chain(int n_, int m, float amplitude) : v(size_t(2 * n_)), vel(size_t(n_)), n(n_) {
        for (int i = 0; i < n; ++i) v[size_t(2 * i)].y = amplitude * Mode(m, i);
    }
    float Mode(int m, int i) const { return std::cos(eng::kPi * float(m) * (float(i) + 0.5f) / float(n)); }
    // Projection of the heights on mode m (the mode's amplitude).
    double Amplitude(int m) const {
        double num = 0, den = 0;
        for (int i = 0; i < n; ++i) {
            num += double(v[size_t(2 * i)].y) * Mode(m, i);
            den += double(Mode(m, i)) * Mode(m, i);
        }
        return num / den;
    }
};
}  // namespace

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
            StepSprings(chain.v.data(), chain.vel.data(), 0, n - 1, s, dt);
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

TEST(SpringStep, EndsFeelOneNeighbourAndTheStepUsesOldHeights) {
    SpringSettings s;
    s.positionOfRest = 0;
    s.damping = 0;
    std::vector<Vec3> v(6);
    std::vector<float> vel(3);
    v[0].y = 1;  // left end displaced
    StepSprings(v.data(), vel.data(), 0, 2, s, 0.01f);
    float c = s.spread * s.subdivisionsPerUnit;
    EXPECT_NEAR(vel[0], 0.01f * (c * (0 - 1) + s.stiffness * (0 - 1)), 1e-4f)
        << "no pull from beyond the end";
    EXPECT_NEAR(vel[1], 0.01f * c * 1, 1e-4f) << "sees the left end's height from before the step";
    EXPECT_FLOAT_EQ(vel[2], 0);
    EXPECT_FLOAT_EQ(v[4].y, 0);
    EXPECT_FLOAT_EQ(v[2].x, 0) << "x and z stay";
}
