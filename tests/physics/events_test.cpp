/*
 * Checks when contact and trigger events are raised, which nodes hear them and what they carry.
 * The tests place nodes, advance the world with Steps and compare the log of a Recorder, whose
 * entries name the event and the node on the far side. Logs are compared as whole ordered lists,
 * so an extra, missing or swapped report fails too. Recorders are attached before the step that
 * should raise the event, and some logs are cleared between phases so that a check sees only what
 * its own phase raised.
 */
#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"

using namespace eng;
using physics_test::PhysicsTest;
using physics_test::Recorder;
using Lines = std::vector<std::string>;

TEST_F(PhysicsTest, ContactBeginCarriesTheImpactSpeed) {
    Floor(0);
    Node* box = Box("box", {0, 1.25f + 0.25f});
    auto* rec = box->AddComponent<Recorder>();
    Steps(100);
    ASSERT_EQ(rec->log, (Lines{"CollisionEnter:floor"})) << "one begin, however long it rests";
    const Collision2D& c = rec->collisions[0];
    // The box's lower face starts 1.25 above the floor, so free fall gives sqrt(2 * 9.81 * 1.25),
    // about 4.95. The 5% tolerance, about 0.25, leaves room for gravity being applied in whole
    // steps. The expected sign is positive although the box falls, because the velocity is that of
    // the floor relative to the box.
    float impact = std::sqrt(2 * 9.81f * 1.25f);
    // The speed is measured when the contact begins, before the solver stops the box.
    EXPECT_NEAR(c.relativeVelocity.y, impact, 0.05f * impact) << "the floor rises towards the box";
    EXPECT_NEAR(c.normal.y, -1, 1e-4f) << "from the box towards the floor";
    EXPECT_NEAR(c.point.y, 0, 0.02f);
    EXPECT_EQ(c.self, box->GetComponent<Collider2D>());
    EXPECT_EQ(c.otherBody, nullptr);
}

// The circle sits on a child of the body's node, so the reports must reach both the collider's own
// node and the body's. The zone ends at x = -0.5 and 0.5, so a circle of radius 0.2 enters near
// -0.7 and leaves near 0.7. At 5 units/s, starting from -3, it is well past that after 60 steps.
TEST_F(PhysicsTest, TriggerEnterAndLeaveReachBothSidesAndTheBodyNode) {
    world.SetGravity({0, 0});
    Node* zone = TriggerBox("zone", {0, 0}, {1, 1});
    auto* zoneRec = zone->AddComponent<Recorder>();
    Node* item = MakeNode("item", {-3, 0});
    auto* rb = item->AddComponent<Rigidbody2D>();
    Node* shape = item->CreateChild("shape");
    shape->AddComponent<CircleCollider2D>(0.2f);
    auto* itemRec = item->AddComponent<Recorder>();
    auto* shapeRec = shape->AddComponent<Recorder>();
    rb->SetVelocity({5, 0});
    Steps(60);
    EXPECT_EQ(zoneRec->log, (Lines{"TriggerEnter:shape", "TriggerExit:shape"}));
    EXPECT_EQ(itemRec->log, (Lines{"TriggerEnter:zone", "TriggerExit:zone"}))
        << "the body's node hears its colliders";
    EXPECT_EQ(shapeRec->log, itemRec->log);
}

TEST_F(PhysicsTest, RebuildingShapesRaisesNoLeaveAndEnter) {
    Floor(0);
    Node* zone = TriggerBox("zone", {0, 2.05f}, {4, 4});  // just clear of the floor
    auto* zoneRec = zone->AddComponent<Recorder>();
    Node* box = Box("box", {0, 0.3f});
    auto* rec = box->AddComponent<Recorder>();
    Steps(120);  // settled, and asleep
    // The rebuilds below must hit a resting pair. On a body still moving, a real leave or enter
    // could be mistaken for one caused by the rebuild.
    ASSERT_FALSE(box->GetComponent<Rigidbody2D>()->IsAwake());
    ASSERT_EQ(zoneRec->log, (Lines{"TriggerEnter:box"}));
    auto* zoneBox = zone->GetComponent<BoxCollider2D>();
    auto* boxShape = box->GetComponent<BoxCollider2D>();
    uint64_t rebuilds = zoneBox->RebuildCount();
    for (int i = 0; i < 5; ++i) {
        // Only the width grows, from 4.1 to 4.5. The zone's lower edge stays at 2.05 - 2 = 0.05,
        // so it never meets the floor and adds no enter of its own. The scale further down is also
        // changed in x only.
        zoneBox->SetSize({4.0f + 0.1f * float(i + 1), 4});
        boxShape->SetSize({0.5f + 0.01f * float(i % 2), 0.5f});
        Steps(1);
    }
    zone->SetLocalScale({1.1f, 1});
    Steps(2);
    EXPECT_GT(zoneBox->RebuildCount(), rebuilds + 5);
    EXPECT_EQ(zoneRec->log, (Lines{"TriggerEnter:box"}));
    // The box meets the floor and the zone independently, so the log is sorted and the check does
    // not depend on which came first.
    std::sort(rec->log.begin(), rec->log.end());
    EXPECT_EQ(rec->log, (Lines{"CollisionEnter:floor", "TriggerEnter:zone"}));
    EXPECT_TRUE(world.IsTouching(*zoneBox, *boxShape));
}

