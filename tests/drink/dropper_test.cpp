// The play screen's stand-ins for the bar and the drink controller, built from their definitions
// as the play scene builds them: the ingredient dropper and the empty-glass watcher.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Accelerometer.h"
#include "engine/platform/Input.h"
#include "engine/render/Render.h"
#include "engine/store/Store.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/RectTransform.h"
#include "game/content/BalanceData.h"
#include "game/content/IngredientData.h"
#include "game/drink/EmptyGlassWatcher.h"
#include "game/drink/Floater.h"
#include "game/drink/FloaterSetup.h"
#include "game/drink/GlassRect.h"
#include "game/drink/IngredientDropper.h"
#include "game/drink/LiquidManager.h"
#include "game/drink/RotateByAccelerometer.h"

using namespace eng;

namespace {

// Drives the ingredient dropper and the empty-glass watcher through a real engine, with a null
// render device, no sound and an in-memory store. SetUp builds the rotor and the liquid manager,
// each test adds the component it checks, and time moves only when a test runs frames. The
// ingredient and balance tables are global, so a test installs its own before using them and
// TearDown clears both.
class DrinkRigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Input and accelerometer are reached through global accessors, so a press or tilt left by
        // an earlier test must be cleared before the first frame.
        Accelerometer::Get().Reset();
        Input::Get().Reset();
        AudioSystem::SetDefaultKind(AudioDevice::Kind::None);
        auto& renderer = engine.GetSystem<Renderer>();
        renderer.SetDevice(std::make_shared<NullDevice>());
        // On this surface the taps at {270, 480} land in the exact middle.
        renderer.SetDrawableSize(540, 960);
        engine.GetSystem<TweenRunner>();
        rotor = engine.CreateNode("glass")->AddComponent<RotateByAccelerometer>();
        manager = engine.CreateNode("liquid")->AddComponent<LiquidManager>();
        manager->rotor = rotor;
    }
    void TearDown() override {
        IngredientData::Reset();
        BalanceData::Reset();
        AudioSystem::SetDefaultKind(AudioDevice::Kind::Real);
    }
    // The argument is a point on the engine's clock, not a duration. It runs whole 1/60 s frames,
    // so it can stop up to about a frame late, and does nothing if that time has already passed.
    void Until(float seconds) {
        while (engine.GetClock().Time() < seconds) engine.Frame(1.0f / 60);
    }
    // A catalog of one ingredient with one square floater.
    static void InstallCatalog() {
        auto table = std::make_unique<IngredientData>();
        auto unit = std::make_unique<IngredientData::Unit>();
        unit->alias = "lime";
        unit->unitClass = IngredientData::Class::Regular;
        IngredientData::FloaterTemplate tpl;
        tpl.width = tpl.height = 20;
        tpl.collider = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        tpl.mass = 0.02f;
        // 4 x 4 texels of 4 bytes each: 64 bytes of 255, an opaque white picture.
        std::vector<uint8_t> px(4 * 4 * 4, 255);
        tpl.loadedSprite =
            Sprite::FromTexture(Texture::Create(4, 4, TextureFormat::RGBA8, px.data(), "lime"));
        // The template is copied here, so its sprite has to be set before this line. The unit then
        // moves into the table and the table into the catalog.
        unit->floaters.push_back(tpl);
        table->units.push_back(std::move(unit));
        IngredientData::Install(std::move(table));
    }

    // Members are destroyed in reverse order, so the engine and its components go while the store
    // still exists and is current.
    std::unique_ptr<Store> store = Store::OpenMemory();
    Store::ScopedCurrent current{*store};
    Engine engine;
    RotateByAccelerometer* rotor = nullptr;
    LiquidManager* manager = nullptr;
};

}  // namespace

