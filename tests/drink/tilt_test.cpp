/*
 * Feeds hand-made gravity samples to RotateByAccelerometer and checks what comes out: the glass's
 * turn, the sine, the shake rate and the right to turn. The angle formula is tested as a plain
 * function; the rest runs on an engine advanced by hand, with a sample fed before each frame. The
 * accelerometer is shared by the whole process, so the fixture and the frame-rate runs reset it
 * before and after use. The glass stays blocked until a first AllowRotation, so a test of its turn
 * must call that, while angle and sine are tracked regardless.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/Accelerometer.h"
#include "game/drink/RotateByAccelerometer.h"

using namespace eng;

TEST(TiltAngle, Table) {
    struct Row {
        float x, y, degrees;
        const char* what;
    };
    // While y is not positive the angle is -90 times x, whatever the size of y. With y positive it
    // is folded over: 180 with the sign of that angle, minus the angle. So (-0.3, 0.2) gives 180 -
    // 27 = 153 and (0.5, 0.5) gives -180 + 45 = -135.
    Row rows[] = {
        {0, -1, 0, "upright"},
        {0, 0, 0, "flat on its back"},
        {0, 1, 180, "upside down: the sign of 0 counts as +1"},
        {0.5f, -0.87f, -45, "30 degrees right gives -45: linear in x"},
        {-0.5f, -0.87f, 45, "to the left"},
        {1, 0, -90, "on its right edge"},
        {0.5f, 0.5f, -135, "past horizontal to the right"},
        {-0.3f, 0.2f, 153, "past horizontal to the left"},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(RotateByAccelerometer::TiltAngle(r.x, r.y), r.degrees, 1e-4f) << r.what;
}

class TiltTest : public ::testing::Test {
protected:
    Engine engine;
    Node* glass = nullptr;
    Node* guide = nullptr;
    RotateByAccelerometer* rotor = nullptr;
    float dt = 0.02f;

    void SetUp() override {
        Accelerometer::Get().Reset();
        guide = engine.CreateNode("guide");
        glass = engine.CreateNode("glass");
        // The rest pose is away from zero so that the tests can tell a tilt added to it from one
        // that replaces it, and a return to it from a return to zero.
        glass->SetLocalPosition({1, 2, 0});
        glass->SetLocalRotation(10);
        rotor = glass->AddComponent<RotateByAccelerometer>();
        rotor->targetFollow = guide;
    }
    void TearDown() override { Accelerometer::Get().Reset(); }
    void Frames(int n, Vec3 a) {
        for (int i = 0; i < n; ++i) {
            Accelerometer::Get().Feed(a);
            engine.Frame(dt);
        }
    }
};

TEST_F(TiltTest, BlockedUntilAllowedThenEasesTowardsTheTilt) {
    Vec3 right30{0.5f, -0.87f, 0};
    Frames(10, right30);
    EXPECT_FALSE(rotor->IsRotationAllowed()) << "until the first AllowRotation";
    EXPECT_FLOAT_EQ(glass->Rotation(), 10);
    EXPECT_GT(rotor->Sin(), 0) << "the sine runs on while blocked";
    rotor->AllowRotation(true, static_cast<Object*>(glass->CreateChild("caller")));
    Frames(1, right30);
    EXPECT_FLOAT_EQ(guide->Rotation(), 10 - 45) << "the guide takes the exact angle";
    // One frame must cover some of the 45 degrees but less than 5 % of them, so this reading lies
    // between 7.75 and 10. Settled, the glass stands at 10 - 45 = -35.
    float first = glass->Rotation();
    EXPECT_LT(first, 10);
    EXPECT_GT(first, 10 - 45 * 0.05f) << "the glass eases at speed x frame time";
    Frames(400, right30);
    EXPECT_NEAR(glass->Rotation(), -35, 0.1f);
    EXPECT_NEAR(rotor->Sin(), std::sin(45 * kDeg2Rad), 1e-3f);
}

TEST_F(TiltTest, EveryBlockerMustLetGo) {
    Object* a = static_cast<Object*>(glass->CreateChild("caller"));
    Node* bHolder = engine.CreateNode("b");
    Object* b = bHolder;
    rotor->AllowRotation(true, a);
    Frames(100, {0.5f, -0.87f, 0});
    ASSERT_LT(glass->Rotation(), 0);
    struct Row {
        bool flag;
        Object* caller;
        bool allowed;
    };
    // Blocks are held per caller, not counted: a blocks twice, yet its single release is enough,
    // and the glass then stays blocked because b still holds it. Releasing b a second time changes
    // nothing.
    Row rows[] = {{false, a, false}, {false, b, false}, {false, a, false},
                  {true, a, false},  {true, b, true},   {true, b, true}};
    for (const Row& r : rows) {
        rotor->AllowRotation(r.flag, r.caller);
        EXPECT_EQ(rotor->IsRotationAllowed(), r.allowed);
        if (!r.allowed) {
            EXPECT_FLOAT_EQ(glass->Rotation(), 10) << "blocking snaps the glass upright";
            EXPECT_EQ(glass->Position(), (Vec3{1, 2, 0}));
            Frames(5, {0.5f, -0.87f, 0});
            EXPECT_FLOAT_EQ(glass->Rotation(), 10);
        }
    }
    // A blocker that dies while blocking lets go with it.
    rotor->AllowRotation(false, b);
    // Caller a holds no block at this point, so it is the death of b that frees the glass. The
    // pointer b must not be used from here on.
    engine.DestroyImmediate(bHolder);
    rotor->AllowRotation(true, a);
    EXPECT_TRUE(rotor->IsRotationAllowed());
}

TEST_F(TiltTest, CrossingNinetyRaisesOncePerCrossing) {
    int raised = 0;
    auto link = rotor->OnRotationIntensityChanged.Connect([&] { ++raised; });
    // Nothing allows rotation in this test, so the crossing is judged by the angle, not by the
    // glass. The samples give -81, then -180 + 54 = -126, then 0 degrees: passing 90 raises the
    // signal in both directions, and staying beyond it is silent.
    Frames(10, {0.9f, -0.3f, 0});
    EXPECT_EQ(raised, 0);
    Frames(10, {0.6f, 0.5f, 0});  // past horizontal
    EXPECT_TRUE(rotor->IsOver90());
    EXPECT_EQ(raised, 1);
    Frames(10, {0.6f, 0.5f, 0});
    EXPECT_EQ(raised, 1);
    Frames(10, {0, -1, 0});
    EXPECT_FALSE(rotor->IsOver90());
    EXPECT_EQ(raised, 2);
    // Upside down: 180 degrees, whose sine takes Sin back towards 0.
    Frames(300, {0, 1, 0});
    EXPECT_TRUE(rotor->IsOver90());
    EXPECT_NEAR(rotor->Angle(), 180, 1e-3f);
    EXPECT_NEAR(rotor->Sin(), 0, 0.01f);
}

TEST_F(TiltTest, AJerkGivesAShakeThatDecays) {
    Vec3 still{0, -1, 0};
    rotor->AllowRotation(true, static_cast<Object*>(glass->CreateChild("caller")));
    // The shake rate measures how far a reading is from a slow average, so that average must first
    // settle on the upright reading.
    Frames(200, still);
    EXPECT_NEAR(rotor->ShakeRate(), 0, 1e-6f);
    Frames(1, {3, -1, 0});
    EXPECT_GT(rotor->ShakeRate(), 4) << "enough to count as a shake";
    Frames(1, still);
    float after = rotor->ShakeRate();
    Frames(60, still);
    EXPECT_LT(rotor->ShakeRate(), after);
    EXPECT_LT(rotor->ShakeRate(), 0.01f) << "the slow average catches up by 1/60 a frame";
    Frames(1, {3, -1, 0});
    rotor->ResetShakeData();
    EXPECT_FLOAT_EQ(rotor->ShakeRate(), 0);
}

// The tilt is timed in seconds, not frames: a tilt and a jerk give the same glass turn, sine and
// shake over time at 30 and 120 frames a second as at 60, the rate the smoothings were tuned at:
// every reading lies within what the 60 Hz run read within one frame of that moment.
TEST(TiltTiming, TheSameTiltAndShakeAtAnyFrameRate) {
    struct Reading {
        double t;
        float rotation, sin, shake;
    };
    auto run = [](int hz) {
        Accelerometer::Get().Reset();
        Engine engine;
        Node* guide = engine.CreateNode("guide");
        Node* glass = engine.CreateNode("glass");
        auto* rotor = glass->AddComponent<RotateByAccelerometer>();
        rotor->targetFollow = guide;
        rotor->speed = 5;  // as the play screen sets it
        rotor->AllowRotation(true, static_cast<Object*>(glass->CreateChild("caller")));
        std::vector<Reading> readings;
        for (int i = 1; i <= hz; ++i) {  // one second
            // The 1e-9 keeps rounding from moving an edge by a frame: the sample at exactly 0.1 s
            // is still upright at each rate. The jerk then lasts 3 frames at 30 Hz, 6 at 60 and 12
            // at 120, which is 0.1 s in each case.
            double t = double(i) / hz;
            // Tilted 45 degrees to the right from 0.1 s; a jerk of 1 g sideways from 0.5 s to 0.6 s.
            Vec3 a = t > 0.1 + 1e-9 ? Vec3{0.5f, -0.87f, 0} : Vec3{0, -1, 0};
            // z takes no part in the tilt angle, so the jerk reaches the shake rate and leaves
            // turn and sine alone.
            if (t > 0.5 + 1e-9 && t <= 0.6 + 1e-9) a.z += 1;
            Accelerometer::Get().Feed(a);
            engine.Frame(1.0f / float(hz));
            readings.push_back({t, glass->Rotation(), rotor->Sin(), rotor->ShakeRate()});
        }
        Accelerometer::Get().Reset();
        return readings;
    };
    const std::vector<Reading> ref = run(60);
    for (int hz : {30, 120}) {
        // The window is one frame of the slower rate to either side: up to five 60 Hz readings
        // around a 30 Hz one, up to three around a 120 Hz one.
        const double frame = std::max(1.0 / hz, 1.0 / 60) + 1e-6;
        int off = 0;
        for (const Reading& r : run(hz)) {
            // The bounds start inside out, so if no 60 Hz reading fell within the window the
            // comparison would fail rather than pass.
            Reading lo{0, 1e9f, 1e9f, 1e9f}, hi{0, -1e9f, -1e9f, -1e9f};
            for (const Reading& q : ref)
                if (std::fabs(q.t - r.t) <= frame) {
                    lo = {0, std::min(lo.rotation, q.rotation), std::min(lo.sin, q.sin),
                          std::min(lo.shake, q.shake)};
                    hi = {0, std::max(hi.rotation, q.rotation), std::max(hi.sin, q.sin),
                          std::max(hi.shake, q.shake)};
                }
            auto inside = [](float v, float a, float b, float slack) {
                return v >= a - slack && v <= b + slack;
            };
            bool ok = inside(r.rotation, lo.rotation, hi.rotation, 0.05f) &&
                      inside(r.sin, lo.sin, hi.sin, 1e-3f) &&
                      // at a jerk's first reading the slow average has moved by one frame's share,
                      // a little less in a shorter frame: 2 % more deviation at 120 Hz
                      inside(r.shake, lo.shake, hi.shake, 1e-3f + 0.03f * hi.shake);
            // off++ runs whenever ok is false, so each stray reading is counted but just the first
            // three are printed.
            if (!ok && off++ < 3)
                ADD_FAILURE() << hz << " Hz at " << r.t << " s: rotation " << r.rotation << " ["
                              << lo.rotation << ", " << hi.rotation << "], sin " << r.sin << " [" << lo.sin
                              << ", " << hi.sin << "], shake " << r.shake << " [" << lo.shake << ", "
                              << hi.shake << "]";
        }
        EXPECT_EQ(off, 0) << hz << " Hz readings off the 60 Hz curve";
    }
}

// A broken sensor reading (a float's extreme, an infinity, a NaN) must not poison the averages:
// every value the liquid reads stays finite, and once the readings are sane again the glass comes
// back upright and the shake dies away.
TEST_F(TiltTest, ABrokenSampleLeavesEveryValueFiniteAndPasses) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        Vec3 sample;
        const char* what;
    };
    const Row rows[] = {
        {{3e38f, 0, 0}, "3e38 g on x overflowed the window's sum"},
        {{-3e38f, 3e38f, 3e38f}, "every axis at the float's ends"},
        {{inf, -inf, inf}, "infinities"},
        {{std::nanf(""), -1, 0}, "a NaN"},
    };
    Vec3 still{0, -1, 0};
    rotor->AllowRotation(true, static_cast<Object*>(glass->CreateChild("caller")));
    // The rows run on one rotor, so a value that a broken sample had spoiled for good would also
    // show in the rows after it.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Frames(100, still);
        Frames(3, r.sample);
        for (float v :
             {rotor->Sin(), rotor->Angle(), rotor->ShakeRate(), glass->Rotation(), guide->Rotation()})
            EXPECT_TRUE(std::isfinite(v)) << v;
        // A NaN fails these comparisons too, so they cover the last row as well as the huge
        // values.
        Vec3 seen = Accelerometer::Get().Acceleration();
        EXPECT_LE(std::fabs(seen.x), Accelerometer::kMaxG);
        EXPECT_LE(std::fabs(seen.y), Accelerometer::kMaxG);
        Frames(600, still);
        EXPECT_NEAR(rotor->Angle(), 0, 1e-3f);
        EXPECT_NEAR(rotor->Sin(), 0, 1e-2f);
        EXPECT_LT(rotor->ShakeRate(), 0.01f);
    }
}
