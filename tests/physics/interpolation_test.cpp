// Drawn bodies between physics steps, on a hand-advanced clock: physics steps every 0.02 s, the
// frames come every 0.005 s, so each step is drawn at four points along its way.
#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"

using namespace eng;
using physics_test::PhysicsTest;

namespace {
// Sees the nodes as the renderer does: in the Render phase, after the physics world (order -100)
// and before the renderer (order 1000).
struct DrawProbe : System {
    Ref<Node> node;
    Vec3 drawn;
    float drawnRotation = 0;
    int Order() const override { return 0; }
    void Render() override {
        if (Node* n = node.Get()) {
            drawn = n->Position();
            drawnRotation = n->Rotation();
        }
    }
};

class InterpolationTest : public PhysicsTest {
protected:
    DrawProbe& probe = engine.GetSystem<DrawProbe>();
    Node* body = nullptr;
    Rigidbody2D* rb = nullptr;

    // A body gliding right at 1 unit/s and turning at 90 degrees/s, no gravity.
    void SetUp() override {
        body = Box("glider", {0, 1});
        rb = body->GetComponent<Rigidbody2D>();
        rb->SetGravityScale(0);
        rb->SetAngularDrag(0);
        rb->SetVelocity({1, 0});
        rb->SetAngularVelocity(90);
        probe.node = body;
        engine.Frame(dt);  // the first step
    }
};
}  // namespace

TEST_F(InterpolationTest, DrawnPoseBlendsTheLastTwoStepsWhileNodesHoldThePhysicsPose) {
    // Each row: the frame time to advance, then how far the drawing is from the step before the
    // last one towards the last one (the clock's fraction of a step).
    struct Row {
        float advance;
        float fraction;
    };
    const Row rows[] = {
        {0.005f, 0.25f},   {0.005f, 0.5f},
        {0.005f, 0.75f},   {0.005f, 0.0f},   // a step: the drawing starts from the step before again
        {0.0125f, 0.625f}, {0.0175f, 0.5f},  // over a step boundary with time to spare
    };
    for (const Row& r : rows) {
        engine.Frame(r.advance);
        // The glider moves 1 x dt and turns 90 x dt degrees a step: the step before the last one
        // is that far back from the body's pose.
        float stepX = rb->Position().x, beforeX = stepX - 1 * dt;
        float stepTurn = rb->Rotation(), beforeTurn = stepTurn - 90 * dt;
        SCOPED_TRACE(testing::Message() << "advance " << r.advance << ", step " << world.StepCount());
        EXPECT_NEAR(engine.GetClock().FixedStepFraction(), r.fraction, 1e-4f);
        EXPECT_NEAR(probe.drawn.x, beforeX + (stepX - beforeX) * r.fraction, 1e-5f);
        EXPECT_NEAR(probe.drawnRotation, beforeTurn + (stepTurn - beforeTurn) * r.fraction, 1e-3f);
        EXPECT_NEAR(rb->InterpolatedRotation(), probe.drawnRotation, 1e-3f)
            << "what a view copying the turn shows";
        EXPECT_FLOAT_EQ(probe.drawn.y, 1);
        // Outside drawing, the node and the body hold the physics pose.
        EXPECT_FLOAT_EQ(body->Position().x, rb->Position().x);
        EXPECT_FLOAT_EQ(body->Rotation(), rb->Rotation());
    }
}

