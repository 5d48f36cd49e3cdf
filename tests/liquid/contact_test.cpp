/*
 * Checks what happens when colliders meet the liquid: which ones raise onWaterEnter, and which of
 * those also ripple the surface and change the splash pitch. A test builds the liquid, attaches an
 * Entered recorder before the item moves, steps the engine, then reads the recorded colliders, the
 * surface velocities and IsSimulating. Event and ripple are judged apart, since a collider may
 * enter without rippling. Gravity stays on only in the floating test, so elsewhere items meet the
 * liquid at the speed they were given.
 */
#include <cmath>

#include "LiquidFixture.h"

using namespace eng;
using liquid_test::LiquidTest;

namespace {
// Keeps non-owning pointers in the order the event reports them. The callback captures this, so a
// recorder must stay where it was built: a copy would leave the lambda filling the first object.
struct Entered {
    std::vector<Collider2D*> colliders;
    ScopedConnection link;
    explicit Entered(RippleSurfaceKit::RippleSurface& l) {
        link = l.onWaterEnter.Connect([this](Collider2D& c) { colliders.push_back(&c); });
    }
};
}  // namespace

TEST_F(LiquidTest, ADroppedItemRipplesWhereItsProbesFindIt) {
    engine.GetSystem<PhysicsWorld>().SetGravity({0, 0});
    MakeLiquid({3.2f, 3.2f});
    Entered entered(*liquid);
    auto* audio = node->GetComponent<AudioSource>();
    audio->SetPitch(2);
    // A 0.5-wide box falling straight down at 10 units per second onto the middle of the surface.
    Node* item = engine.CreateNode("item");
    item->SetLocalPosition({0, 1.6f + 0.25f + 0.15f, 0});
    auto* rb = item->AddComponent<Rigidbody2D>();
    auto* box = item->AddComponent<BoxCollider2D>(Vec2{0.5f, 0.5f});
    rb->SetVelocity({0, -10});
    Steps(2);
    ASSERT_EQ(entered.colliders, (std::vector<Collider2D*>{box})) << "raised once with the entering collider";
    // 10 x 0.12 = 1.2, clamped to the maximum 0.75, on every vertex under the box.
    float kick = -0.75f * liquid->StiffnessSquareRoot();
    int kicked = 0;
    for (int k = 0; k < Count(); ++k) {
        // Tops sit at even indices, so 2 * k is the top of column k. Columns are 3.2 / 11 = 0.291
        // apart: 5 and 6 lie at -0.145 and 0.145, under the box, while 4 and 7, at 0.436 either
        // side, are clear of it.
        float x = liquid->Vertices()[size_t(2 * k)].x;
        bool under = std::fabs(x) < 0.25f;
        if (under) {
            ++kicked;
            EXPECT_LT(liquid->Velocities()[size_t(k)], 0.5f * kick) << k;
        } else {
            EXPECT_GT(liquid->Velocities()[size_t(k)], 0.2f * kick) << "only the vertices under it: " << k;
        }
    }
    EXPECT_EQ(kicked, 2);
    EXPECT_TRUE(liquid->IsSimulating());
    EXPECT_FLOAT_EQ(audio->Pitch(), liquid->MinimumAudioPitch()) << "the strongest splash sounds lowest";
    Steps(20);
    EXPECT_EQ(entered.colliders.size(), 1u);
}

TEST_F(LiquidTest, AnItemFromBelowRaisesTheEventButNoRipple) {
    engine.GetSystem<PhysicsWorld>().SetGravity({0, 0});
    MakeLiquid({3.2f, 3.2f});
    engine.DestroyImmediate(node->GetComponent<EdgeCollider2D>());  // nothing stops it at the floor
    Entered entered(*liquid);
    auto* audio = node->GetComponent<AudioSource>();
    audio->SetPitch(2);
    Node* item = engine.CreateNode("item");
    // The box's top edge starts at -1.7, just under the bottom at -1.6. Four steps of 0.02 s at 5
    // units per second raise it 0.4, so it enters but stays far from the surface at 1.6.
    item->SetLocalPosition({0, -1.9f, 0});
    auto* rb = item->AddComponent<Rigidbody2D>();
    auto* box = item->AddComponent<BoxCollider2D>(Vec2{0.4f, 0.4f});
    rb->SetVelocity({0, 5});
    Steps(4);
    ASSERT_EQ(entered.colliders, (std::vector<Collider2D*>{box}));
    EXPECT_FALSE(liquid->IsSimulating());
    EXPECT_FLOAT_EQ(audio->Pitch(), 2) << "no sound";
}

