// The drink controller's bookkeeping, built from its definition as the play scene builds it, with
// a stand-in slicer that makes a fixed number of fragments: what is inside the glass, what left
// the drink, the full glass, the blend, the pay-out and its delay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
#include "engine/ui/Groups.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioComponent.h"
#include "game/content/BalanceData.h"
#include "game/content/CocktailData.h"
#include "game/content/IngredientData.h"
#include "game/drink/DrinkController.h"
#include "game/drink/Floater.h"
#include "game/drink/FloaterSetup.h"
#include "game/drink/IngredientDropper.h"
#include "game/drink/LiquidManager.h"
#include "game/drink/MixerListener.h"
#include "game/drink/RotateByAccelerometer.h"
#include "game/drink/ToolsManager.h"
#include "game/localization/LoomLocalizationManager.h"
#include "game/progress/view/MoneyManager.h"
#include "game/progress/view/QuestManager.h"
#include "game/screens/CustomToast.h"

using namespace eng;

namespace {

// Most tests call the trigger handlers by hand instead of waiting for contacts, so each change in
// the counts has one known cause. The slicer is chosen in SetUp: the fake one by default, the
// definition's own when realSlicer is set.
class DrinkControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both are shared by all tests in the process, so a reading or press left by an earlier
        // test would leak in.
        Accelerometer::Get().Reset();
        Input::Get().Reset();
        AudioSystem::SetDefaultKind(AudioDevice::Kind::None);
        auto& renderer = engine.GetSystem<Renderer>();
        // The device goes in before InstallTables creates a texture.
        renderer.SetDevice(std::make_shared<NullDevice>());
        renderer.SetDrawableSize(540, 960);
        engine.GetSystem<TweenRunner>();
        InstallTables();
        rotor = engine.CreateNode("glass")->AddComponent<RotateByAccelerometer>();
        liquid = engine.CreateNode("liquid")->AddComponent<LiquidManager>();
        liquid->rotor = rotor;
        money = engine.CreateNode("money")->AddComponent<MoneyManager>();
        engine.CreateNode("quests")->AddComponent<QuestManager>();
        Node* toastNode = engine.CreateNode("toast");
        toast = toastNode->AddComponent<CustomToast>();
        toast->canvasGroup = toastNode->AddComponent<CanvasGroup>();
        toast->text = toastNode->AddComponent<Text>();
        setup = engine.CreateNode("floaters")->AddComponent<FloaterSetup>();
        // Wide enough that the falling floaters stay inside it for the length of a test.
        outside = engine.CreateNode("outside")->AddComponent<BoxCollider2D>(Vec2{1e4f, 1e4f});
        outside->SetIsTrigger(true);
        Node* toolsNode = engine.CreateNode("tools");
        toolsNode->SetPosition({50, 50, 0});  // out of the floaters' way unless a test moves it
        tools = toolsNode->AddComponent<ToolsManager>();
        mixer = toolsNode->AddComponent<BoxCollider2D>(Vec2{0.3f, 0.3f});
        mixer->SetIsTrigger(true);
        tools->mixerCollider = mixer;
        // The definition points to components made above, so the controller is built last. A
        // default-constructed definition supplies the real slicer, and the fake one captures this
        // fixture to count its calls.
        drink = engine.CreateNode("drink")->AddComponent<DrinkController>(DrinkControllerDef{
            .floaterSetup = setup,
            .glassIsFullMsg = "glass_is_full",
            .outside = outside,
            .liquid = liquid,
            .explode = realSlicer
                           ? DrinkControllerDef{}.explode
                           : [this](Node& target, const ExplodeDef& def) { return FakeExplode(target, def); },
        });
        // This frame has to come before the mixer is enabled, because starting the tools would
        // switch it off again.
        engine.Frame(1.0f / 60);
        mixer->SetEnabled(true);  // the tools start with the mixer off
    }
    void TearDown() override {
        // The tables are held statically and would otherwise still be installed when the next test
        // starts.
        ContentTables();
        AudioSystem::SetDefaultKind(AudioDevice::Kind::Real);
    }
    static void ContentTables() {
        IngredientData::Reset();
        BalanceData::Reset();
    }

    // Five ingredients, one of each class and one of none; the fruit and canape lists as a
    // cocktail that offers everything has them.
    void InstallTables() {
        auto balance = std::make_unique<BalanceData>();
        // Half a second is long enough for a test to look, and pour, before the pay-out.
        balance->finishDrinkingDelay = 0.5f;
        balance->rewardForEmptyCocktail = 5;
        balance->rewardForOneAddition = 3;
        // Well above what the tests earn, so the cap does not hide an error in the sum.
        balance->maxRewardForCocktail = 100;
        BalanceData::Install(std::move(balance));
        auto table = std::make_unique<IngredientData>();
        // 4 by 4 pixels of four bytes each, all 255: opaque white.
        std::vector<uint8_t> px(4 * 4 * 4, 255);
        auto sprite = Sprite::FromTexture(Texture::Create(4, 4, TextureFormat::RGBA8, px.data(), "px"));
        auto add = [&](const char* alias, IngredientData::Class c) {
            auto unit = std::make_unique<IngredientData::Unit>();
            unit->alias = alias;
            unit->unitClass = c;
            IngredientData::FloaterTemplate tpl;
            tpl.width = tpl.height = 20;
            tpl.collider = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            tpl.mass = 0.02f;
            tpl.loadedSprite = sprite;
            unit->floaters.push_back(tpl);
            table->units.push_back(std::move(unit));
        };
        add("lime", IngredientData::Class::Regular);
        add(IngredientData::ICE_NORMAL, IngredientData::Class::Ice);
        add("straw", IngredientData::Class::Straw);
        add("olive", IngredientData::Class::Canape);
        add("mystery", IngredientData::Class::Undefined);
        // Install takes ownership, so table is empty from here on and later calls go through
        // Instance().
        IngredientData::Install(std::move(table));
        IngredientData::InitQueries();
        CocktailData::Unit paid;
        paid.initialClass = CocktailData::Class::BuyLock;
        IngredientData::Instance()->FilterByCocktail(paid);
    }
    const IngredientData::Unit& Unit(const char* alias) {
        // The alias must be one of the five in the table, since the result is dereferenced
        // unchecked.
        return *IngredientData::Instance()->FindByAlias(alias);
    }

    // Makes `fragmentsPerCut` fragments beside the target and destroys it, as the slicer does.
    std::vector<SliceRecord> FakeExplode(Node& target, const ExplodeDef& def) {
        // Counted before the early return, so a cut that yields nothing still shows as an attempt.
        ++explosions;
        // No record and no destruction: the target stays whole.
        if (fragmentsPerCut == 0) return {};
        SliceRecord r;
        // The record keeps a bare pointer to the target, so the target must still exist while the
        // caller reads the result; destroying it immediately below would leave the pointer
        // dangling.
        r.cut = &target;
        for (int i = 0; i < fragmentsPerCut; ++i) {
            Node* n = engine.CreateNode(target.Name() + " fragment");
            // The fragment gets the caller's floor height, which lets a test drop it out of the
            // count by moving it down.
            n->AddComponent<SpriteFragment>(def.removeBelowY);
            r.fragments.emplace_back(n);
            fragments.emplace_back(n);
        }
        if (def.destroyCut) engine.Destroy(&target);
        return {r};
    }

    // An absolute clock time, so callers that want a duration add the current time themselves.
    void Until(float seconds) {
        while (engine.GetClock().Time() < seconds) engine.Frame(1.0f / 60);
    }
    // Leaves the play area, as a floater that fell out does.
    void PourOut(Floater* f) {
        // Only the exit event is delivered; the floater is not moved. The frame gives the
        // controller a chance to react before the test checks.
        f->OnTriggerExit2D(*outside);
        engine.Frame(1.0f / 60);
    }
    // Brings a test to the first full glass. The time counts from the engine's start, so this
    // belongs at the beginning of a test.
    void Drinking() {
        Until(3.2f);  // the 3 s fill (no pour-in clip) is over
        ASSERT_FALSE(liquid->IsFilling());
        ASSERT_FALSE(drink->IsGlassEmpty());
        ASSERT_TRUE(drink->isAcceptingPouredItems);
    }

    // Declared before the engine so that the store outlives the components that may use it while
    // they are destroyed.
    std::unique_ptr<Store> store = Store::OpenMemory();
    Store::ScopedCurrent current{*store};
    Engine engine;
    RotateByAccelerometer* rotor = nullptr;
    LiquidManager* liquid = nullptr;
    MoneyManager* money = nullptr;
    CustomToast* toast = nullptr;
    FloaterSetup* setup = nullptr;
    BoxCollider2D* outside = nullptr;
    ToolsManager* tools = nullptr;
    BoxCollider2D* mixer = nullptr;
    DrinkController* drink = nullptr;
    // Read once in SetUp, so a change after that has no effect.
    bool realSlicer = false;
    int fragmentsPerCut = 4;
    int explosions = 0;
    // References rather than pointers: they turn false when a node is destroyed, so a test can ask
    // about a fragment that is gone.
    std::vector<Ref<Node>> fragments;
};

}  // namespace

