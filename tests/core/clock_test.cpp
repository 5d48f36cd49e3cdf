#include "engine/core/Clock.h"

#include <gtest/gtest.h>

using namespace eng;

TEST(ClockTest, CapsStallsAndCountsFixedStepsWithCappedCatchUp) {
    Clock c;
    c.fixedDeltaTime = 0.02f;
    c.maximumDeltaTime = 0.25f;
    c.maxFixedStepsPerFrame = 5;
    struct Row {
        float real;
        int steps;
        float dt;
    };
    const Row rows[] = {
        {0.01f, 0, 0.01f},  // not a whole step yet
        {0.01f, 1, 0.01f},  // the accumulated 0.02
        {0.05f, 2, 0.05f},  // 0.05: two steps, 0.01 left over
        {0.01f, 1, 0.01f},
        {5.00f, 5, 0.25f},  // a stall: capped to 0.25, catch-up capped to 5 steps, backlog dropped
        {0.02f, 1, 0.02f},
        {-1.0f, 0, 0.0f},  // a clock going backwards counts as no time
    };
    for (auto& r : rows) {
        int steps = c.BeginFrame(r.real);
        EXPECT_EQ(steps, r.steps) << "real " << r.real;
        EXPECT_FLOAT_EQ(c.DeltaTime(), r.dt);
    }
}

TEST(ClockTest, TimeScaleScalesGameTimeOnly) {
    Clock c;
    c.SetTimeScale(0.5f);
    c.BeginFrame(0.1f);
    EXPECT_FLOAT_EQ(c.DeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(c.UnscaledDeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(c.Time(), 0.05f);
    EXPECT_FLOAT_EQ(c.UnscaledTime(), 0.1f);
}