TEST_F(LiquidTest, ContactRipplesIgnoreOtherLayersAndBodilessAreas) {
    engine.GetSystem<PhysicsWorld>().SetGravity({0, 0});
    MakeLiquid({3.2f, 3.2f});
    Entered entered(*liquid);
    // An area without a body of its own moved into the liquid: it enters, but is no thing.
    Node* area = engine.CreateNode("area");
    area->SetLocalPosition({-0.5f, 1.9f, 0});
    area->AddComponent<BoxCollider2D>(Vec2{0.5f, 0.5f});
    // A falling item on a layer outside the mask.
    Node* item = engine.CreateNode("item");
    item->SetLocalPosition({0.8f, 1.9f, 0});
    item->SetLayer(7);
    item->AddComponent<Rigidbody2D>()->SetVelocity({0, -3});
    item->AddComponent<BoxCollider2D>(Vec2{0.5f, 0.5f});
    liquid->SetCollisionMask(~(1u << 7));
    area->SetLocalPosition({-0.5f, 1.5f, 0});
    Steps(3);
    // Both count as entered: the mask and the missing body hold back the ripple, not the event.
    EXPECT_EQ(entered.colliders.size(), 2u);
    EXPECT_FALSE(liquid->IsSimulating());
}

// The mixer: a trigger on a body moved by code, lowered into the liquid.
TEST_F(LiquidTest, AKinematicTriggerLoweredIntoTheLiquidRipplesIt) {
    engine.GetSystem<PhysicsWorld>().SetGravity({0, 0});
    MakeLiquid({3.2f, 3.2f});
    Entered entered(*liquid);
    Node* blades = engine.CreateNode("blades");
    blades->SetLocalPosition({-0.5f, 1.9f, 0});
    blades->AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
    auto* trigger = blades->AddComponent<BoxCollider2D>(Vec2{0.5f, 0.5f});
    trigger->SetIsTrigger(true);
    // Steps once with the lower edge at 1.65, clear of the surface at 1.6, so that the next move
    // is an entry from above and not a start inside.
    Steps(1);
    blades->SetLocalPosition({-0.5f, 1.5f, 0});
    Steps(3);
    ASSERT_EQ(entered.colliders, (std::vector<Collider2D*>{trigger}));
    EXPECT_TRUE(liquid->IsSimulating());
    int deepest = 0;
    for (int k = 1; k < Count(); ++k)
        if (liquid->Velocities()[size_t(k)] < liquid->Velocities()[size_t(deepest)]) deepest = k;
    EXPECT_LT(liquid->Velocities()[size_t(deepest)], 0);
    EXPECT_LT(std::fabs(liquid->Vertices()[size_t(2 * deepest)].x + 0.5f), 0.25f)
        << "pushed down under the blades";
}

TEST_F(LiquidTest, ItemsFloatInTheLiquid) {
    MakeLiquid({3.2f, 3.2f});
    auto* buoyancy = node->GetComponent<BuoyancyEffector2D>();
    buoyancy->SetDensity(1);
    buoyancy->SetLinearDrag(3);
    buoyancy->SetAngularDrag(3);
    Node* item = engine.CreateNode("ice");
    item->SetLocalPosition({0, 2.5f, 0});
    item->AddComponent<Rigidbody2D>();
    item->AddComponent<BoxCollider2D>(Vec2{0.4f, 0.4f})->SetDensity(0.5f);
    Steps(600);
    // The buoyant surface lies 2% of the height below the top: 1.6 - 0.064 = 1.536. At half the
    // liquid's density the box floats half sunk, which puts its centre on that level.
    float surface = 1.6f - 3.2f * 0.02f;
    EXPECT_NEAR(item->Position().y, surface, 0.02f) << "half under the buoyant surface";
}
