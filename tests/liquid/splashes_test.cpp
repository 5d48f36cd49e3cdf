/*
 * Checks the splashes and constant ripples that the liquid makes on request or on a timer, without
 * physics contacts. A source's world x is mapped through the node's transform to one surface
 * vertex, which gets a downward velocity, shared with its neighbours if smoothing is on. Kicks are
 * read back from Velocities, so tests of exact values look before a spring step has spread them or
 * set the fixed step to 0. Further tests cover the splash pitch and the pool of particle effects,
 * whose copies are made up front and reused.
 */
#include <cmath>

#include "LiquidFixture.h"
#include "engine/render/ParticleSystem.h"

using namespace eng;
using liquid_test::LiquidTest;

namespace {
// A short one-burst effect, as a pool template.
RippleSurfaceKit::ParticleEffectTemplate ShortSplash(int* made = nullptr) {
    // The counter is captured as a pointer, so the int has to outlive the template. It rises once
    // per copy made, which lets a test tell making a copy from reusing one.
    return [made](Node& parent) {
        if (made) ++*made;
        Node* n = parent.CreateChild("splash");
        ParticleSystem::Settings s;
        // Without looping, and with 0.1 for both duration and lifetime, an effect ends within a
        // few of the 0.05 s frames used in the pool test.
        s.duration = 0.1f;
        s.loop = false;
        s.rate = 0;
        s.bursts = {{0, 3}};
        s.lifetimeMin = s.lifetimeMax = 0.1f;
        return n->AddComponent<ParticleSystem>(s);
    };
}
}  // namespace

TEST_F(LiquidTest, CreateSplashFindsTheVertexUnderThePosition) {
    // 3.2 wide, scaled to 6.4 in the world, centred on x = 10: the surface spans 6.8 .. 13.2. A
    // mapping by 1 / subdivisions would put the right end at vertex 19 of 12.
    struct Row {
        float x;
        int vertex;  // -1: nothing happens
    };
    // The vertex is (x - 6.8) / 6.4 x 11, rounded. For 12.0 that is 8.94, so 9; for 10 it is 5.5,
    // which goes to the even 6. The last two lie 0.01 past the ends and are dropped, not clamped
    // to the end vertex.
    Row rows[] = {{6.81f, 0}, {10, 6}, {13.19f, 11}, {12.0f, 9}, {13.21f, -1}, {6.79f, -1}};
    for (const Row& r : rows) {
        // A new liquid for each row starts with still vertices; otherwise an earlier kick would be
        // found again by the search below.
        MakeLiquid({3.2f, 3.2f});
        node->SetLocalScale({2, 1});
        node->SetLocalPosition({10, 0, 0});
        liquid->CreateSplash(r.x, 0, false, false, false, 0);
        int kicked = -1;
        for (int k = 0; k < Count(); ++k)
            if (liquid->Velocities()[size_t(k)] != 0) kicked = k;
        EXPECT_EQ(kicked, r.vertex) << "x " << r.x;
        EXPECT_EQ(liquid->IsSimulating(), r.vertex >= 0) << "a miss does not wake the surface";
    }
    // The disturbance: minimum + (maximum - minimum) x factor, as a downward velocity.
    liquid->CreateSplash(10, 0.5f, false, false, true, 0.5f);
    // 0.1 + 0.65 x 0.5 = 0.425, times 7.746 is about 3.29 downward. The smoothing factor of 0.5
    // gives both neighbours half of it. The last row was a miss, so these vertices were still
    // before the splash.
    float v = (0.1f + 0.65f * 0.5f) * liquid->StiffnessSquareRoot();
    EXPECT_NEAR(liquid->Velocities()[6], -v, 1e-5f);
    EXPECT_NEAR(liquid->Velocities()[5], -v * 0.5f, 1e-5f);
    EXPECT_NEAR(liquid->Velocities()[7], -v * 0.5f, 1e-5f);
}

TEST_F(LiquidTest, SplashPitchFollowsTheDisturbance) {
    MakeLiquid();
    auto* audio = node->GetComponent<AudioSource>();
    struct Row {
        float factor;
        float pitch;
    };
    // Stronger splashes sound lower: the weakest plays at the maximum pitch.
    Row rows[] = {{0, 1.25f}, {1, 0.75f}, {0.5f, 1.0f}, {7, 0.75f}};
    for (const Row& r : rows) {
        liquid->CreateSplash(0, r.factor, true, false, false, 0);
        EXPECT_NEAR(audio->Pitch(), r.pitch, 1e-5f) << r.factor;
    }
    liquid->SetUseConstantAudioPitch(true);
    liquid->SetAudioPitch(1.5f);
    liquid->CreateSplash(0, 0.3f, true, false, false, 0);
    EXPECT_FLOAT_EQ(audio->Pitch(), 1.5f);
}