TEST_F(DrinkControllerTest, TheGlassTakesTenItemsAndAnItemThatLeftFreesItsPlaceAtOnce) {
    std::vector<Floater*> floaters;
    for (int i = 0; i < DrinkController::MaxTotal; ++i) {
        floaters.push_back(drink->MakeAddition(Unit("lime")));
        ASSERT_NE(floaters.back(), nullptr) << "addition " << i + 1;
    }
    EXPECT_TRUE(drink->IsFull());
    EXPECT_EQ(drink->loudDrops.size(), 10u);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(drink->MakeAddition(Unit("lime")), nullptr) << "the eleventh is refused";
    // The expected text comes from the same localization lookup, so the test does not depend on
    // the wording or language.
    std::string message = LoomTools::LoomLocalizationManager::Instance()->GetLocalText("glass_is_full");
    EXPECT_EQ(toast->text->GetText(), message) << "with the full-glass toast";
    EXPECT_EQ(engine.FindObjectsOfType<Floater>().size(), 10u) << "nothing spawned for it";

    PourOut(floaters[3]);
    EXPECT_FALSE(drink->IsFull());
    // Contents are counted in thirds, a whole item being 3 and a fragment 1: nine items left make
    // 27.
    EXPECT_EQ(drink->InsideThirds(), 27);
    EXPECT_EQ(drink->pouredTotal, 0) << "before the first fill ends nothing counts as poured";
    EXPECT_NE(drink->MakeAddition(Unit("lime")), nullptr) << "its place is free at once";
}