// Box2D makes no contacts between two bodies when neither is dynamic, so these enters and leaves
// have to come from testing the shapes for overlap. A trigger on a kinematic body is checked
// against kinematic and static colliders, solid or not.
TEST_F(PhysicsTest, TriggersOnNonDynamicBodiesUseShapeOverlap) {
    // The pouring detector turns with the glass (kinematic) and meets the liquid (kinematic).
    Node* liquid = Box("liquid", {0, 0}, {2, 2}, 1, RigidbodyType2D::Kinematic);
    liquid->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    Node* detector = Box("detector", {0, 3}, {1, 0.2f}, 1, RigidbodyType2D::Kinematic);
    detector->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    Node* wall = MakeNode("wall", {5, 0});  // a static solid collider
    wall->AddComponent<BoxCollider2D>(Vec2{1, 1});
    Node* zone = TriggerBox("zone", {5, 0}, {2, 2});  // a static trigger over the static wall
    auto* zoneRec = zone->AddComponent<Recorder>();
    auto* rec = detector->AddComponent<Recorder>();
    auto* liquidRec = liquid->AddComponent<Recorder>();
    struct Row {
        Vec2 to;
        Lines expected;
    };
    // Each row starts from where the previous one left the detector, so their order matters. The
    // liquid's top is at y = 1 and the detector is 0.2 high: at 1.05 its lower edge is 0.95 and
    // overlaps, at 3 it is clear. An empty list means the overlap went on and nothing new is
    // reported. In the last row the enter comes before the two leaves.
    Row rows[] = {
        {{0, 1.0f}, {"TriggerEnter:liquid"}},
        {{0, 0.5f}, {}},
        {{0, 3}, {"TriggerExit:liquid"}},
        // Teleported: a static solid collider and a static trigger count too.
        {{5, 0.4f}, {"TriggerEnter:wall", "TriggerEnter:zone"}},
        {{0, 1.05f}, {"TriggerEnter:liquid", "TriggerExit:wall", "TriggerExit:zone"}},
    };
    for (const Row& row : rows) {
        rec->log.clear();
        detector->SetLocalPosition({row.to, 0});
        Steps(1);
        EXPECT_EQ(rec->log, row.expected) << "moved to " << row.to.x << "," << row.to.y;
    }
    EXPECT_TRUE(world.IsTouching(*detector->GetComponent<Collider2D>(), *liquid->GetComponent<Collider2D>()));
    EXPECT_EQ(liquidRec->log,
              (Lines{"TriggerEnter:detector", "TriggerExit:detector", "TriggerEnter:detector"}));
    // Clear of the liquid lying flat, into it once turned upright with the glass.
    detector->SetLocalPosition({0, 1.3f, 0});
    Steps(1);
    rec->log.clear();
    // Lying flat at y = 1.3 the detector reaches down to 1.2, above the liquid's top at 1. Turned
    // by 90 degrees its 1 unit length stands upright and reaches down to 0.8, so rotation alone
    // must raise the enter.
    detector->SetLocalRotation(90);
    Steps(1);
    EXPECT_EQ(rec->log, (Lines{"TriggerEnter:liquid"}));
    EXPECT_EQ(zoneRec->log, (Lines{"TriggerEnter:detector", "TriggerExit:detector"}))
        << "two static shapes report nothing";
}

TEST_F(PhysicsTest, DisablingRaisesLeaveAndEnablingEnter) {
    world.SetGravity({0, 0});
    Node* zone = TriggerBox("zone", {0, 0}, {2, 2});
    auto* rec = zone->AddComponent<Recorder>();
    Node* item = Box("item", {0, 0});
    Steps(1);
    auto* rb = item->GetComponent<Rigidbody2D>();
    auto* itemBox = item->GetComponent<BoxCollider2D>();
    struct Row {
        std::function<void()> act;
        Lines expected;
    };
    // The rows run in sequence on one item: each switch-off needs the item inside and enabled,
    // which the switch-on before it restores. The body, the collider and the whole node are tried
    // in turn.
    Row rows[] = {
        {[&] { rb->SetEnabled(false); }, {"TriggerExit:item"}},
        {[&] { rb->SetEnabled(true); }, {"TriggerEnter:item"}},
        {[&] { itemBox->SetEnabled(false); }, {"TriggerExit:item"}},
        {[&] { itemBox->SetEnabled(true); }, {"TriggerEnter:item"}},
        {[&] { item->SetActive(false); }, {"TriggerExit:item"}},
        {[&] { item->SetActive(true); }, {"TriggerEnter:item"}},
        // Off and on between two steps nets out.
        {[&] {
             itemBox->SetEnabled(false);
             itemBox->SetEnabled(true);
         },
         {}},
    };
    EXPECT_EQ(rec->log, (Lines{"TriggerEnter:item"}));
    for (size_t i = 0; i < std::size(rows); ++i) {
        rec->log.clear();
        rows[i].act();
        Steps(1);
        EXPECT_EQ(rec->log, rows[i].expected) << "row " << i;
    }
}

