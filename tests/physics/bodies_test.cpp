/*
 * Checks how nodes, bodies and colliders stay in step, mostly against values worked out by hand.
 * Poses travel both ways: a simulated body writes its node, while a node moved by code teleports a
 * dynamic body and drives a kinematic one. Node changes reach the physics during a step, so the
 * tests call Steps before reading the result. Edits to a collider's size or points rebuild its
 * fixtures at once, and the body's mass follows.
 */
#include <box2d/box2d.h>

#include <cmath>

#include "PhysicsFixture.h"

using namespace eng;
using physics_test::PhysicsTest;

TEST_F(PhysicsTest, DynamicBodyFallsAndWritesItsNode) {
    Node* a = Box("a", {0, 10});
    Node* still = Box("still", {3, 10});
    still->GetComponent<Rigidbody2D>()->SetGravityScale(0);
    Steps(50);
    auto* rb = a->GetComponent<Rigidbody2D>();
    // Semi-implicit Euler over 50 steps: g dt^2 n(n+1)/2.
    float expected = 10 - 9.81f * dt * dt * 50 * 51 / 2;
    // The fall is 9.81 * 0.0004 * 1275 = 5.003, so y ends near 4.997. The exact curve would give
    // 4.905, far outside the tolerance.
    EXPECT_NEAR(rb->Position().y, expected, 1e-3f);
    EXPECT_NEAR(a->Position().y, rb->Position().y, 1e-5f) << "the node follows the body";
    EXPECT_NEAR(rb->Velocity().y, -9.81f, 1e-3f);
    EXPECT_FLOAT_EQ(still->Position().y, 10);
}

TEST_F(PhysicsTest, MovingADynamicNodeTeleportsItsBody) {
    Node* a = Box("a", {0, 0});
    // Without gravity the pose after the step is exactly the one set on the node.
    a->GetComponent<Rigidbody2D>()->SetGravityScale(0);
    Steps(1);
    a->SetLocalPosition({5, 5, 2});
    a->SetLocalRotation(30);
    Steps(1);
    EXPECT_NEAR(a->GetComponent<Rigidbody2D>()->Position().x, 5, 1e-5f);
    EXPECT_NEAR(a->GetComponent<Rigidbody2D>()->Rotation(), 30, 1e-3f);
    EXPECT_FLOAT_EQ(a->LocalPosition().z, 2) << "depth is the node's own";
}

TEST_F(PhysicsTest, EdgesAreTwoSided) {
    Floor(0);
    Node* above = Box("above", {0, 1});
    // Three units aside, so the two boxes cannot meet. Each comes to rest half its height, 0.25,
    // from the line.
    Node* below = Box("below", {3, -1});
    below->GetComponent<Rigidbody2D>()->SetGravityScale(-1);  // falls upwards into the floor
    Steps(100);
    EXPECT_NEAR(above->Position().y, 0.25f, 0.02f);
    EXPECT_NEAR(below->Position().y, -0.25f, 0.02f);
}

TEST_F(PhysicsTest, ForcesImpulsesAndPointVelocity) {
    world.SetGravity({0, 0});
    Node* a = Box("a", {0, 0}, {1, 1});
    auto* rb = a->GetComponent<Rigidbody2D>();
    EXPECT_NEAR(rb->Mass(), 1, 1e-5f) << "auto mass: density 1 x area 1";
    rb->SetMass(2);
    EXPECT_NEAR(rb->Mass(), 2, 1e-5f);
    // A square's inertia is m(a^2 + b^2)/12, here 2 * 2 / 12 = 1/3.
    EXPECT_NEAR(rb->Inertia(), 2.0f / 6.0f, 1e-5f) << "a fixed mass keeps the shape's distribution";
    rb->AddForce({2, 0}, ForceMode2D::Impulse);
    // An impulse acts at once, without a step: 2 / 2 = 1. The velocity is then cleared so the
    // force below is measured alone.
    EXPECT_NEAR(rb->Velocity().x, 1, 1e-5f);
    rb->SetVelocity({});
    rb->AddForce({2, 0});  // one step of force: dv = F/m dt
    Steps(1);
    EXPECT_NEAR(rb->Velocity().x, 1 * dt, 1e-5f);
    rb->SetVelocity({});
    rb->SetAngularVelocity(90);
    Vec2 v = rb->GetPointVelocity(rb->Position() + Vec2{1, 0});
    EXPECT_NEAR(v.x, 0, 1e-5f);
    EXPECT_NEAR(v.y, kPi / 2, 1e-4f) << "spin counts: 90 deg/s at one unit";
    // Clears the spin first, as the impulse adds to it. An impulse equal to the inertia gives 1
    // rad/s, about 57.3 degrees per second.
    rb->SetAngularVelocity(0);
    rb->AddTorque(rb->Inertia() * 1.0f, ForceMode2D::Impulse);
    EXPECT_NEAR(rb->AngularVelocity(), kRad2Deg, 1e-2f) << "torque is radian based, spin is in degrees";
}