TEST_F(DrinkControllerTest, AnAdditionCountsByItsGroupAndOneOfNoGroupCountsNothing) {
    struct Row {
        const char* alias;
        const char* group;
        // Null where no quest progress is expected.
        const char* quest;
    };
    const Row rows[] = {
        {"lime", "as Fruit", "progress AddFruits"},
        {IngredientData::ICE_NORMAL, "as Ice", "progress AddIceCubes"},
        {"straw", "as Straw", nullptr},
        {"olive", "as Canape", nullptr},
        {"mystery", "as nothing counted", nullptr},
    };
    // The additions stay in the glass from row to row, but five are too few to fill it, so none is
    // refused.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.alias);
        // A new capture for each row, so the counts below belong to one addition.
        LogCapture log;
        ASSERT_NE(drink->MakeAddition(Unit(r.alias)), nullptr);
        EXPECT_TRUE(log.Contains(r.group));
        EXPECT_EQ(log.Count("QUESTS: progress"), r.quest ? 1 : 0);
        if (r.quest) {
            EXPECT_TRUE(log.Contains(r.quest));
        }
        // Made a std::string so that the text is compared and not the pointers.
        EXPECT_EQ(log.Count("\"AddIngredient\""), std::string(r.group) == "as nothing counted" ? 0 : 1);
    }
}

