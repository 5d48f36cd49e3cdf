// The fill as a timeline on a hand-advanced clock: when the glass may turn, when the fill ends
// and what counts as empty; with the glass around it, the pouring sounds, the shakes and where
// the liquid stands in a tilted glass.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Accelerometer.h"
#include "engine/render/Renderer.h"
#include "engine/store/Store.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/AudioComponent.h"
#include "game/drink/GlassRect.h"
#include "game/drink/LiquidManager.h"
#include "game/drink/RotateByAccelerometer.h"
#include "game/drink/WaterPouringDetector.h"
#include "game/liquid/RippleSurface.h"
#include "tests/drink/LiquidRig.h"

using namespace eng;

namespace {
class LiquidManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Accelerometer::Get().Reset();
        AudioSystem::SetDefaultKind(AudioDevice::Kind::None);
        engine.GetSystem<TweenRunner>();
        Node* glass = engine.CreateNode("glass");
        rotor = glass->AddComponent<RotateByAccelerometer>();
        manager = engine.CreateNode("liquid")->AddComponent<LiquidManager>();
        manager->rotor = rotor;
        manager->OnFillCompleted.Connect(manager, [this] { ++fills; });
    }
    void TearDown() override { AudioSystem::SetDefaultKind(AudioDevice::Kind::Real); }

    std::unique_ptr<Store> store = Store::OpenMemory();
    Store::ScopedCurrent current{*store};
    Engine engine;
    RotateByAccelerometer* rotor = nullptr;
    LiquidManager* manager = nullptr;
    int fills = 0;
};
}  // namespace

TEST_F(LiquidManagerTest, TheGlassTurnsOnlyInTheLastQuarterAndTheFillEndsAt98Percent) {
    // With no pour-in clip a fill takes 3 s (logged); out-quad reaches 75 % of the level at 1.5 s
    // and 98 % at about 2.57 s.
    const float dt = 1.0f / 60;
    struct Row {
        float until;  // seconds of game time
        bool filling, tiltAllowed;
        int fills;
    };
    const Row rows[] = {
        {0.5f, true, false, 0}, {1.45f, true, false, 0},
        {1.6f, true, true, 0},  // past three quarters: the glass may turn, the fill goes on
        {2.5f, true, true, 0},  {2.7f, false, true, 1},  // 98 %: the fill is over, counted once
        {4.0f, false, true, 1},
    };
    for (const Row& row : rows) {
        while (engine.GetClock().Time() < row.until) engine.Frame(dt);
        SCOPED_TRACE(testing::Message() << "t=" << engine.GetClock().Time());
        EXPECT_EQ(manager->IsFilling(), row.filling);
        EXPECT_EQ(rotor->IsRotationAllowed(), row.tiltAllowed);
        EXPECT_EQ(fills, row.fills);
    }
    EXPECT_NEAR(manager->LiquidLevel(), LiquidManager::BASE_LIQUID_LEVEL, 1e-4f)
        << "the tween runs to its end";
}

TEST_F(LiquidManagerTest, EmptyAtOrBelowTheThresholdAndAShakeOnlyRefillsWhileWaiting) {
    struct Row {
        float level;
        bool visible;
    };
    for (Row r : {Row{0.82f, true}, Row{0.0211f, true}, Row{0.021f, false}, Row{-0.5f, false}}) {
        manager->SetLiquidLevel(r.level);
        EXPECT_EQ(manager->IsWaterVisible(), r.visible) << r.level;
    }
    engine.Frame(0.01f);
    manager->SetIsFilling(false);
    manager->SetLiquidLevel(0.01f);
    manager->AskForMinigame();  // no scheduler: straight on to the shake hint
    EXPECT_FALSE(manager->IsPending());
    EXPECT_TRUE(manager->IsShaking());
    manager->EnoughShaking();
    EXPECT_FALSE(manager->IsShaking());
    EXPECT_TRUE(manager->IsFilling());
    EXPECT_FLOAT_EQ(manager->LiquidLevel(), LiquidManager::LIQUID_ZERO) << "a refill starts from the bottom";
    EXPECT_FALSE(rotor->IsRotationAllowed()) << "blocked again for the new fill";
}

