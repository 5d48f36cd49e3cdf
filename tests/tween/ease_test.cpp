/*
 * Checks the easing curves through EaseValue, which turns a tween's progress into the eased value.
 * The tests share no state: they call it directly and differ in what they compare against, which
 * is exact ends, a table of known values, the matching in-curve, or the same curve with other
 * shape arguments. The list of curves at the top drives the endpoint test and also fixes how long
 * the value table must be.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

using namespace eng;

namespace {
// The array size is deduced from the list, here 22, so a new curve goes in here and needs a row in
// the table below. A curve left out escapes the endpoint test.
constexpr std::array kAll = {
    Ease::Linear,     Ease::InSine,    Ease::OutSine,    Ease::InOutSine,    Ease::InQuad,  Ease::OutQuad,
    Ease::InOutQuad,  Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic,   Ease::InQuart, Ease::OutQuart,
    Ease::InOutQuart, Ease::InExpo,    Ease::OutExpo,    Ease::InOutExpo,    Ease::InBack,  Ease::OutBack,
    Ease::InOutBack,  Ease::InElastic, Ease::OutElastic, Ease::InOutElastic,
};
}  // namespace

// Every curve starts and ends exactly where the tween does, whatever lies beyond [0, 1].
TEST(EaseTest, EndpointsAreExact) {
    for (Ease e : kAll) {
        SCOPED_TRACE(std::string(EaseName(e)));
        EXPECT_EQ(EaseValue(e, 0.0f), 0.0f);
        EXPECT_EQ(EaseValue(e, 1.0f), 1.0f);
        EXPECT_EQ(EaseValue(e, -0.5f), 0.0f);
        EXPECT_EQ(EaseValue(e, 3.0f), 1.0f);
        // These two inputs lie just inside the range. 1.0f - 1e-7f rounds to a float still below
        // 1, so neither is an endpoint.
        EXPECT_FALSE(std::isnan(EaseValue(e, 1e-7f)));
        EXPECT_FALSE(std::isnan(EaseValue(e, 1.0f - 1e-7f)));
    }
}

// Values at a quarter, half and three quarters, from the textbook formulas.
TEST(EaseTest, QuarterPointTable) {
    struct Row {
        Ease ease;
        float q1, mid, q3;
    };
    // In-quad at a quarter is 0.25 squared, 0.0625, and in-expo is 2 to the power -7.5, 0.005524.
    // Back and elastic rows may leave [0, 1].
    const Row rows[] = {
        {Ease::Linear, 0.250000f, 0.500000f, 0.750000f},
        {Ease::InSine, 0.076120f, 0.292893f, 0.617317f},
        {Ease::OutSine, 0.382683f, 0.707107f, 0.923880f},
        {Ease::InOutSine, 0.146447f, 0.500000f, 0.853553f},
        {Ease::InQuad, 0.062500f, 0.250000f, 0.562500f},
        {Ease::OutQuad, 0.437500f, 0.750000f, 0.937500f},
        {Ease::InOutQuad, 0.125000f, 0.500000f, 0.875000f},
        {Ease::InCubic, 0.015625f, 0.125000f, 0.421875f},
        {Ease::OutCubic, 0.578125f, 0.875000f, 0.984375f},
        {Ease::InOutCubic, 0.062500f, 0.500000f, 0.937500f},
        {Ease::InQuart, 0.003906f, 0.062500f, 0.316406f},
        {Ease::OutQuart, 0.683594f, 0.937500f, 0.996094f},
        {Ease::InOutQuart, 0.031250f, 0.500000f, 0.968750f},
        {Ease::InExpo, 0.005524f, 0.031250f, 0.176777f},
        {Ease::OutExpo, 0.823223f, 0.968750f, 0.994476f},
        {Ease::InOutExpo, 0.015625f, 0.500000f, 0.984375f},
        {Ease::InBack, -0.064137f, -0.087698f, 0.182590f},
        {Ease::OutBack, 0.817410f, 1.087697f, 1.064137f},
        {Ease::InOutBack, -0.099682f, 0.500000f, 1.099682f},
        {Ease::InElastic, -0.005524f, -0.052884f, -0.122379f},
        {Ease::OutElastic, 0.700844f, 0.978366f, 1.005524f},
        {Ease::InOutElastic, 0.025797f, 0.500000f, 1.001858f},
    };
    static_assert(std::size(rows) == kAll.size());
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(EaseName(r.ease)));
        // The tolerance leaves room for the table's six-decimal rounding and for float error.
        EXPECT_NEAR(EaseValue(r.ease, 0.25f), r.q1, 2e-5f);
        EXPECT_NEAR(EaseValue(r.ease, 0.5f), r.mid, 2e-5f);
        EXPECT_NEAR(EaseValue(r.ease, 0.75f), r.q3, 2e-5f);
    }
}

// An out-curve is its in-curve turned half round: out(t) = 1 - in(1 - t).
TEST(EaseTest, OutMirrorsIn) {
    const std::pair<Ease, Ease> pairs[] = {
        {Ease::InSine, Ease::OutSine},       {Ease::InQuad, Ease::OutQuad}, {Ease::InCubic, Ease::OutCubic},
        {Ease::InQuart, Ease::OutQuart},     {Ease::InExpo, Ease::OutExpo}, {Ease::InBack, Ease::OutBack},
        {Ease::InElastic, Ease::OutElastic},
    };
    // The elastic pair needs the explicit amplitude: with the defaults, the table has in-elastic
    // at -0.052884 half way, whose mirror is 1.052884, but out-elastic at 0.978366.
    for (auto [in, out] : pairs) {
        SCOPED_TRACE(std::string(EaseName(out)));
        for (float t = 0.05f; t < 1.0f; t += 0.1f)  // amplitude 1: the elastic curves mirror exactly
            EXPECT_NEAR(EaseValue(out, t, 1.0f), 1.0f - EaseValue(in, 1.0f - t, 1.0f), 1e-5f) << "t=" << t;
    }
}

// The overshoot and period change the back and elastic shapes but never their ends.
TEST(EaseTest, ShapeParameters) {
    // Half way, the back formula gives 1 + (s - 1) / 8 for overshoot s: 1.25 for 3, 1.625 for 6,
    // and 0.875 for 0, which is out-cubic's value.
    EXPECT_LT(EaseValue(Ease::OutBack, 0.5f, 3.0f), EaseValue(Ease::OutBack, 0.5f, 6.0f));
    EXPECT_NEAR(EaseValue(Ease::OutBack, 0.5f, 0.0f), EaseValue(Ease::OutCubic, 0.5f),
                1e-6f);  // no overshoot
    // For elastic curves the third argument is the amplitude and the fourth the period; here the
    // period alone differs.
    EXPECT_NE(EaseValue(Ease::OutElastic, 0.3f, 1.0f, 0.3f), EaseValue(Ease::OutElastic, 0.3f, 1.0f, 0.6f));
    EXPECT_EQ(EaseValue(Ease::OutElastic, 1.0f, 5.0f, 0.1f), 1.0f);
}