TEST_F(DrinkControllerTest, BlendingCountsFragmentsAsThirdsAndOnlyFruitAndIceBlend) {
    Drinking();
    Floater* lime = drink->MakeAddition(Unit("lime"));
    Floater* straw = drink->MakeAddition(Unit("straw"));
    ASSERT_TRUE(lime && straw);
    // Two whole items at three thirds each.
    ASSERT_EQ(drink->InsideThirds(), 6);

    // A straw at the mixer is neither blended nor poured.
    straw->OnTriggerEnter2D(*mixer);
    EXPECT_EQ(explosions, 0);
    EXPECT_FALSE(straw->everPoured);
    EXPECT_EQ(drink->InsideThirds(), 6);

    // A fruit at a switched-off mixer stays whole.
    mixer->SetEnabled(false);
    // The handler is called directly, so no physics filters out the disabled collider; the code
    // behind the call has to check it.
    lime->OnTriggerEnter2D(*mixer);
    EXPECT_EQ(explosions, 0);
    mixer->SetEnabled(true);

    // Blended: -1 + 4/3 inside, +1 poured, no longer a loud drop.
    Collider2D* limeCollider = lime->ThisCollider();
    lime->OnTriggerEnter2D(*mixer);
    EXPECT_EQ(explosions, 1);
    // The lime's 3 leave and four fragments bring 4, so 6 becomes 7, of which 3 are the straw.
    EXPECT_EQ(drink->InsideThirds(), 6 - 3 + 4);
    EXPECT_EQ(drink->pouredTotal, 1);
    for (const Ref<Collider2D>& c : drink->loudDrops) EXPECT_NE(c.Get(), limeCollider);
    ASSERT_EQ(fragments.size(), 4u);
    for (const Ref<Node>& f : fragments) {
        auto* listener = f->GetComponent<MixerListener>();
        ASSERT_NE(listener, nullptr);
        EXPECT_EQ(listener->ImmuneTime, 1.0f);
    }

    // A fragment at the mixer within its immune second is left alone; after it, it is cut again:
    // -1/3 + 4/3, and its pieces are never blended again.
    auto& first = static_cast<PhysicsEventHandler&>(*fragments[0]->GetComponent<MixerListener>());
    first.OnTriggerEnter2D(*mixer);
    EXPECT_EQ(explosions, 1);
    // Just past the immune time of 1 second.
    Until(engine.GetClock().Time() + 1.1f);
    first.OnTriggerEnter2D(*outside);
    EXPECT_EQ(explosions, 1) << "only the mixer cuts";
    first.OnTriggerEnter2D(*mixer);
    EXPECT_EQ(explosions, 2);
    // The cut fragment gives up its 1 and its pieces add 4: 7 becomes 10.
    EXPECT_EQ(drink->InsideThirds(), 7 - 1 + 4);
    ASSERT_EQ(fragments.size(), 8u);
    // Entries 4 to 7 are the pieces of the second cut. Having no listener, they cannot react to
    // the mixer, which ends the chain after two cuts.
    for (size_t i = 4; i < 8; ++i) EXPECT_EQ(fragments[i]->GetComponent<MixerListener>(), nullptr);
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(fragments[0]) << "the cut fragment is gone";
    EXPECT_EQ(drink->InsideThirds(), 10) << "and took nothing more with it";

    // A fragment that falls below the floor takes its third with it, once.
    fragments[5]->SetPosition({0, -12, 0});
    // Two frames, so that a third taken off again on the second one would show as 8 instead of 9.
    engine.Frame(1.0f / 60);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(drink->InsideThirds(), 9);
    EXPECT_FALSE(fragments[5]);
    EXPECT_EQ(drink->pouredTotal, 1) << "fragments are not floaters: they pour nothing";
}

TEST_F(DrinkControllerTest, ACutThatYieldsNoFragmentChangesNothing) {
    Drinking();
    Floater* lime = drink->MakeAddition(Unit("lime"));
    fragmentsPerCut = 0;
    lime->OnTriggerEnter2D(*mixer);
    EXPECT_EQ(explosions, 1);
    // The slicer was asked but returned no record, so the lime must keep its full 3 thirds, its
    // loud drop and its unpoured state.
    EXPECT_EQ(drink->InsideThirds(), 3);
    EXPECT_EQ(drink->pouredTotal, 0);
    EXPECT_FALSE(lime->everPoured);
    EXPECT_EQ(drink->loudDrops.size(), 1u);
}

