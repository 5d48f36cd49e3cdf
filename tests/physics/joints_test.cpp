#include <box2d/box2d.h>

#include <cmath>

#include "PhysicsFixture.h"

using namespace eng;
using physics_test::PhysicsTest;

namespace {
float Distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
// Where a point of a body's frame lies in the world now.
Vec2 WorldPoint(const Rigidbody2D& rb, Vec2 local) {
    return Affine2::TRS(rb.Position(), rb.Rotation(), {1, 1}).Apply(local);
}
}  // namespace

// A wheel pinned to the world at its centre holds its place under gravity, turns when pushed,
// slows with its angular drag, and its joint angle follows its turn. It is made as a scene
// makes it, in a batch: its mass and inertia are set before its body exists.
TEST_F(PhysicsTest, HingeToTheWorldHoldsAWheelThatTurns) {
    engine.BeginBatch();
    Node* wheel = MakeNode("wheel", {2, 3});
    auto* rb = wheel->AddComponent<Rigidbody2D>();
    rb->SetMass(2);
    rb->SetInertia(0.5f);
    rb->SetAngularDrag(1);
    auto* hinge = wheel->AddComponent<HingeJoint2D>();
    engine.EndBatch();
    ASSERT_TRUE(hinge->IsJoined());
    EXPECT_NEAR(rb->Mass(), 2, 1e-5f);
    EXPECT_EQ(hinge->ConnectedAnchor(), (Vec2{2, 3})) << "the world point where the anchor was";
    EXPECT_NEAR(rb->Inertia(), 0.5f, 1e-5f) << "a body without shapes takes the fixed inertia";

    rb->AddTorque(0.5f * 10, ForceMode2D::Impulse);  // 10 rad/s
    Steps(50);
    EXPECT_NEAR(rb->Position().x, 2, 1e-3f);
    EXPECT_NEAR(rb->Position().y, 3, 1e-3f) << "the axle holds it against gravity";
    EXPECT_NEAR(wheel->Position().y, 3, 1e-3f);
    // Box2D's damping per step: w / (1 + c dt).
    float expected = 10 * std::pow(1 / (1 + dt), 50) * kRad2Deg;
    EXPECT_NEAR(rb->AngularVelocity(), expected, 0.5f);
    EXPECT_NEAR(hinge->JointSpeed(), rb->AngularVelocity(), 1e-2f);
    EXPECT_NEAR(hinge->JointAngle(), rb->Rotation(), 1e-2f);
    EXPECT_GT(hinge->JointAngle(), 90) << "counter-clockwise is positive";
}

// A box hinged at a point off its centre swings down like a pendulum, keeping its distance.
TEST_F(PhysicsTest, HingeAnchorOffTheCentreSwingsAPendulum) {
    Node* bob = Box("bob", {1, 0});
    auto* hinge = bob->AddComponent<HingeJoint2D>();
    hinge->SetAnchor({-1, 0});  // the pivot lies at the world origin
    Steps(25);
    Vec2 p = bob->GetComponent<Rigidbody2D>()->Position();
    EXPECT_NEAR(Distance(p, {0, 0}), 1, 0.01f);
    EXPECT_LT(p.y, -0.5f) << "it swung down from level";
    EXPECT_LT(hinge->JointAngle(), -30) << "swinging down from the right is clockwise";
}

// Limits hold the joint angle; a motor drives its speed up to what its torque allows.
TEST_F(PhysicsTest, HingeLimitsAndMotor) {
    world.SetGravity({0, 0});
    Node* a = Box("a", {0, 0}, {1, 1});
    auto* hinge = a->AddComponent<HingeJoint2D>();
    hinge->SetUseMotor(true);
    hinge->SetMaxMotorTorque(1000);
    hinge->SetMotorSpeed(90);
    Steps(10);
    EXPECT_NEAR(hinge->JointSpeed(), 90, 0.5f);

    hinge->SetLimits(20, -20);  // given reversed
    EXPECT_FLOAT_EQ(hinge->LowerAngle(), -20);
    hinge->SetUseLimits(true);
    Steps(50);
    EXPECT_NEAR(hinge->JointAngle(), 20, 1.0f) << "the motor presses it against the upper limit";

    hinge->SetUseLimits(false);
    hinge->SetMotorSpeed(0);  // friction on the axle stops it
    Steps(5);
    EXPECT_NEAR(hinge->JointSpeed(), 0, 0.5f);
}