TEST_F(LiquidRigTest, NoPourOutSoundWhileTheFillTweenRunsAndTheLevelOnlyFallsAfterTheFill) {
    // 98 % is reached at about 2.57 s of the 3 s fill; the tween runs on to 3 s.
    Until(2.65f);
    ASSERT_FALSE(manager->IsFilling());
    Pour(true);
    Until(2.9f);
    EXPECT_FLOAT_EQ(manager->pourOut->pitch, 1.0f) << "the pour-out sound is left alone while the tween runs";
    Until(3.2f);
    Until(4.2f);
    EXPECT_GT(manager->pourOut->pitch, 1.0f) << "the pour-out sound plays, higher as the glass empties";
    EXPECT_NEAR(manager->LiquidLevel(), LiquidManager::BASE_LIQUID_LEVEL - 0.1f * 1.2f, 0.02f)
        << "0.1 a second once the tween has let go of the level";
}

TEST_F(LiquidRigTest, AShakeRefillsOnlyAGlassThatWaitsForOne) {
    Until(1.0f);
    float level = manager->LiquidLevel();
    Jolt(3);  // a shake rate far above the refill's 4
    EXPECT_TRUE(manager->IsFilling());
    EXPECT_GT(manager->LiquidLevel(), level) << "filling on: a shake does not restart the fill";
    Until(3.5f);
    Jolt(3);
    EXPECT_FALSE(manager->IsFilling()) << "a full glass is not refilled by a shake";
    EXPECT_NEAR(manager->LiquidLevel(), LiquidManager::BASE_LIQUID_LEVEL, 1e-3f);
    manager->SetLiquidLevel(0.01f);
    manager->AskForMinigame();
    ASSERT_TRUE(manager->IsShaking());
    Until(5.0f);  // the jolt has settled
    Jolt(3);
    EXPECT_TRUE(manager->IsFilling()) << "waiting for a shake: it refills";
    EXPECT_FALSE(manager->IsShaking());
}

TEST_F(LiquidRigTest, TheSwingingSoundFollowsTheShakeRateBetweenItsTwoThresholds) {
    Until(3.5f);
    struct Row {
        float jerk;
        float volume;  // -1: not played (the volume stays as it was)
    };
    // The rate a jolt gives in its frame is (59/60 x jerk)^2.
    auto rate = [](float jerk) { return (59.0f / 60 * jerk) * (59.0f / 60 * jerk); };
    const Row rows[] = {
        {0.08f, -1},                                                            // rate 0.006: still
        {0.2f, (rate(0.2f) - LiquidManager::SWINGING_SHAKE_REQUIRED) / 0.09f},  // partway
        {0.6f, 1.0f},                                                           // rate 0.35: full
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.jerk);
        Until(engine.GetClock().Time() + 1.5f);  // the last jolt has settled
        manager->glassSwingingSound->volume = -1;
        Jolt(r.jerk);
        EXPECT_NEAR(manager->glassSwingingSound->volume, r.volume, 0.02f);
    }
}

TEST_F(LiquidRigTest, TheLiquidStandsLowerInATiltedGlass) {
    Until(3.5f);
    auto topAboveLowest = [&] {
        return body->node().Position().y + LiquidManager::LIQUID_H * 0.5f - glass->LowestPoint().y;
    };
    const float full = (LiquidManager::BASE_LIQUID_LEVEL - 0.01f) * 1.6f;
    EXPECT_NEAR(topAboveLowest(), full, 1e-3f) << "upright: the whole level above the lowest corner";
    EXPECT_NEAR(body->node().Position().x, glass->LowestPoint().x, 1e-4f);
    // Turned 80 degrees and held until the glass and the smoothed sine have settled.
    Accelerometer::Get().Feed({-80.0f / 90, -0.458f, 0});
    Until(6.0f);
    const float s = rotor->Sin();
    ASSERT_NEAR(s, std::sin(80 * kDeg2Rad), 0.01f);
    const float ratio = glass->CanvasRatio();
    EXPECT_NEAR(topAboveLowest(), (1 - 0.5f * s * s * (1 - ratio)) * full, 2e-3f)
        << "nearly on its side: lower by about half the share the glass is narrower than the screen is tall";
    EXPECT_NEAR(body->node().Position().x, glass->LowestPoint().x, 1e-4f)
        << "hung from the new lowest corner";
}
