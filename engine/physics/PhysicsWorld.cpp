/*
 * Runs the Box2D world and keeps it in step with the node tree. Bodies, colliders, effectors and
 * hinges register here, and their Box2D counterparts are made from the components' settings. In
 * FixedStep, node moves go into the bodies, Box2D steps, the resulting poses go back to the nodes,
 * and contact reports are sent last. Transform versions tell the world's own writes from moves
 * made by other code. Box2D objects cannot be created or destroyed while the world is locked, so
 * collider changes asked for then wait in deferred_. Render shows blended poses between steps, and
 * EndFrame takes them back.
 */
#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/Box2dConvert.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/physics/BuoyancySolver.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ContactRecorder.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TriggerOverlaps.h"
#include "engine/physics/WorldQueries.h"

namespace eng {

namespace {
// Brings an angle into [-pi, pi), so that a difference becomes the shorter turn. For 270 degrees,
// fmod(450, 360) gives 90 and the result is -90. fmod keeps the sign of its first argument, hence
// the correction for negative values.
float WrapRadians(float a) {
    a = std::fmod(a + kPi, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    return a - kPi;
}

// Compares element by element with an absolute tolerance, so that rounding in ToBody does not
// count as a changed shape.
bool Approximately(const Affine2& x, const Affine2& y) {
    constexpr float e = 1e-5f;
    return std::fabs(x.a - y.a) < e && std::fabs(x.b - y.b) < e && std::fabs(x.c - y.c) < e &&
           std::fabs(x.d - y.d) < e && std::fabs(x.tx - y.tx) < e && std::fabs(x.ty - y.ty) < e;
}

}  // namespace

// ---- Box2D's callbacks: record only ----

// Box2D removes the joints of a body it destroys; the hinge that owned one forgets it.
class JointFarewell : public b2DestructionListener {
public:
    void SayGoodbye(b2Joint* joint) override {
        auto* hinge = reinterpret_cast<HingeJoint2D*>(  // NOLINT(performance-no-int-to-ptr)
            joint->GetUserData().pointer);
        // The pointer is 0 once BreakJoint has cut the link, and a hinge that holds a different
        // joint by now must keep it.
        if (hinge && hinge->joint_ == joint) hinge->joint_ = nullptr;
    }
    void SayGoodbye(b2Fixture* /*fixture*/) override {}
};

PhysicsWorld::PhysicsWorld()
    : world_(std::make_unique<b2World>(b2Vec2(0, -9.81f))),
      contacts_(std::make_unique<ContactRecorder>()),
      buoyancy_(std::make_unique<BuoyancySolver>()),
      triggers_(std::make_unique<TriggerOverlaps>()),
      jointFarewell_(std::make_unique<JointFarewell>()) {
    // Box2D keeps bare pointers to both listeners, so they have to live as long as they are set
    // here.
    world_->SetContactListener(contacts_.get());
    world_->SetDestructionListener(jointFarewell_.get());
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the world (scenes unload first); any still here only
    // forget it, since Box2D frees everything with the world.
    for (auto* rb : bodies_) {
        // With world_ null, a component that outlives the world no longer calls into it;
        // HingeJoint2D's destructor, for one, tests this.
        rb->world_ = nullptr;
        rb->body_ = nullptr;
        rb->colliders_.clear();
    }
    for (auto* c : colliders_) {
        c->world_ = nullptr;
        c->body_ = nullptr;
        c->rigidbody_ = nullptr;
        c->fixtures_.clear();
    }
    for (auto* e : effectors_) e->world_ = nullptr;
    for (auto* j : joints_) {
        j->world_ = nullptr;
        j->joint_ = nullptr;
    }
    world_->SetContactListener(nullptr);
    world_->SetDestructionListener(nullptr);
    // Freed here, in the destructor's body, while the other members still exist.
    world_.reset();
}

Vec2 PhysicsWorld::Gravity() const {
    return V2(world_->GetGravity());
}
void PhysicsWorld::SetGravity(Vec2 g) {
    world_->SetGravity(B2(g));
}
bool PhysicsWorld::Locked() const {
    return world_->IsLocked();
}

// ---- registration ----

void PhysicsWorld::AddBody(Rigidbody2D* rb) {
    // The flag spares a search through bodies_ when EnsureBody registers the same body again.
    if (!rb->registered_) {
        bodies_.push_back(rb);
        rb->registered_ = true;
    }
}

void PhysicsWorld::RemoveBody(Rigidbody2D* rb) {
    if (rb->registered_) {
        std::erase(bodies_, rb);
        rb->registered_ = false;
    }
}

// Returns the body, making it from the node's world pose and the component's settings if there is
// none. While the world is locked the result is null, but the component is registered all the
// same.
b2Body* PhysicsWorld::EnsureBody(Rigidbody2D* rb) {
    AddBody(rb);
    rb->world_ = this;
    if (rb->body_) return rb->body_;
    if (Locked()) return nullptr;
    Node* n = rb->GetNode();
    b2BodyDef def;
    switch (rb->type_) {
        case RigidbodyType2D::Dynamic:
            def.type = b2_dynamicBody;
            break;
        case RigidbodyType2D::Kinematic:
            def.type = b2_kinematicBody;
            break;
        case RigidbodyType2D::Static:
            def.type = b2_staticBody;
            break;
    }
    def.position = B2(n->Position().xy());
    def.angle = n->Rotation() * kDeg2Rad;
    def.linearVelocity = B2(rb->pendingVelocity_);
    def.angularVelocity = rb->pendingAngularVelocity_ * kDeg2Rad;
    def.gravityScale = rb->gravityScale_;
    def.linearDamping = rb->drag_;
    def.angularDamping = rb->angularDrag_;
    def.fixedRotation = rb->freezeRotation_;
    def.bullet = rb->bullet_;
    // The body of an inactive component still exists and can hold fixtures, but Box2D leaves it
    // out of the simulation.
    def.enabled = rb->Enabled() && n->ActiveInHierarchy() && !rb->IsDestroyRequested();
    // Leads from a Box2D body back to its component.
    def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
    rb->body_ = world_->CreateBody(&def);
    rb->ApplyMass();  // a mass or inertia set before the body existed
    // The body was just placed from the node, so SyncBodiesFromNodes must not take the current
    // pose for a new move.
    rb->syncedVersion_ = n->TransformVersion();
    rb->wasAwake_ = true;
    return rb->body_;
}

void PhysicsWorld::AddEffector(BuoyancyEffector2D* e) {
    if (std::find(effectors_.begin(), effectors_.end(), e) == effectors_.end()) effectors_.push_back(e);
    e->world_ = this;
}

void PhysicsWorld::RemoveEffector(BuoyancyEffector2D* e) {
    std::erase(effectors_, e);
}

namespace {
// The frame of a body at its node: position and rotation, no scale.
Affine2 BodyFrame(const Node* n) {
    return Affine2::TRS(n->Position().xy(), n->Rotation(), {1, 1});
}

// Maps the collider's local space through the world into the body's frame. With the body's node at
// (10, 0) and the collider's at (12, 0), both unrotated, the offset is (2, 0). The collider node's
// scale stays in the matrix and so reaches the shapes, because a Box2D body has none of its own.
Affine2 ToBody(const Collider2D* c, const Node* bodyNode) {
    return BodyFrame(bodyNode).Inverse() * c->GetNode()->LocalToWorld();
}

// Wakes what touches `c`'s fixtures, so contacts that go on after a rebuild are updated at once
// (Box2D only updates contacts with an awake body) instead of reading as a leave.
void WakeTouching(b2Body* body, const std::vector<b2Fixture*>& fixtures) {
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
        b2Contact* ct = e->contact;
        if (!ct->IsTouching()) continue;
        bool ours = std::find(fixtures.begin(), fixtures.end(), ct->GetFixtureA()) != fixtures.end() ||
                    std::find(fixtures.begin(), fixtures.end(), ct->GetFixtureB()) != fixtures.end();
        // The edge belongs to this body's contact list, so e->other is the body on the far side.
        if (ours) e->other->SetAwake(true);
    }
}
}  // namespace

// Gives the collider a body to hang its fixtures on: that of a Rigidbody2D found from its node
// upwards, or else a static one of its own. Calling it again for an attached collider changes
// nothing.
void PhysicsWorld::AttachCollider(Collider2D* c) {
    if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
    c->world_ = this;
    if (c->body_) return;
    if (Locked()) {
        // RunDeferred comes back to it once the world is unlocked.
        deferred_.emplace_back(c);
        return;
    }
    Rigidbody2D* rb = c->GetNode()->GetComponentInParent<Rigidbody2D>();
    // Makes the body now if need be, so a collider may be attached before its Rigidbody2D has set
    // itself up.
    b2Body* body = rb ? EnsureBody(rb) : nullptr;
    if (rb && body) {
        c->rigidbody_ = rb;
        c->body_ = body;
        c->ownsBody_ = false;
        rb->colliders_.push_back(c);
    } else {
        Node* n = c->GetNode();
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = B2(n->Position().xy());
        def.angle = n->Rotation() * kDeg2Rad;
        c->body_ = world_->CreateBody(&def);
        // Decides who cleans up: DetachCollider destroys an owned body but only takes its fixtures
        // off a shared one.
        c->ownsBody_ = true;
        c->rigidbody_ = nullptr;
    }
    RebuildCollider(c);
}

// Takes the fixtures away but leaves the collider in colliders_, so that AttachCollider can bring
// it back.
void PhysicsWorld::DetachCollider(Collider2D* c) {
    if (!c->body_) return;
    if (Locked()) {
        Log::Error("PHYSICS: a collider was removed inside the physics step; it stays until the step ends");
        deferred_.emplace_back(c);
        return;
    }
    // Must come before the fixtures go, since destroying them also removes the contacts that lead
    // to the neighbours. A sleeping body that rested on this collider would otherwise hang in the
    // air.
    WakeTouching(c->body_, c->fixtures_);
    for (b2Fixture* f : c->fixtures_) c->body_->DestroyFixture(f);
    c->fixtures_.clear();
    if (c->ownsBody_) {
        world_->DestroyBody(c->body_);
    } else if (Rigidbody2D* rb = c->rigidbody_) {
        std::erase(rb->colliders_, c);
        // The body has lost fixtures, so its mass is set anew.
        rb->ApplyMass();
    }
    c->body_ = nullptr;
    c->rigidbody_ = nullptr;
    c->ownsBody_ = false;
}

void PhysicsWorld::ForgetCollider(Collider2D* c) {
    DetachCollider(c);
    // SyncBodiesFromNodes follows these pointers in each step, so a collider that is going away
    // may not stay listed.
    std::erase(colliders_, c);
    std::erase_if(deferred_, [c](const Ref<Collider2D>& r) { return r.Get() == c; });
}

// Replaces all fixtures of the collider with new ones built from its present settings and its
// place relative to the body. Without a body there is nothing to do, as AttachCollider builds the
// fixtures later.
void PhysicsWorld::RebuildCollider(Collider2D* c) {
    c->shapeDirty_ = false;
    if (!c->body_) return;
    if (Locked()) {
        // Set again because nothing was rebuilt; RunDeferred looks at this flag to pick the
        // rebuild.
        c->shapeDirty_ = true;
        deferred_.emplace_back(c);
        return;
    }
    b2Body* body = c->body_;
    Node* n = c->GetNode();
    if (c->ownsBody_) body->SetTransform(B2(n->Position().xy()), n->Rotation() * kDeg2Rad);
    // Also kept for SyncBodiesFromNodes, which compares later placements with the one the fixtures
    // were built from.
    c->toBody_ = ToBody(c, c->rigidbody_ ? c->rigidbody_->GetNode() : n);
    c->syncedVersion_ = n->TransformVersion();
    WakeTouching(body, c->fixtures_);
    for (b2Fixture* f : c->fixtures_) body->DestroyFixture(f);
    c->fixtures_.clear();

    // Receives the shapes from BuildShapes, which may add several, and turns each into a fixture.
    // CreateFixture copies the shape, so it need only live during the call.
    struct Sink : Collider2D::ShapeSink {
        Collider2D* c;
        b2Body* body;
        void Add(const b2Shape& shape) override {
            b2FixtureDef def;
            def.shape = &shape;
            // Box2D does not accept a negative density.
            def.density = std::max(0.0f, c->density_);
            def.friction = c->friction_;
            def.restitution = c->bounciness_;
            def.isSensor = c->isTrigger_;
            // In Box2D, fixtures sharing a positive group always collide and those sharing a
            // negative one never do; 0 leaves the choice to the category masks.
            def.filter.groupIndex = int16_t(c->collisionGroup_);
            def.userData.pointer = reinterpret_cast<uintptr_t>(c);
            c->fixtures_.push_back(body->CreateFixture(&def));
        }
    } sink;
    sink.c = c;
    sink.body = body;
    c->BuildShapes(c->toBody_, sink);
    ++c->rebuilds_;
    // Box2D recomputes a body's mass from its fixtures when one with density is added, so the
    // component's own mass settings have to be applied after them.
    if (c->rigidbody_) c->rigidbody_->ApplyMass();
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
}

// Moves colliders under this node to another body when the Rigidbody2D found above them is no
// longer the one they hang on. Those whose body is unchanged keep their fixtures, and so their
// contacts.
void PhysicsWorld::ReattachBelow(Node* node) {
    for (Collider2D* c : node->GetComponentsInChildren<Collider2D>(true)) {
        if (!c->body_) continue;
        Rigidbody2D* want = c->GetNode()->GetComponentInParent<Rigidbody2D>();
        if (want == c->rigidbody_) continue;
        DetachCollider(c);
        AttachCollider(c);
    }
}

void PhysicsWorld::RunDeferred() {
    if (deferred_.empty()) return;
    // Moved out first, because the calls below may queue colliders again and must not grow the
    // list being walked.
    auto pending = std::move(deferred_);
    deferred_.clear();
    for (auto& r : pending) {
        Collider2D* c = r.Get();
        if (!c) continue;
        // Goes by the collider's state now, not by the request that queued it, so one switched off
        // and on again inside the step just stays. Duplicate entries do no harm: after the first
        // has attached or rebuilt it, the second finds a body and a clean shape.
        bool wanted = c->IsActiveAndEnabled() && !c->IsDestroyRequested();
        if (!wanted)
            DetachCollider(c);
        else if (!c->body_)
            AttachCollider(c);
        else if (c->shapeDirty_)
            RebuildCollider(c);
    }
}

// ---- hinges ----

void PhysicsWorld::AddJoint(HingeJoint2D* j) {
    if (std::find(joints_.begin(), joints_.end(), j) == joints_.end()) joints_.push_back(j);
    j->world_ = this;
}

void PhysicsWorld::RemoveJoint(HingeJoint2D* j) {
    // First, while the hinge still names its joint, so that no joint is left pointing at a removed
    // hinge.
    BreakJoint(j);
    std::erase(joints_, j);
}

// The static body that world-pinned hinges are joined to, made on first use. It sits at the origin
// unrotated, so its local points are world points and a connected anchor can be given in world
// coordinates.
b2Body* PhysicsWorld::Ground() {
    if (!ground_) {
        b2BodyDef def;
        def.type = b2_staticBody;
        ground_ = world_->CreateBody(&def);
    }
    return ground_;
}

// Returns whether the hinge has a joint afterwards. A false result is no final failure: the hinge
// stays in joints_ and MakeWaitingJoints tries again before each step.
bool PhysicsWorld::MakeJoint(HingeJoint2D* j) {
    if (j->joint_) return true;
    if (Locked() || !j->IsActiveAndEnabled() || j->IsDestroyRequested()) return false;
    Rigidbody2D* own = j->GetNode()->GetComponent<Rigidbody2D>();
    if (!own || !own->body_) return false;  // the body may still be on its way
    b2Body* other = nullptr;
    if (j->hasConnectedBody_) {
        Rigidbody2D* connected = j->connectedBody_.Get();
        if (!connected) {
            // The attempt is repeated in each step, so the flag keeps this to one log line until
            // SetConnectedBody clears it.
            if (!j->lossReported_)
                Log::Warning("PHYSICS: the hinge on \"{}\" lost its connected body; it holds nothing",
                             j->GetNode()->Name());
            j->lossReported_ = true;
            return false;
        }
        if (connected == own) {
            if (!j->lossReported_)
                Log::Error("PHYSICS: the hinge on \"{}\" is connected to its own body", j->GetNode()->Name());
            j->lossReported_ = true;
            return false;
        }
        other = connected->body_;
        // The connected body has no Box2D body yet, so the hinge waits.
        if (!other) return false;
    } else {
        other = Ground();
    }
    b2Body* self = own->body_;
    // Box2D's joint angle is body B's turn relative to body A, so this body is B.
    b2RevoluteJointDef def;
    def.bodyA = other;
    def.bodyB = self;
    def.localAnchorB = B2(j->anchor_);
    if (j->autoConnectedAnchor_) {
        // Both anchors start at the same world point, so the solver has nothing to pull together.
        // With this body at (3, 1), the other at (1, 2), both unrotated, and an anchor of (0, 1),
        // the shared point is (3, 2) and the connected anchor (2, 0).
        def.localAnchorA = other->GetLocalPoint(self->GetWorldPoint(def.localAnchorB));
        j->connectedAnchor_ = V2(def.localAnchorA);
    } else {
        def.localAnchorA = B2(j->connectedAnchor_);
    }
    // Makes the joint angle start at 0: with this body at 30 degrees and the other at 10, the
    // reference is 20. Limits therefore count from the pose at this moment, and a remade joint
    // counts afresh.
    def.referenceAngle = self->GetAngle() - other->GetAngle();
    def.collideConnected = j->enableCollision_;
    def.enableLimit = j->useLimits_;
    def.lowerAngle = j->lowerAngle_ * kDeg2Rad;
    def.upperAngle = j->upperAngle_ * kDeg2Rad;
    def.enableMotor = j->useMotor_;
    def.motorSpeed = j->motorSpeed_ * kDeg2Rad;
    def.maxMotorTorque = j->maxMotorTorque_;
    // JointFarewell finds the hinge through this when Box2D removes the joint along with a body.
    def.userData.pointer = reinterpret_cast<uintptr_t>(j);
    j->joint_ = world_->CreateJoint(&def);
    // Creating a joint does not wake its bodies, and a sleeping one would not respond to it.
    self->SetAwake(true);
    return true;
}

void PhysicsWorld::BreakJoint(HingeJoint2D* j) {
    if (!j->joint_) return;
    if (Locked()) {
        // Nothing of ours runs inside Box2D's step; should it happen, the joint stays until its
        // body goes but no longer names the hinge.
        Log::Error("PHYSICS: a hinge was broken inside the physics step");
        j->joint_->GetUserData().pointer = 0;
        j->joint_ = nullptr;
        return;
    }
    world_->DestroyJoint(j->joint_);
    j->joint_ = nullptr;
}

void PhysicsWorld::MakeWaitingJoints() {
    for (HingeJoint2D* j : joints_)
        if (!j->joint_) MakeJoint(j);
}

// ---- the step ----

void PhysicsWorld::SyncBodiesFromNodes(float dt) {
    // Bodies come before colliders, so an unchanged collider is only compared with its body node's
    // frame and needs no move of its own.
    for (Rigidbody2D* rb : bodies_) {
        b2Body* b = rb->body_;
        if (!b || !b->IsEnabled()) continue;
        Node* n = rb->GetNode();
        uint64_t v = n->TransformVersion();
        // Equal versions mean that nothing but this world has moved the node since the last
        // exchange.
        if (v == rb->syncedVersion_) continue;
        rb->syncedVersion_ = v;
        b2Vec2 pos = B2(n->Position().xy());
        float angle = n->Rotation() * kDeg2Rad;
        if (rb->type_ == RigidbodyType2D::Kinematic && dt > 0) {
            // A kinematic body is given the speed that brings it to the node within this step, so
            // that it pushes and carries what it touches. A move of 0.1 with a dt of 0.02 gives a
            // speed of 5.
            b2Vec2 d = pos - b->GetPosition();
            float da = WrapRadians(angle - b->GetAngle());
            if (d.Length() > kinematicTeleportDistance ||
                std::fabs(da) > kinematicTeleportDegrees * kDeg2Rad) {
                // A jump beyond the limits is placed directly instead of sweeping through
                // everything between. Adding da keeps the body's angle continuous: from 350
                // degrees to a node at 10, da is 20 and the body goes to 370.
                b->SetTransform(pos, b->GetAngle() + da);
            } else {
                // Box2D wakes a body given a speed; a node put back where its body already is
                // (code that sets a pose every frame) must not keep what rests on it awake.
                b->SetLinearVelocity((1.0f / dt) * d);
                b->SetAngularVelocity(da / dt);
                // Tells WriteBodiesToNodes that this speed was only lent for one step.
                rb->following_ = true;
            }
        } else {
            b->SetTransform(pos, angle);
            // SetTransform does not wake a body, so a sleeping one would float where it was put.
            if (rb->type_ == RigidbodyType2D::Dynamic) b->SetAwake(true);
        }
    }
    for (Collider2D* c : colliders_) {
        if (!c->body_) continue;
        Node* n = c->GetNode();
        uint64_t v = n->TransformVersion();
        if (v == c->syncedVersion_ && !c->shapeDirty_) continue;
        c->syncedVersion_ = v;
        if (c->ownsBody_) c->body_->SetTransform(B2(n->Position().xy()), n->Rotation() * kDeg2Rad);
        Affine2 m = ToBody(c, c->rigidbody_ ? c->rigidbody_->GetNode() : n);
        // A collider carried along by its body has a new version but the same matrix, and keeps
        // its fixtures. The comparison is with the matrix last built from, so small shifts add up
        // until they pass the tolerance.
        if (c->shapeDirty_ || !Approximately(m, c->toBody_)) RebuildCollider(c);
    }
}

void PhysicsWorld::WriteBodiesToNodes() {
    for (Rigidbody2D* rb : bodies_) {
        b2Body* b = rb->body_;
        if (!b || !b->IsEnabled()) continue;
        if (rb->type_ == RigidbodyType2D::Static) continue;
        if (rb->following_) {
            // The node leads a following body: keep the node, give back the code's velocity.
            rb->following_ = false;
            b->SetLinearVelocity(B2(rb->kinematicVelocity_));
            b->SetAngularVelocity(rb->kinematicAngularVelocity_ * kDeg2Rad);
            continue;
        }
        bool awake = b->IsAwake();
        bool moves = rb->type_ == RigidbodyType2D::Dynamic || rb->kinematicVelocity_ != Vec2{} ||
                     rb->kinematicAngularVelocity_ != 0;
        // A body that fell asleep in this step is written once more, since wasAwake_ is still
        // true; after that its node is left alone. A kinematic body without a velocity of its own
        // is not written either, as its node sets the pose.
        if (!moves || (!awake && !rb->wasAwake_)) {
            rb->wasAwake_ = awake;
            continue;
        }
        rb->wasAwake_ = awake;
        Node* n = rb->GetNode();
        WritePose(rb, V2(b->GetPosition()), b->GetAngle());
        // Marks the write as the world's own, or the next SyncBodiesFromNodes would push the pose
        // back and wake the body.
        rb->syncedVersion_ = n->TransformVersion();
        // Colliders on or below the node moved with it, so their versions are brought up to date
        // too.
        for (Collider2D* c : rb->colliders_) c->syncedVersion_ = c->GetNode()->TransformVersion();
    }
}

// Sets the node's world position and rotation from a body pose. The position goes through the
// parent's space, and the node's local z stays as it was.
void PhysicsWorld::WritePose(Rigidbody2D* rb, Vec2 position, float radians) {
    Node* n = rb->GetNode();
    Node* parent = n->Parent();
    Vec2 local = parent ? parent->InverseTransformPoint(position) : position;
    n->SetLocalPosition({local, n->LocalPosition().z});
    n->SetRotation(radians * kRad2Deg);
}

// ---- drawing between steps ----

void PhysicsWorld::KeepPreviousPoses() {
    // After the nodes' moves reached the bodies: a body that code put somewhere is not swept there.
    for (Rigidbody2D* rb : bodies_) {
        b2Body* b = rb->body_;
        if (!b || rb->type_ != RigidbodyType2D::Dynamic) continue;
        // After the step this is the pose the body started from, and Render blends from it to the
        // current one.
        rb->previousPosition_ = V2(b->GetPosition());
        rb->previousAngle_ = b->GetAngle();
        rb->hasPrevious_ = true;
    }
}

// Poses the nodes of interpolated dynamic bodies between their last two physics poses. From x = 1
// to x = 2 with a fraction of 0.25, the node is shown at 1.25. EndFrame has to follow, so that
// other code finds the simulated pose again.
void PhysicsWorld::Render() {
    Engine* engine = Engine::Current();
    if (!engine) return;
    float t = engine->GetClock().FixedStepFraction();
    for (Rigidbody2D* rb : bodies_) {
        b2Body* b = rb->body_;
        if (!b || !b->IsEnabled() || rb->type_ != RigidbodyType2D::Dynamic || !rb->interpolate_ ||
            !rb->hasPrevious_)
            continue;
        Node* n = rb->GetNode();
        if (n->TransformVersion() != rb->syncedVersion_) continue;  // moved by code since the step
        Vec2 position = V2(b->GetPosition());
        float angle = b->GetAngle();
        if (position == rb->previousPosition_ && angle == rb->previousAngle_) continue;  // at rest
        // The local values are kept as they are, so that restoring them brings no rounding from a
        // trip through world space.
        rb->heldLocalPosition_ = n->LocalPosition();
        rb->heldLocalRotation_ = n->LocalRotation();
        rb->versionBeforeBlend_ = n->TransformVersion();
        WritePose(rb, rb->previousPosition_ + (position - rb->previousPosition_) * t,
                  rb->previousAngle_ + WrapRadians(angle - rb->previousAngle_) * t);
        rb->versionAfterBlend_ = n->TransformVersion();
        rb->showsBlend_ = true;
    }
}

void PhysicsWorld::EndFrame() {
    for (Rigidbody2D* rb : bodies_) {
        if (!rb->showsBlend_) continue;
        rb->showsBlend_ = false;
        Node* n = rb->GetNode();
        // The newer pose is kept, and as its version differs from syncedVersion_, the next step
        // takes it into the body.
        if (n->TransformVersion() != rb->versionAfterBlend_) continue;  // moved while drawing: theirs
        n->SetLocalPosition(rb->heldLocalPosition_);
        n->SetLocalRotation(rb->heldLocalRotation_);
        // Only our own writes are forgiven: a collider node that code moved stays out of step.
        uint64_t ours = n->TransformVersion() - rb->versionBeforeBlend_;
        // Adding the difference keeps earlier mismatches. If the version was 10 before the blend
        // and is 14 now, ours is 4: a body synced at 10 reaches 14 and matches, while a collider
        // one version behind its node stays one behind.
        rb->syncedVersion_ += ours;
        for (Collider2D* c : rb->colliders_) c->syncedVersion_ += ours;  // all on the node or below it
    }
}

// The order matters: colliders and joints that had to wait are made first, node moves reach the
// bodies before the start poses are kept, and both precede Step.
void PhysicsWorld::FixedStep(float dt) {
    RunDeferred();
    MakeWaitingJoints();
    SyncBodiesFromNodes(dt);
    KeepPreviousPoses();
    buoyancy_->Apply(*world_, effectors_);
    world_->Step(dt, velocityIterations, positionIterations);
    ++steps_;
    // The world is unlocked again, so changes put off during the step take effect before the
    // trigger overlaps are looked for.
    RunDeferred();
    triggers_->Update(*world_, colliders_, *contacts_);
    // Comes before Dispatch, so that handlers find the nodes where the step left them.
    WriteBodiesToNodes();
    // Runs after the overlap pass, so contact and overlap changes of one step are reported
    // together. The reports are complete before the first handler runs.
    contacts_->Collect();
    contacts_->Dispatch();
}

// ---- queries ----

RaycastHit2D PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, const QueryFilter& filter) {
    // Queries look at the Box2D world as it stands; a node moved since the last step is found at
    // its old place until SyncBodiesFromNodes has run.
    return WorldQueries(*world_).Raycast(origin, direction, distance, filter);
}

Collider2D* PhysicsWorld::OverlapPoint(Vec2 point, const QueryFilter& filter) {
    return WorldQueries(*world_).OverlapPoint(point, filter);
}

bool PhysicsWorld::IsTouching(const Collider2D& a, const Collider2D& b) const {
    return contacts_->IsTouching(a, b);
}

long long PhysicsWorld::EventsDispatched() const {
    return contacts_->EventsDispatched();
}

}  // namespace eng