namespace {
// What a run of the glider leaves behind, to compare runs with and without interpolation.
struct Outcome {
    Vec2 glider, rider, sensorCenter;
    float gliderTurn = 0, riderTurn = 0;
    uint64_t rebuilds = 0;
    long long events = 0;
    int sensorEnters = 0;
};

Outcome RunGlider(bool interpolate) {
    Engine engine;
    engine.GetClock().fixedDeltaTime = 0.02f;
    auto& world = engine.GetSystem<PhysicsWorld>();
    Node* body = engine.CreateNode("glider");
    auto* rb = body->AddComponent<Rigidbody2D>();
    body->AddComponent<BoxCollider2D>(Vec2{0.5f, 0.5f});
    rb->SetGravityScale(0);
    rb->SetAngularDrag(0);
    rb->SetVelocity({1, 0});
    rb->SetAngularVelocity(90);
    rb->SetInterpolate(interpolate);
    // A kinematic body on a child follows its node; a trigger below is one of the glider's shapes
    // and passes through a static box on the way.
    Node* rider = body->CreateChild("rider");
    rider->SetLocalPosition({0, 1, 0});
    auto* riderBody = rider->AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
    rider->AddComponent<BoxCollider2D>(Vec2{0.2f, 0.2f});
    Node* sensor = body->CreateChild("sensor");
    sensor->SetLocalPosition({0, -1, 0});
    auto* trigger = sensor->AddComponent<BoxCollider2D>(Vec2{0.2f, 0.2f});
    trigger->SetIsTrigger(true);
    auto* recorder = sensor->AddComponent<physics_test::Recorder>();
    Node* post = engine.CreateNode("post");
    post->SetLocalPosition({0.6f, -1, 0});
    post->AddComponent<Rigidbody2D>()->SetGravityScale(0);
    post->AddComponent<BoxCollider2D>(Vec2{0.1f, 0.1f});
    for (int i = 0; i < 60; ++i) engine.Frame(0.005f);
    Outcome o;
    o.glider = rb->Position();
    o.gliderTurn = rb->Rotation();
    o.rider = riderBody->Position();
    o.riderTurn = riderBody->Rotation();
    Rect b = trigger->WorldBounds();
    o.sensorCenter = {b.x + b.width / 2, b.y + b.height / 2};
    o.rebuilds = trigger->RebuildCount() + body->GetComponent<BoxCollider2D>()->RebuildCount();
    o.events = world.EventsDispatched();
    o.sensorEnters = int(std::count(recorder->log.begin(), recorder->log.end(), "TriggerEnter:post"));
    return o;
}
}  // namespace

TEST(Interpolation, DrawingBetweenStepsLeavesThePhysicsAsItWas) {
    // Kinematic bodies that follow their nodes, shapes on child nodes and contact reports must
    // see the physics pose: the run with the drawn poses blended ends exactly as the run without.
    Outcome plain = RunGlider(false), blended = RunGlider(true);
    EXPECT_EQ(blended.glider, plain.glider);
    EXPECT_EQ(blended.gliderTurn, plain.gliderTurn);
    EXPECT_EQ(blended.rider, plain.rider);
    EXPECT_EQ(blended.riderTurn, plain.riderTurn);
    EXPECT_EQ(blended.sensorCenter, plain.sensorCenter);
    EXPECT_EQ(blended.rebuilds, plain.rebuilds) << "the blend rebuilt no shape";
    EXPECT_EQ(blended.events, plain.events);
    EXPECT_EQ(plain.sensorEnters, 1) << "the trigger met the post on its way";
    EXPECT_GT(plain.glider.x, 0.25f) << "it moved";
}

TEST_F(InterpolationTest, CodeMovesAndRestingBodiesAreDrawnAsTheyAre) {
    // A node moved by code between steps is drawn where the code put it, and that move reaches
    // the body at the next step (it is not undone when the drawing ends).
    engine.Frame(0.005f);
    body->SetPosition({4, 4, 0});
    engine.Frame(0.005f);
    EXPECT_FLOAT_EQ(probe.drawn.x, 4);
    engine.Frame(0.01f);  // the next step
    EXPECT_NEAR(rb->Position().x, 4 + 1 * dt, 1e-5f);
    EXPECT_NEAR(rb->Position().y, 4, 1e-5f);
    // Without interpolation the drawing shows the last step.
    rb->SetInterpolate(false);
    engine.Frame(0.005f);
    EXPECT_FLOAT_EQ(probe.drawn.x, rb->Position().x);
    // A body at rest is drawn where it rests, whatever the fraction.
    rb->SetInterpolate(true);
    rb->SetVelocity({});
    rb->SetAngularVelocity(0);
    engine.Frame(0.015f);
    engine.Frame(0.0125f);
    EXPECT_GT(engine.GetClock().FixedStepFraction(), 0.1f);
    EXPECT_FLOAT_EQ(probe.drawn.x, rb->Position().x);
}