TEST_F(DrinkControllerTest, AnEmptiedGlassPaysAfterTheDelayCountingItemsPouredDuringIt) {
    Drinking();
    std::vector<Floater*> items;
    for (int i = 0; i < 3; ++i) items.push_back(drink->MakeAddition(Unit("lime")));
    // The first of the two items that will be paid for, poured while there is still liquid.
    PourOut(items[0]);
    // Taken before the level drops, so the row times below count from the moment the glass is
    // emptied.
    float emptied = engine.GetClock().Time();
    liquid->SetLiquidLevel(0.01f);  // drunk
    // No pay-out gives -1, so a missing signal differs from one that pays 0.
    int paid = -1;
    auto link = drink->OnDrinkPaid.Connect([&](int coins) { paid = coins; });
    struct Row {
        float at;
        const char* what;
        bool empty, accepting, shaking;
        int coins;
    };
    // Times are seconds after emptying. With a delay of 0.5, the rows at 0.05 and 0.3 fall before
    // the pay-out and the one at 0.55 just after it; the last shows that nothing is paid twice
    // while the shake goes on.
    const Row rows[] = {
        {0.05f, "the delay runs", true, true, false, 0},
        {0.3f, "an item tilted out meanwhile counts", true, true, false, 0},
        {0.55f, "paid 5 + 2 x 3 - 1", true, false, true, 10},
        {1.5f, "between drinks", true, false, true, 10},
    };
    for (const Row& r : rows) {
        Until(emptied + r.at);
        SCOPED_TRACE(r.what);
        EXPECT_EQ(drink->IsGlassEmpty(), r.empty);
        EXPECT_EQ(drink->isAcceptingPouredItems, r.accepting);
        EXPECT_EQ(liquid->IsShaking(), r.shaking) << "the minigame offer (none) leads to the shake";
        EXPECT_EQ(money->Currency(), r.coins);
        // Both sides hold the same float literal, so the exact comparison works. The pour follows
        // this row's checks and raises the count to 2 before the delay ends, which makes the sum 5
        // + 6 - 1 = 10.
        if (r.at == 0.3f) PourOut(items[1]);
    }
    EXPECT_EQ(paid, 10);
    EXPECT_EQ(drink->pouredTotal, 0) << "reset with the pay-out";

    // Between drinks nothing counts; the refill opens the next drink.
    PourOut(items[2]);
    EXPECT_EQ(drink->pouredTotal, 0);
    // Ends the shake that holds back the refill; the glass still reads empty until the 3 second
    // fill has run.
    liquid->EnoughShaking();
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(drink->IsGlassEmpty()) << "empty until the refill is over";
    Until(engine.GetClock().Time() + 3.2f);
    EXPECT_FALSE(drink->IsGlassEmpty());
    EXPECT_TRUE(drink->isAcceptingPouredItems);
    EXPECT_EQ(money->Currency(), 10) << "one drink, one pay-out";
}

TEST_F(DrinkControllerTest, LeavingTheScreenDuringTheDelayPaysNothingLater) {
    Drinking();
    liquid->SetLiquidLevel(0.01f);
    engine.Frame(1.0f / 60);
    ASSERT_TRUE(drink->isAcceptingPouredItems) << "the delay runs";
    // The pending delay has to end with the node. The drink pointer is dangling once the node is
    // destroyed, so the checks below ask the money and the liquid instead.
    engine.Destroy(&drink->node());
    // Four times the delay, enough for a pay-out that was not cancelled to show up.
    Until(engine.GetClock().Time() + 2);
    EXPECT_EQ(money->Currency(), 0);
    EXPECT_FALSE(liquid->IsPending() || liquid->IsShaking()) << "and asks for nothing";
}

TEST_F(DrinkControllerTest, TheDropperAddsThroughTheControllerOnlyWhileThereIsLiquid) {
    auto* dropper = engine.CreateNode("dropper")->AddComponent<IngredientDropper>(
        IngredientDropperDef{.drink = drink, .liquid = liquid, .dropOnTap = true});
    engine.Frame(1.0f / 60);
    EXPECT_EQ(dropper->Drop(), nullptr) << "the glass has only begun to fill";
    // One second into the 3 second fill there is some liquid, though the glass is not yet full.
    Until(1.0f);
    // The middle of the 540 by 960 drawable.
    Input::Get().PushPointer({.phase = PointerEvent::Phase::Down, .position = {270, 480}});
    engine.Frame(1.0f / 60);
    // Three thirds are one whole item; a press handled twice would give 6.
    EXPECT_EQ(drink->InsideThirds(), 3) << "one press, one addition";
}

namespace {
// Runs the same fixture with the definition's own slicer and real contacts, to show that the
// hand-made events above match what happens in play.
class DrinkPhysicsTest : public DrinkControllerTest {
protected:
    void SetUp() override {
        // Must be set before the base SetUp, which reads it when it builds the controller.
        realSlicer = true;
        engine.GetSystem<PhysicsWorld>();
        DrinkControllerTest::SetUp();
    }
};
}  // namespace