TEST_F(PhysicsTest, ReportsOfTheDeadAreDropped) {
    world.SetGravity({0, 0});
    Node* zone = TriggerBox("zone", {0, 0}, {2, 2});
    auto* zoneRec = zone->AddComponent<Recorder>();
    Node* item = Box("item", {0, 0});
    auto* itemRec = item->AddComponent<Recorder>();
    // It lies inside the zone but clear of the item: its near corner is at 0.45, the item's at
    // 0.25. Its enter must still arrive after the item is destroyed.
    Node* other = Box("other", {0.7f, 0.7f});
    other->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    // Whichever side hears the enter first destroys the item; the other side's report is dropped.
    int heard = 0;
    // The argument is the collider on the far side: the zone's recorder gets the item or the other
    // box, the item's gets the zone. The enter of the other box must not count as a kill.
    auto kill = [&](Collider2D& c) {
        bool withItem = c.node().Name() == "item" || c.node().Name() == "zone";
        if (!withItem || c.node().Name() == "other") return;
        ++heard;
        engine.Destroy(item);
    };
    zoneRec->onTriggerEnter = kill;
    itemRec->onTriggerEnter = kill;
    Steps(1);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(std::count(zoneRec->log.begin(), zoneRec->log.end(), "TriggerEnter:other"), 1);
    long long before = world.EventsDispatched();
    zoneRec->log.clear();
    Steps(3);
    EXPECT_EQ(zoneRec->log, Lines{}) << "no leave for an item that was destroyed";
    EXPECT_EQ(world.EventsDispatched(), before);
}

TEST_F(PhysicsTest, TearingASceneDownRaisesNothing) {
    world.SetGravity({0, 0});
    engine.Scenes().Register(0, SceneDef{"a", [this](Scene&) {
                                             Node* n = Box("scene item", {0, 0});
                                             n->AddComponent<Recorder>();
                                         }});
    engine.Scenes().Register(1, SceneDef{"b", [](Scene&) {}});
    engine.Scenes().LoadScene(0);
    // This zone survives the load of scene 1, so it is still there to hear a leave if the teardown
    // raised one.
    Node* zone = TriggerBox("kept zone", {0, 0}, {2, 2});
    engine.KeepAcrossLoads(zone);
    auto* rec = zone->AddComponent<Recorder>();
    Steps(2);
    ASSERT_EQ(rec->log, (Lines{"TriggerEnter:scene item"}));
    rec->log.clear();
    engine.Scenes().LoadScene(1);
    Steps(3);
    EXPECT_EQ(rec->log, Lines{});
}

TEST_F(PhysicsTest, EventsFollowTheStepInTheSameFixedStep) {
    world.SetGravity({0, 0});
    Lines order;
    struct Springs : Component {
        Lines* order;
        void FixedUpdate() override { order->push_back("FixedUpdate"); }
    };
    struct Hear : Component, PhysicsEventHandler {
        Lines* order;
        void OnTriggerEnter2D(Collider2D&) override { order->push_back("TriggerEnter"); }
    };
    Node* zone = TriggerBox("zone", {0, 0}, {2, 2});
    zone->AddComponent<Hear>()->order = &order;
    Node* s = MakeNode("springs", {9, 9});
    s->AddComponent<Springs>()->order = &order;
    Box("item", {0, 0});
    // Two steps in one frame tell the cases apart: events held until the end of the frame would
    // put both FixedUpdate entries before the enter. The second step adds no enter because the
    // overlap simply goes on.
    engine.Frame(dt * 2);  // two fixed steps in one frame
    EXPECT_EQ(order, (Lines{"FixedUpdate", "TriggerEnter", "FixedUpdate"}));
}

TEST_F(PhysicsTest, CollidersOfOneNegativeGroupFallThroughEachOtherButNotThroughTheRest) {
    Floor(0);
    // Three boxes stacked in the air: the upper two share a group, set before and after their
    // fixtures exist.
    Node* bottom = Box("bottom", {0, 0.3f});
    Node* middle = Box("middle", {0, 1.0f});
    Node* top = Box("top", {0, 1.7f});
    middle->GetComponent<Collider2D>()->SetCollisionGroup(-1);
    Steps(1);
    top->GetComponent<Collider2D>()->SetCollisionGroup(-1);
    Steps(150);
    // The middle one rests on the bottom one; the top one passed through it onto the bottom one too.
    EXPECT_NEAR(middle->Position().y, 0.75f, 0.03f);
    // Boxes are 0.5 high, so one resting on the bottom box has its centre at 0.25 + 0.5 = 0.75.
    // Had the top box landed on the middle one, it would be at 1.25.
    EXPECT_NEAR(top->Position().y, 0.75f, 0.03f);
    EXPECT_NEAR(bottom->Position().y, 0.25f, 0.03f);
}