TEST_F(DrinkRigTest, TheDropperFillsTheGlassUpToItsCapAndWiresEachFloater) {
    InstallCatalog();
    Node* glassNode = engine.CreateNode("glass rect");
    glassNode->AddComponent<RectTransform>()->SetSizeDelta({1, 2});
    auto* wall = glassNode->CreateChild("wall")->AddComponent<BoxCollider2D>(Vec2{0.1f, 2});
    auto* glass = glassNode->AddComponent<GlassRect>();
    auto* setup = engine.CreateNode("floaters")->AddComponent<FloaterSetup>();
    auto* outside = engine.CreateNode("outside")->AddComponent<BoxCollider2D>(Vec2{10, 10});
    outside->SetIsTrigger(true);
    auto* dropper = engine.CreateNode("dropper")->AddComponent<IngredientDropper>(IngredientDropperDef{
        .setup = setup, .glass = glass, .outside = outside, .liquid = manager, .maxFloaters = 2});
    std::vector<std::string> dropped, poured;
    auto droppedLink =
        dropper->OnDropped.Connect([&](const IngredientData::Unit& u) { dropped.push_back(u.alias); });
    auto pouredLink =
        dropper->OnFloaterPoured.Connect([&](const std::string& alias) { poured.push_back(alias); });

    // The glass fills from nothing: a tap on its first frame finds nothing to float in.
    Input::Get().PushPointer({.phase = PointerEvent::Phase::Down, .position = {270, 480}});
    engine.Frame(1.0f / 60);
    EXPECT_EQ(dropper->LiveFloaters(), 0u);
    // One second into the 3 s fill there is liquid to float in, though the glass is not yet full.
    Until(1.0f);
    Input::Get().PushPointer({.phase = PointerEvent::Phase::Down, .position = {270, 480}});
    Input::Get().PushPointer({.phase = PointerEvent::Phase::Up, .position = {270, 480}});
    engine.Frame(1.0f / 60);
    EXPECT_EQ(dropper->LiveFloaters(), 1u) << "one press, one floater";
    // Called directly, without a tap. This is the second live floater, so the next call meets the
    // cap and returns null.
    Floater* second = dropper->Drop();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(dropper->Drop(), nullptr) << "the cap is two";
    EXPECT_EQ(dropped, (std::vector<std::string>{"lime", "lime"}));

    // What the floater was told about the scene.
    Floater* first = nullptr;
    // The tap handed back no pointer, so its floater is found as the one that is not `second`.
    for (Floater* f : engine.FindObjectsOfType<Floater>())
        if (f != second) first = f;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(second->IsGlassCollider(*wall));
    EXPECT_TRUE(second->IsGlassCollider(*first->ThisCollider())) << "floaters bump like the glass";
    EXPECT_FALSE(second->IsGlassCollider(*outside));
    EXPECT_TRUE(second->IsOutsideCollider(*outside));
    EXPECT_FALSE(second->IsOutsideCollider(*wall));
    EXPECT_FALSE(second->IsMixerCollider(*wall));

    // One leaves the play area: reported once, gone, and its place is free again.
    second->OnTriggerExit2D(*outside);
    // The node lives until the end of the frame, so a second exit can still reach it; it must not
    // add another report.
    second->OnTriggerExit2D(*outside);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(poured, std::vector<std::string>{"lime"});
    EXPECT_EQ(dropper->LiveFloaters(), 1u);
    EXPECT_NE(dropper->Drop(), nullptr);
}

TEST_F(DrinkRigTest, AnEmptiedGlassWaitsTheFinishingDelayThenAsksForAShake) {
    auto balance = std::make_unique<BalanceData>();
    balance->finishDrinkingDelay = 0.5f;
    BalanceData::Install(std::move(balance));
    auto* watcher = manager->node().AddComponent<EmptyGlassWatcher>(EmptyGlassWatcherDef{.liquid = manager});
    Until(4.0f);  // the 3 s fill (no pour-in clip) is over
    ASSERT_FALSE(manager->IsFilling());
    EXPECT_FALSE(watcher->IsWaiting()) << "a full glass is not watched";
    // Nearly empty is enough: the level need not reach zero for the wait to begin.
    manager->SetLiquidLevel(0.01f);  // poured out
    struct Row {
        float until;
        bool waiting, shaking;
    };
    // Emptied at about 4.0 s with a 0.5 s delay, the shake is due near 4.5 s: still waiting at
    // 4.45, shaking by 4.6. The 6.0 row shows that the shake lasts until it is answered and no new
    // wait starts meanwhile.
    const Row rows[] = {{4.05f, true, false}, {4.45f, true, false}, {4.6f, false, true}, {6.0f, false, true}};
    for (const Row& r : rows) {
        Until(r.until);
        SCOPED_TRACE(testing::Message() << "t=" << engine.GetClock().Time());
        EXPECT_EQ(watcher->IsWaiting(), r.waiting);
        EXPECT_EQ(manager->IsShaking(), r.shaking);
    }
    // A shake refills; the next empty glass is watched again.
    manager->EnoughShaking();
    // The shake ended at about 6 s, which leaves three seconds for the refill.
    Until(9.0f);
    manager->SetLiquidLevel(0.0f);
    Until(9.1f);
    EXPECT_TRUE(watcher->IsWaiting());
    // The watcher goes with its scene mid-wait: nothing is asked of the glass.
    engine.DestroyImmediate(watcher);
    // The wait began at about 9 s and would have run out near 9.5, so by 10 s a surviving wait
    // would have shown itself as a shake.
    Until(10.0f);
    EXPECT_FALSE(manager->IsShaking());
}