TEST_F(LiquidTest, ConstantRipplesComeAtTheirInterval) {
    MakeLiquid({3.2f, 3.2f}, [](auto& l) {
        l.activateConstantRipples = true;
        // No camera draws the liquid in this test, and without this setting the ripples would wait
        // for one.
        l.constantRipplesUpdateWhenOffscreen = true;
        l.constantRipplesDisturbance = 0.1f;
        l.constantRipplesSourcePositions = std::make_shared<std::vector<float>>(std::vector<float>{0.0f});
    });
    ASSERT_EQ(liquid->ConstantRipplesSourcesIndices(), (std::vector<int>{6}));
    // A table of (frames of 1/8 s, ripples so far): the first comes at once, then one a second.
    int ripples = 0;
    struct Row {
        int frames;
        int expected;
    };
    // The rows add up to 1, 8, 9, 17 and 21 frames, and ripples fall on frames 1, 9 and 17. An
    // eighth of a second is exact in binary, so eight of them make a full second with no rounding
    // that could shift a ripple by a frame.
    Row rows[] = {{1, 1}, {7, 1}, {1, 2}, {8, 3}, {4, 3}};
    engine.GetClock().fixedDeltaTime = 0;  // no spring steps: the kicks stay readable
    for (const Row& r : rows) {
        for (int i = 0; i < r.frames; ++i) {
            float before = liquid->Velocities()[6];
            engine.Frame(0.125f);
            // Kicks pile up on vertex 6 because no spring step changes it, so a lower velocity
            // after a frame means one more ripple.
            if (liquid->Velocities()[6] < before) ++ripples;
        }
        EXPECT_EQ(ripples, r.expected) << "after " << r.frames;
    }
}

TEST_F(LiquidTest, ConstantRipplesWaitWhileNothingSeesTheLiquid) {
    MakeLiquid({3.2f, 3.2f}, [](auto& l) {
        l.activateConstantRipples = true;
        l.constantRipplesSourcePositions = std::make_shared<std::vector<float>>(std::vector<float>{0.0f});
    });
    // 100 steps of 0.02 s are 2 s. A visible liquid would ripple in the first frame, so the wait
    // is long enough to prove something.
    Steps(100);  // no camera draws it
    EXPECT_FALSE(liquid->IsSimulating());
    EXPECT_FLOAT_EQ(liquid->Velocities()[6], 0);
}

TEST_F(LiquidTest, ZeroDisturbanceWakesButMovesNothing) {
    MakeLiquid({3.2f, 3.2f}, [](auto& l) {
        l.activateConstantRipples = true;
        l.constantRipplesUpdateWhenOffscreen = true;
        l.constantRipplesDisturbance = 0;
        l.constantRipplesSourcePositions = std::make_shared<std::vector<float>>(std::vector<float>{0.0f});
    });
    uint64_t uploads = liquid->MeshUploadCount();
    // Two frames of 0.01 s make exactly one fixed step, which separates the wake in the first
    // frame from the step in the second.
    engine.GetClock().fixedDeltaTime = 0.02f;
    engine.Frame(0.01f);  // the ripple, no fixed step yet
    EXPECT_TRUE(liquid->IsSimulating());
    engine.Frame(0.01f);  // one step: nothing moves, so it sleeps again
    EXPECT_FALSE(liquid->IsSimulating());
    EXPECT_EQ(liquid->MeshUploadCount(), uploads + 1);
}

TEST_F(LiquidTest, RippleSourcesMapToVertices) {
    struct Row {
        const char* what;
        bool custom;
        float first, second;
        bool duplicates;
        std::vector<float> positions;
        std::vector<int> expected;
    };
    // The vertex is the first simulated one plus the rounded share of the stretch. 0.05 gives 1.65
    // / 3.2 x 11 = 5.67, so it meets 0.0 on vertex 6. With custom boundaries, -0.6 lies outside
    // the stretch and is dropped. Equal boundaries have no length to divide by and give the first
    // of their two columns.
    Row rows[] = {
        {"outside the body", false, 0, 0, false, {-1.7f, 1.7f, 5}, {}},
        {"ends and middle", false, 0, 0, false, {-1.6f, 0, 1.6f}, {0, 6, 11}},
        {"one vertex twice", false, 0, 0, false, {0.0f, 0.05f}, {6}},  // 5.5 goes to the even 6
        {"duplicates allowed", false, 0, 0, true, {0.0f, 0.05f}, {6, 6}},
        {"outside the custom stretch", true, -0.5f, 0.5f, false, {-0.6f, -0.5f, 0.5f}, {1, 5}},
        {"equal boundaries", true, 0.3f, 0.3f, false, {0.3f}, {1}},
    };
    for (const Row& r : rows) {
        MakeLiquid({3.2f, 3.2f}, [&](auto& l) {
            l.activateConstantRipples = true;
            l.useCustomBoundaries = r.custom;
            l.firstCustomBoundary = r.first;
            l.secondCustomBoundary = r.second;
            l.constantRipplesAllowDuplicateRipplesSourcesPositions = r.duplicates;
            l.constantRipplesSourcePositions = std::make_shared<std::vector<float>>(r.positions);
        });
        EXPECT_EQ(liquid->ConstantRipplesSourcesIndices(), r.expected) << r.what;
    }
    // The positions are world x: a moved body maps them through its transform.
    node->SetLocalPosition({5, 0, 0});
    // The last row left both boundaries at 0.3, which would drop a source in the middle. With them
    // off, world 5 becomes local 0 and vertex 6, while world 0 becomes -5, outside the body.
    liquid->SetUseCustomBoundaries(false);
    liquid->SetConstantRipplesSourcePositions(
        std::make_shared<std::vector<float>>(std::vector<float>{5.0f, 0.0f}));
    EXPECT_EQ(liquid->ConstantRipplesSourcesIndices(), (std::vector<int>{6}));
}