TEST_F(DrinkPhysicsTest, AFruitFallsIntoTheMixerIsBlendedAndItsFragmentsFallOutOfTheCount) {
    Drinking();
    // Brings the mixer from its parking place at (50, 50) into the path of the falling fruit.
    tools->node().SetPosition({0, -1, 0});
    Floater* lime = drink->MakeAddition(Unit("lime"));
    ASSERT_NE(lime, nullptr);
    // The cut destroys the lime, and only a reference can tell; the raw pointer would dangle.
    Ref<Floater> limeRef(lime);
    int mostThirds = 0;
    // At most one second of frames, so a fruit that misses the mixer fails the check below instead
    // of looping on.
    for (int i = 0; i < 60 && limeRef; ++i) {
        engine.Frame(1.0f / 60);
        mostThirds = std::max(mostThirds, drink->InsideThirds());
    }
    ASSERT_FALSE(limeRef) << "the fruit reached the mixer and was cut";
    EXPECT_EQ(drink->pouredTotal, 1);
    std::vector<SpriteFragment*> pieces = engine.FindObjectsOfType<SpriteFragment>();
    ASSERT_GE(pieces.size(), 3u);
    // The real slicer's piece count is not fixed, so the expectation follows it: one third a piece
    // and nothing left of the whole lime.
    EXPECT_EQ(drink->InsideThirds(), int(pieces.size()));
    EXPECT_TRUE(engine.FindObjectsOfType<Floater>().empty()) << "fragments are not floaters";
    // They fall on (nothing holds them) and each takes its third with it below the floor.
    for (int i = 0; i < 240; ++i) engine.Frame(1.0f / 60);
    // By now 240 frames, four seconds of falling, have passed.
    EXPECT_TRUE(engine.FindObjectsOfType<SpriteFragment>().empty());
    EXPECT_EQ(drink->InsideThirds(), 0);
    EXPECT_EQ(drink->pouredTotal, 1);
}

TEST_F(DrinkControllerTest, AFreshAdditionAlwaysSplashesAloudAnOlderOneByItsSpeed) {
    Node* soundNode = engine.CreateNode("drop sound");
    auto* drop = soundNode->AddComponent<AudioComponent>();
    // A second controller beside the fixture's own, sharing its liquid, because the fixture builds
    // its controller without a drop sound.
    auto* watched = engine.CreateNode("drink with sound")
                        ->AddComponent<DrinkController>(DrinkControllerDef{
                            .floaterSetup = setup, .dropSound = drop, .outside = outside, .liquid = liquid});
    engine.Frame(1.0f / 60);
    Until(3.2f);
    Floater* fresh = watched->MakeAddition(Unit("lime"));
    Floater* old = watched->MakeAddition(Unit("lime"));
    ASSERT_TRUE(fresh && old);
    // Makes both items half a second old, the age the first row names; that row does no waiting of
    // its own.
    Until(engine.GetClock().Time() + 0.5f);
    struct Row {
        const char* what;
        Floater* item;
        float age, sqrSpeed;
        float volume;  // -1: not played
    };
    // An old item is silent at squared speed 0.4, half loud at 0.75 and at full volume at 4, while
    // a fresh one is at full volume even when still.
    const Row rows[] = {
        {"fresh and still", fresh, 0.5f, 0, 1},
        {"old and slow", old, 2.5f, 0.4f, -1},
        {"old at 0.75", old, 2.5f, 0.75f, 0.5f},
        {"old and fast", old, 2.5f, 4, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Waits only for the missing age: an item 0.5 s old needs 2 more seconds to reach 2.5, and
        // the later rows find it old enough and wait for nothing.
        if (r.age > 2) Until(float(engine.GetClock().Time()) + std::max(0.0f, r.age - r.item->LifeTime()));
        // Set after the wait and with no frame before WaterDrop, so gravity and drag cannot change
        // it. A squared speed of 4 means 2 downwards.
        r.item->GetComponent<Rigidbody2D>()->SetVelocity({0, -std::sqrt(r.sqrSpeed)});
        // Volume -1 marks a sound that was not played, so it is put back before each drop or an
        // earlier row's value would pass for this one's.
        drop->volume = -1;
        watched->WaterDrop(*r.item->ThisCollider());
        EXPECT_NEAR(drop->volume, r.volume, 0.02f);
    }
    // Only whole items in play splash aloud, and only into a visible liquid.
    drop->volume = -1;
    // A collider that belongs to no added item must be ignored.
    watched->WaterDrop(*outside);
    EXPECT_EQ(drop->volume, -1);
    // The fresh item would sound in a filled glass, so the silence below comes from the low level
    // alone.
    liquid->SetLiquidLevel(0.01f);
    watched->WaterDrop(*fresh->ThisCollider());
    EXPECT_EQ(drop->volume, -1);
}
