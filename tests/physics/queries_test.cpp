/*
 * Checks which collider a ray or a point query finds, and the hit data it returns. The scenes are
 * built from nodes at known places and queried without running a step, so colliders must be found
 * as soon as they are made.
 */
#include "PhysicsFixture.h"

using namespace eng;
using physics_test::PhysicsTest;

TEST_F(PhysicsTest, RaycastFiltersByLayerDepthAndTriggers) {
    Node* low = MakeNode("low", {0, 1});
    low->AddComponent<BoxCollider2D>(Vec2{1, 0.2f});
    low->SetLayer(4);
    Node* mid = MakeNode("mid", {0, 2});
    mid->AddComponent<BoxCollider2D>(Vec2{1, 0.2f});
    mid->SetLocalPosition({0, 2, 20});  // too deep for the filter below
    Node* trig = TriggerBox("trigger", {0, 2.5f}, {1, 0.2f});
    Node* top = MakeNode("top", {0, 3});
    top->AddComponent<BoxCollider2D>(Vec2{1, 0.2f});
    (void)trig;
    struct Row {
        QueryFilter filter;
        const char* expected;
    };
    // Each row removes the nearest remaining box, so the ray reaches the next one up. The mask
    // ~0x10 clears bit 4, the layer of the low box; the depth range drops the one at z = 20; the
    // last row also skips triggers.
    Row rows[] = {
        {{}, "low"},
        {{.layerMask = ~0x10u}, "mid"},
        {{.layerMask = ~0x10u, .minDepth = -10, .maxDepth = 10}, "trigger"},
        {{.layerMask = ~0x10u, .minDepth = -10, .maxDepth = 10, .hitTriggers = false}, "top"},
    };
    for (const Row& row : rows) {
        RaycastHit2D hit = world.Raycast({0, 0}, {0, 1}, 10, row.filter);
        ASSERT_TRUE(hit) << row.expected;
        EXPECT_EQ(hit.collider->node().Name(), row.expected);
    }
    // The low box's lower face is at 1 - 0.1 = 0.9, so the fraction is 0.9 / 10 = 0.09 of the
    // maximum distance. The direction has length 2 and must not scale either value.
    RaycastHit2D hit = world.Raycast({0, 0}, {0, 2}, 10);
    EXPECT_NEAR(hit.distance, 0.9f, 1e-4f) << "the direction is normalised";
    EXPECT_NEAR(hit.fraction, 0.09f, 1e-5f);
    EXPECT_NEAR(hit.point.y, 0.9f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, -1, 1e-4f);
    EXPECT_FALSE(world.Raycast({0, 0}, {0, 1}, 0.5f)) << "too short";
    EXPECT_FALSE(world.Raycast({5, 0}, {0, 1}, 10));
}

TEST_F(PhysicsTest, RaycastReportsAColliderCoveringItsStart) {
    Node* item = Box("item", {0, 0}, {1, 1});
    Node* above = MakeNode("above", {0, 2});
    above->AddComponent<BoxCollider2D>(Vec2{1, 0.2f});
    RaycastHit2D hit = world.Raycast({0.2f, 0.1f}, {0, 1}, 5);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, item->GetComponent<Collider2D>());
    EXPECT_EQ(hit.rigidbody, item->GetComponent<Rigidbody2D>());
    EXPECT_FLOAT_EQ(hit.distance, 0);
    EXPECT_EQ(hit.point, (Vec2{0.2f, 0.1f}));
    // The mask 0x2 admits layer 1 only, so it rejects the covering item and also the box above,
    // which lies within reach.
    EXPECT_EQ(world.Raycast({0.2f, 0.1f}, {0, 1}, 5, {.layerMask = 0x2}).collider, nullptr);
    EXPECT_EQ(world.OverlapPoint({0.4f, -0.4f}), item->GetComponent<Collider2D>());
    EXPECT_EQ(world.OverlapPoint({0.6f, 0}), nullptr);
}
