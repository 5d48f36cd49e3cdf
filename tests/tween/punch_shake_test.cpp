#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"

using namespace eng;

namespace {
class PunchShakeTest : public ::testing::Test {
protected:
    void SetUp() override { engine.GetClock().maximumDeltaTime = 100.0f; }
    // Advances in small frames for `seconds`, calling `sample` after each.
    void Run(float seconds, const std::function<void()>& sample, float step = 0.01f) {
        for (float t = 0; t < seconds - 1e-4f; t += step) {
            engine.Frame(step);
            sample();
        }
    }
    Engine engine;
};
}  // namespace

TEST_F(PunchShakeTest, APunchGoesOutSwingsBackAndEndsExactlyAtTheStart) {
    struct Case {
        float elasticity, expectedMin;
    };
    // Ten swings of a one-second punch; the first one back reaches elasticity x 8/9 of the punch.
    for (Case c : {Case{1.0f, 3.0f - 2.0f * 8 / 9}, Case{0.5f, 3.0f - 1.0f * 8 / 9}, Case{0.0f, 3.0f}}) {
        SCOPED_TRACE(c.elasticity);
        Node* n = engine.CreateNode("n");
        n->SetLocalPosition({3, -1, 2});
        Tween t = Tween::PunchPosition(n, {2, 0}, 1.0f, 10, c.elasticity).SetEase(Ease::Linear);
        float lo = 3, hi = 3;
        Run(1.0f, [&] {
            lo = std::min(lo, n->LocalPosition().x);
            hi = std::max(hi, n->LocalPosition().x);
            EXPECT_EQ(n->LocalPosition().y, -1.0f);
        });
        EXPECT_NEAR(hi, 5.0f, 1e-3f);
        EXPECT_NEAR(lo, c.expectedMin, 1e-3f);
        EXPECT_FALSE(t.IsActive());
        EXPECT_EQ(n->LocalPosition(), (Vec3{3, -1, 2}));
        engine.DestroyImmediate(n);
    }
}

// A leaf's endless wobble: a linear punch of the rotation restarting forever, at rest between loops.
TEST_F(PunchShakeTest, AnEndlessPunchIsAtRestAtEveryLoopBoundary) {
    Node* leaf = engine.CreateNode("leaf");
    leaf->SetLocalRotation(30);
    const float d = 5.4365635f;
    Tween t = Tween::PunchRotation(leaf, 2, d, 2, 0.9f).SetEase(Ease::Linear).SetLoops(-1);
    for (int loop = 1; loop <= 3; ++loop) {
        engine.Frame(d * 0.05f);  // half way into the first of ten swings
        EXPECT_NEAR(leaf->LocalRotation(), 31.0f, 1e-3f);
        engine.Frame(d * 0.95f);
        EXPECT_EQ(leaf->LocalRotation(), 30.0f) << "loop " << loop;
        EXPECT_EQ(t.CompletedLoops(), loop);
    }
    EXPECT_TRUE(t.IsActive());
}

TEST_F(PunchShakeTest, AShakeStaysWithinItsStrengthAndEndsAtTheStart) {
    Node* n = engine.CreateNode("n");
    n->SetLocalPosition({1, 1, 5});
    Tween::ShakePosition(n, 1.0f, Vec2{1, 2}, 10, 90, true);
    float reach = 0;
    Run(1.0f, [&] {
        Vec3 p = n->LocalPosition();
        EXPECT_LE(std::fabs(p.x - 1), 1.0f + 1e-5f);
        EXPECT_LE(std::fabs(p.y - 1), 2.0f + 1e-5f);
        EXPECT_EQ(p.z, 5.0f);
        reach = std::max(reach, std::fabs(p.x - 1) + std::fabs(p.y - 1));
    });
    EXPECT_GT(reach, 0.3f);  // it did shake
    EXPECT_EQ(n->LocalPosition(), (Vec3{1, 1, 5}));
}

// Without randomness a rotation shake swings to alternate sides, each swing smaller, the way an
// open-bar button's wiggle does (0.8 s, 15 degrees, 10 a second: eight moves).
TEST_F(PunchShakeTest, ARotationShakeWithoutRandomnessAlternatesAndFades) {
    Node* n = engine.CreateNode("button");
    Tween::ShakeRotation(n, 0.8f, 15, 10, 0, true).SetEase(Ease::Linear);
    for (int i = 1; i < 8; ++i) {
        engine.Frame(0.1f);
        float expected = 15.0f * (1.0f - float(i - 1) / 7.0f) * (i % 2 == 1 ? 1.0f : -1.0f);
        EXPECT_NEAR(n->LocalRotation(), expected, 1e-3f) << "move " << i;
    }
    engine.Frame(0.1f);
    EXPECT_EQ(n->LocalRotation(), 0.0f);
}

// Every punch and shake of a node ends on the value it started from, to the bit.
TEST_F(PunchShakeTest, EveryNodePunchAndShakeEndsOnItsStartValue) {
    struct Case {
        const char* name;
        std::function<Tween(Node*)> make;
    };
    const Case cases[] = {
        {"punch position",
         [](Node* n) {
             return Tween::PunchPosition(n, {0.3f, -0.7f}, 0.37f, 7, 0.6f);
         }},
        {"punch rotation", [](Node* n) { return Tween::PunchRotation(n, 12.5f, 0.41f, 13, 1.0f); }},
        {"punch scale", [](Node* n) { return Tween::PunchScale(n, 0.2f, 0.33f); }},
        {"shake position", [](Node* n) { return Tween::ShakePosition(n, 0.53f, 0.4f, 12, 180, false); }},
        {"shake rotation", [](Node* n) { return Tween::ShakeRotation(n, 0.29f, 9.0f); }},
        {"shake scale",
         [](Node* n) {
             return Tween::ShakeScale(n, 0.31f, Vec2{0.1f, 0.3f}, 20, 45);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = engine.CreateNode(c.name);
        n->SetLocalPosition({0.1f, 0.2f, 0.3f});
        n->SetLocalRotation(17.3f);
        n->SetLocalScale({0.7f, 1.3f});
        Tween t = c.make(n).SetEase(Ease::OutElastic);
        Run(
            0.6f, [] {}, 1.0f / 60);
        EXPECT_FALSE(t.IsActive());
        EXPECT_EQ(n->LocalPosition(), (Vec3{0.1f, 0.2f, 0.3f}));
        EXPECT_EQ(n->LocalRotation(), 17.3f);
        EXPECT_EQ(n->LocalScale(), (Vec2{0.7f, 1.3f}));
        engine.DestroyImmediate(n);
    }
}

// Kill with completing puts a punch back at rest at once.
TEST_F(PunchShakeTest, CompletingAShakeReturnsItToRest) {
    Node* n = engine.CreateNode("n");
    Tween t = Tween::ShakeRotation(n, 1.0f, 20);
    engine.Frame(0.15f);
    EXPECT_NE(n->LocalRotation(), 0.0f);
    t.Kill(true);
    EXPECT_EQ(n->LocalRotation(), 0.0f);
}