TEST_F(PhysicsTest, DragsDampVelocity) {
    world.SetGravity({0, 0});
    Node* a = Box("a", {0, 0});
    auto* rb = a->GetComponent<Rigidbody2D>();
    rb->SetDrag(1);
    rb->SetVelocity({1, 0});
    Steps(1);
    // Damping divides by 1 + drag * dt, giving 1 / 1.02 = 0.98039. Multiplying by 1 - 0.02 would
    // give 0.98, which the tolerance tells apart.
    EXPECT_NEAR(rb->Velocity().x, 1 / (1 + dt), 1e-5f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsNodeAndPushes) {
    world.SetGravity({0, -10});
    Node* platform = Box("platform", {0, 0}, {4, 0.2f}, 1, RigidbodyType2D::Kinematic);
    // Half the platform's height plus half the crate's is 0.1 + 0.25 = 0.35, so the crate starts
    // just where it rests.
    Node* crate = Box("crate", {0, 0.35f});
    Steps(30);  // the crate settles on the platform
    for (int i = 0; i < 25; ++i) {
        // Over 25 steps this adds up to 0.25 of height and 5 degrees. The crate should end near
        // 0.25 + 0.35 = 0.6.
        platform->SetLocalPosition({0, platform->LocalPosition().y + 0.01f, 0});
        platform->SetLocalRotation(platform->LocalRotation() + 0.2f);
        Steps(1);
    }
    auto* prb = platform->GetComponent<Rigidbody2D>();
    EXPECT_NEAR(prb->Position().y, 0.25f, 1e-4f) << "reaches the node's pose in the step";
    EXPECT_NEAR(prb->Rotation(), 5.0f, 1e-3f);
    EXPECT_NEAR(prb->Velocity().y, 0, 1e-6f) << "the follow velocity lasts for the step only";
    EXPECT_NEAR(crate->Position().y, 0.6f, 0.03f) << "the crate was carried up, not passed through";
    // A jump further than the teleport distance is not swept.
    platform->SetLocalPosition({20, 0, 0});
    Steps(1);
    EXPECT_NEAR(prb->Position().x, 20, 1e-4f);
    // Swept in one step, 20 units would mean 1000 units per second, and friction would drag the
    // crate along.
    EXPECT_LT(crate->Position().x, 1) << "a teleporting platform does not fling what stood on it";
}

TEST_F(PhysicsTest, WhatRestsOnAKinematicBodySleepsUntilItMoves) {
    // The glass is a kinematic body whose node the tilt sets every frame, mostly to where it is.
    Node* platform = Box("platform", {0, 0}, {4, 0.2f}, 1, RigidbodyType2D::Kinematic);
    Node* crate = Box("crate", {0, 0.36f});
    auto* crb = crate->GetComponent<Rigidbody2D>();
    // Stops as soon as the crate sleeps. The limit of 200 steps, 4 seconds, keeps a crate that
    // never sleeps from hanging the test.
    for (int i = 0; i < 200 && crb->IsAwake(); ++i) {
        // Writes the same pose again: only a real change of pose may count as movement.
        platform->SetLocalPosition(platform->LocalPosition());
        platform->SetLocalRotation(platform->LocalRotation());
        Steps(1);
    }
    EXPECT_FALSE(crb->IsAwake()) << "put back where it is, the platform does not keep the crate awake";
    platform->SetLocalRotation(2);  // a tilt
    Steps(1);
    EXPECT_TRUE(crb->IsAwake());
}

TEST_F(PhysicsTest, KinematicVelocityFromCodeMovesTheNode) {
    Node* k = Box("k", {0, 0}, {1, 1}, 1, RigidbodyType2D::Kinematic);
    k->GetComponent<Rigidbody2D>()->SetVelocity({1, 0});
    Steps(10);
    // Nobody moves the node here, so the velocity set by code carries it: 1 * 0.02 * 10 = 0.2.
    EXPECT_NEAR(k->Position().x, 10 * dt, 1e-4f);
}

TEST_F(PhysicsTest, CollidersBelongToTheNearestBodyAbove) {
    world.SetGravity({0, 0});
    Node* root = MakeNode("root", {0, 0});
    Node* child = root->CreateChild("child");
    child->SetLocalPosition({1, 0, 0});
    auto* box = child->AddComponent<BoxCollider2D>(Vec2{0.5f, 0.5f});
    EXPECT_EQ(box->AttachedRigidbody(), nullptr) << "no body yet: a static body of its own";
    auto* rb = root->AddComponent<Rigidbody2D>();
    EXPECT_EQ(box->AttachedRigidbody(), rb) << "a body made later takes the colliders below it";
    // The root has no collider of its own, so the centre of mass is that of the child's box.
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 1, 1e-5f);
    // Any damping would leave the turn short of 90 degrees after 50 steps, one second.
    rb->SetAngularDrag(0);
    rb->SetAngularVelocity(90);
    Steps(50);  // a quarter turn about the centre of mass, the child's box
    EXPECT_NEAR(child->Position().x, 1, 0.02f);
    EXPECT_NEAR(child->Position().y, 0, 0.02f);
    // The root lies at (-1, 0) from the centre of mass. A quarter turn makes that (0, -1), which
    // puts the root at (1, -1).
    EXPECT_NEAR(root->Position().x, 1, 0.02f) << "the root swings around the box";
    EXPECT_NEAR(root->Position().y, -1, 0.02f);
    EXPECT_NEAR(child->Rotation(), 90, 0.5f);
    engine.DestroyImmediate(rb);
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
    EXPECT_TRUE(box->IsInWorld()) << "the collider lives on without the body";
    EXPECT_TRUE(box->OverlapPoint(child->Position().xy()));
}