TEST_F(LiquidTest, SmoothedSourceAtTheEndPushesOnlyItsInnerNeighbour) {
    MakeLiquid({3.2f, 3.2f}, [](auto& l) {
        l.activateConstantRipples = true;
        l.constantRipplesUpdateWhenOffscreen = true;
        l.constantRipplesSmoothDisturbance = true;
        l.constantRipplesSmoothFactor = 0.5f;
        l.constantRipplesSourcePositions = std::make_shared<std::vector<float>>(std::vector<float>{-1.6f});
    });
    engine.GetClock().fixedDeltaTime = 0;
    engine.Frame(0.01f);
    // The source at -1.6 is vertex 0, which has no left neighbour. It gets 0.1 x 7.746 = 0.775
    // downward and vertex 1 half of that; the missing side's share goes nowhere.
    float v = 0.1f * liquid->StiffnessSquareRoot();
    EXPECT_NEAR(liquid->Velocities()[0], -v, 1e-5f);
    EXPECT_NEAR(liquid->Velocities()[1], -v * 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(liquid->Velocities()[2], 0);
}

TEST_F(LiquidTest, SplashPoolHandsOutCopiesInRingOrder) {
    int made = 0;
    MakeLiquid({3.2f, 3.2f}, [&](auto& l) {
        l.onCollisionSplashParticleEffect = ShortSplash(&made);
        l.activateOnCollisionSplashParticleEffect = true;
        l.onCollisionSplashParticleEffectPoolSize = 10;
    });
    EXPECT_EQ(made, 10) << "copies are made up front";
    ASSERT_NE(liquid->SplashPoolRoot(), nullptr);
    // rfind with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(liquid->SplashPoolRoot()->Name().rfind("SplashParticleEffect Pool For ", 0), 0u);
    EXPECT_EQ(liquid->SplashPoolRoot()->Parent(), nullptr) << "not under the liquid";
    // No frame runs between these splashes, so none can finish and free its copy for the eleventh.
    for (int i = 0; i < 11; ++i) liquid->CreateSplash(0, 1, false, true, false, 0);
    EXPECT_EQ(liquid->ActiveSplashCount(true), 10) << "the eleventh is not shown";
    EXPECT_EQ(made, 10) << "nothing is made per splash";
    // Once they have finished, at most one copy a frame is returned.
    std::vector<int> counts;
    // Sixteen frames cover the few that the effects need to finish and the ten that return ten
    // copies one at a time.
    for (int i = 0; i < 16; ++i) {
        engine.Frame(0.05f);
        counts.push_back(liquid->ActiveSplashCount(true));
    }
    for (size_t i = 1; i < counts.size(); ++i) EXPECT_GE(counts[i], counts[i - 1] - 1);
    EXPECT_EQ(counts.back(), 0);
    // A pool of size 0 never shows one.
    liquid->SetOnCollisionSplashParticleEffectPoolSize(0);
    liquid->CreateSplash(0, 1, false, true, false, 0);
    EXPECT_EQ(liquid->ActiveSplashCount(true), 0);
    liquid->SetOnCollisionSplashParticleEffectPoolSize(2);
    // The Ref turns false once its node is destroyed, which a plain pointer could not show. It is
    // checked as set first, or the last expectation would pass with no pool at all. After the
    // destroy, liquid must not be used.
    Ref<Node> root(liquid->SplashPoolRoot());
    ASSERT_TRUE(root);
    engine.DestroyImmediate(node);
    Steps(1);
    EXPECT_FALSE(root) << "the pools go with the liquid";
}
