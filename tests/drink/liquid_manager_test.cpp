// The fill as a timeline on a hand-advanced clock: when the glass may turn, when the fill ends
// and what counts as empty.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Core.h"
#include "engine/platform/Accelerometer.h"
#include "engine/store/Store.h"
#include "engine/tween/TweenRunner.h"
#include "game/drink/LiquidManager.h"
#include "game/drink/RotateByAccelerometer.h"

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