TEST_F(PhysicsTest, BodyLessColliderJumpsToItsMovedNode) {
    Node* wall = MakeNode("wall", {0, 0});
    auto* box = wall->AddComponent<BoxCollider2D>(Vec2{1, 1});
    wall->SetLocalPosition({5, 0, 0});
    Steps(1);
    EXPECT_TRUE(box->OverlapPoint({5, 0}));
    EXPECT_FALSE(box->OverlapPoint({0, 0}));
    wall->SetLocalScale({4, 1});
    Steps(1);
    // Four units wide around x = 5, the box now spans 3 to 7. The old shape ended at 5.5.
    EXPECT_TRUE(box->OverlapPoint({6.8f, 0})) << "a new scale rebuilds the shape";
}

TEST_F(PhysicsTest, DegenerateShapesAreSkipped) {
    Node* a = Box("a", {0, 0}, {0, 0});
    auto* box = a->GetComponent<BoxCollider2D>();
    EXPECT_EQ(box->FixtureCount(), 0u) << "a zero-size box makes no polygon";
    box->SetSize({2, b2_linearSlop * 0.5f});
    EXPECT_EQ(box->FixtureCount(), 0u) << "thinner than the slop";
    Steps(5);
    // With no fixture there is no area to take a mass from, yet the body must keep a finite
    // position.
    EXPECT_TRUE(std::isfinite(a->Position().y));
    box->SetSize({1, 1});
    EXPECT_EQ(box->FixtureCount(), 1u);
    EXPECT_NEAR(a->GetComponent<Rigidbody2D>()->Mass(), 1, 1e-5f) << "mass follows the rebuilt shape";

    Node* e = MakeNode("edge", {0, -5});
    auto* edge = e->AddComponent<EdgeCollider2D>(std::vector<Vec2>{{-1, 0}, {-1, 0}, {1, 0}, {1, 0}});
    // The repeated points at both ends leave one real segment out of three.
    EXPECT_EQ(edge->FixtureCount(), 1u) << "zero-length segments are left out";
    edge->SetPoints(std::vector<Vec2>{{0, 0}});
    EXPECT_EQ(edge->FixtureCount(), 0u);
}

TEST_F(PhysicsTest, ConcaveAndLargeOutlinesAreSplit) {
    world.SetGravity({0, 0});
    Node* n = MakeNode("L", {0, 0});
    n->AddComponent<Rigidbody2D>();
    // An L of area 3: a 2 x 2 square with its upper right unit missing. Box2D polygons are convex,
    // so it takes more than one.
    auto* poly =
        n->AddComponent<PolygonCollider2D>(std::vector<Vec2>{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    EXPECT_GT(poly->FixtureCount(), 1u);
    EXPECT_NEAR(poly->ShapeArea(), 3, 1e-4f);
    EXPECT_TRUE(poly->OverlapPoint({0.5f, 1.5f}));
    EXPECT_FALSE(poly->OverlapPoint({1.5f, 1.5f})) << "the notch stays empty";
    std::vector<Vec2> circle;
    // Twelve corners, 30 degrees apart, are more than one Box2D polygon holds by default. The area
    // is 12 * sin(30) / 2 = 3, so a piece lost in the split would show.
    for (int i = 0; i < 12; ++i) circle.push_back({std::cos(i * kPi / 6), std::sin(i * kPi / 6)});
    poly->SetPoints(circle);
    EXPECT_NEAR(poly->ShapeArea(), 3.0f, 1e-3f) << "a regular 12-gon of radius 1 has area 3";
}

TEST_F(PhysicsTest, DisabledBodyStopsAndComesBack) {
    Node* a = Box("a", {0, 10});
    auto* rb = a->GetComponent<Rigidbody2D>();
    // Lets the body pick up speed first, so that standing still afterwards is due to being
    // disabled.
    Steps(5);
    rb->SetEnabled(false);
    float y = a->Position().y;
    Steps(10);
    EXPECT_FLOAT_EQ(a->Position().y, y);
    rb->SetEnabled(true);
    Steps(1);
    EXPECT_LT(a->Position().y, y);
}