// Two bodies hinged together; when the other one goes, the hinge lets go (it does not start
// pinning its body to the world) and says so; a new connected body joins again.
TEST_F(PhysicsTest, HingeLetsGoWhenItsConnectedBodyIsDestroyed) {
    LogCapture log;
    world.SetGravity({0, 0});
    Node* a = Box("a", {0, 0});
    Node* b = Box("b", {1, 0});
    auto* hinge = a->AddComponent<HingeJoint2D>();
    hinge->SetConnectedBody(b->GetComponent<Rigidbody2D>());
    hinge->SetAnchor({0.5f, 0});
    ASSERT_TRUE(hinge->IsJoined());
    EXPECT_EQ(hinge->ConnectedAnchor(), (Vec2{-0.5f, 0}));

    b->GetComponent<Rigidbody2D>()->SetVelocity({0, 2});
    Steps(10);
    EXPECT_GT(a->Position().y, 0.01f) << "b drags a along";
    EXPECT_NEAR(Distance(WorldPoint(*a->GetComponent<Rigidbody2D>(), {0.5f, 0}),
                         WorldPoint(*b->GetComponent<Rigidbody2D>(), {-0.5f, 0})),
                0, 0.01f)
        << "the two anchors stay together";

    engine.Destroy(b);
    Steps(2);
    EXPECT_FALSE(hinge->IsJoined());
    EXPECT_TRUE(log.Contains("PHYSICS: the hinge on \"a\" lost its connected body"));
    auto* rb = a->GetComponent<Rigidbody2D>();
    rb->SetVelocity({3, 0});
    Steps(10);
    EXPECT_GT(rb->Position().x, 0.5f) << "not held by the world instead";
    EXPECT_EQ(log.Count("lost its connected body"), 1) << "said once, not every step";

    Node* c = Box("c", {rb->Position().x + 1, rb->Position().y});
    hinge->SetConnectedBody(c->GetComponent<Rigidbody2D>());
    EXPECT_TRUE(hinge->IsJoined());
}

// A hinge made in the same batch as its body joins once the body exists; destroying the hinge
// frees the body, and destroying the body first leaves the hinge harmless.
TEST_F(PhysicsTest, HingeLifetimeFollowsItsComponentsAndBodies) {
    engine.BeginBatch();
    Node* wheel = MakeNode("wheel", {0, 5});
    auto* hinge = wheel->AddComponent<HingeJoint2D>();  // before its body, on purpose
    wheel->AddComponent<Rigidbody2D>();
    wheel->AddComponent<CircleCollider2D>(0.5f);
    engine.EndBatch();
    Steps(10);
    EXPECT_TRUE(hinge->IsJoined());
    EXPECT_NEAR(wheel->Position().y, 5, 1e-3f);

    hinge->SetEnabled(false);
    EXPECT_FALSE(hinge->IsJoined());
    Steps(10);
    EXPECT_LT(wheel->Position().y, 4.9f) << "a disabled hinge holds nothing";
    hinge->SetEnabled(true);
    EXPECT_TRUE(hinge->IsJoined());

    engine.Destroy(hinge);
    Steps(5);
    EXPECT_EQ(world.Box2DWorld().GetJointCount(), 0);

    Node* other = MakeNode("other", {3, 5});
    other->AddComponent<Rigidbody2D>();
    other->AddComponent<CircleCollider2D>(0.5f);
    auto* second = other->AddComponent<HingeJoint2D>();
    ASSERT_TRUE(second->IsJoined());
    engine.Destroy(other->GetComponent<Rigidbody2D>());
    Steps(2);
    EXPECT_FALSE(second->IsJoined()) << "Box2D took the joint with the body";
    EXPECT_EQ(world.Box2DWorld().GetJointCount(), 0);
    EXPECT_FLOAT_EQ(second->JointAngle(), 0);
}
