#pragma once
// The engine's 2D physics: one Box2D world, reached as Engine::GetSystem<PhysicsWorld>().
//
// Each fixed step, after every component's FixedUpdate (the liquid's springs run there):
//   1. kinematic and static bodies catch up with nodes that code moved; shapes whose node
//      changed are rebuilt;
//   2. the buoyancy areas apply their forces;
//   3. Box2D steps;
//   4. triggers on kinematic and static bodies are tested by shape overlap against kinematic
//      and static shapes (Box2D makes no contacts between two non-dynamic bodies; two static
//      ones, as with Box2D, never meet);
//   5. dynamic bodies write their pose to their nodes;
//   6. the step's contact begin / end and trigger enter / leave reach the components.
//
// Drawing: in the Render phase (before the renderer) the nodes of interpolated dynamic bodies are
// given the pose blended between the last two steps; in EndFrame they get their physics pose back,
// so nothing outside drawing ever sees the blend. A node moved by code since the last step is
// drawn where the code put it.
//
// The roles live apart: ContactRecorder (Box2D's listener, the pairs and their reports),
// BuoyancySolver (step 2), TriggerOverlaps (step 4), WorldQueries (ray casts and point queries).
//
// Box2D's callbacks only record. A contact or trigger pair is reported when its touching state
// at the end of a step differs from what was last reported, so a fixture rebuilt outside the
// step (a resize) raises no leave and enter. Reports naming an object that is gone or being
// destroyed are dropped, which also means tearing a scene down raises none. Bodies and fixtures
// are never made or destroyed while Box2D is inside its step: such requests wait for its end.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsTypes.h"

class b2World;
class b2Body;
class b2Fixture;

namespace eng {

class Collider2D;
class Rigidbody2D;
class BuoyancyEffector2D;
class BuoyancySolver;
class ContactRecorder;
class HingeJoint2D;
class JointFarewell;
class TriggerOverlaps;

class PhysicsWorld : public System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    int Order() const override { return -100; }
    void FixedStep(float dt) override;
    void Render() override;
    void EndFrame() override;

    Vec2 Gravity() const;
    void SetGravity(Vec2 gravity);
    int velocityIterations = 8;
    int positionIterations = 3;
    // A kinematic body whose node jumped further than this in one step (or turned more than
    // kinematicTeleportDegrees) is put there at once instead of sweeping through what it touches.
    float kinematicTeleportDistance = 0.5f;
    float kinematicTeleportDegrees = 30.0f;

    // The first collider along the ray, filtered; a collider that contains the ray's start is hit
    // at distance 0 (something already covering the start counts first).
    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, const QueryFilter& filter = {});
    // A collider containing the point, filtered; null if none.
    Collider2D* OverlapPoint(Vec2 point, const QueryFilter& filter = {});
    // The two colliders touched (a contact or a trigger overlap) at the end of the last step, as
    // reported to components; false when either is disabled or gone.
    bool IsTouching(const Collider2D& a, const Collider2D& b) const;

    long long StepCount() const { return steps_; }
    // Reports handed to components so far (enters and leaves of contacts and triggers).
    long long EventsDispatched() const;
    b2World& Box2DWorld() { return *world_; }

private:
    friend class Rigidbody2D;
    friend class Collider2D;
    friend class BuoyancyEffector2D;
    friend class HingeJoint2D;

    // Components call these.
    void AddBody(Rigidbody2D* rb);
    void RemoveBody(Rigidbody2D* rb);
    b2Body* EnsureBody(Rigidbody2D* rb);
    void AttachCollider(Collider2D* c);
    void DetachCollider(Collider2D* c);
    void RebuildCollider(Collider2D* c);
    void ReattachBelow(Node* node);
    void AddEffector(BuoyancyEffector2D* e);
    void RemoveEffector(BuoyancyEffector2D* e);
    void ForgetCollider(Collider2D* c);
    void AddJoint(HingeJoint2D* j);
    void RemoveJoint(HingeJoint2D* j);
    // Makes the Box2D joint when the hinge is wanted and both bodies exist; false otherwise.
    bool MakeJoint(HingeJoint2D* j);
    void BreakJoint(HingeJoint2D* j);
    void MakeWaitingJoints();
    // A static body at the origin that hinges without a connected body hang on.
    b2Body* Ground();

    void SyncBodiesFromNodes(float dt);
    void KeepPreviousPoses();
    void WriteBodiesToNodes();
    void WritePose(Rigidbody2D* rb, Vec2 position, float radians);
    void RunDeferred();
    bool Locked() const;

    std::unique_ptr<b2World> world_;
    std::unique_ptr<ContactRecorder> contacts_;  // Box2D's listener; pairs, reports
    std::unique_ptr<BuoyancySolver> buoyancy_;   // forces of the buoyancy areas
    std::unique_ptr<TriggerOverlaps> triggers_;  // shape overlaps of non-dynamic triggers
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    std::vector<BuoyancyEffector2D*> effectors_;
    std::vector<HingeJoint2D*> joints_;
    std::unique_ptr<JointFarewell> jointFarewell_;  // hears of joints Box2D removes with a body
    b2Body* ground_ = nullptr;
    std::vector<Ref<Collider2D>> deferred_;  // attach or rebuild asked for inside the step
    long long steps_ = 0;
};

}  // namespace eng
