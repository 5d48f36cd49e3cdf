#pragma once
// A physical body on a node. Colliders on the same node and on nodes below it (down to the next
// body) are its shapes. Dynamic bodies write their pose to the node after every step; kinematic
// bodies follow their node (moved by code), reaching the node's pose over one step so that they
// push what they touch; static bodies jump to their node when it moves.
//
// Physics steps at a fixed rate, drawing at the display's. While the frame is drawn, the node of
// an interpolated dynamic body shows the pose blended between its last two steps by how far the
// clock has come towards the next step (Clock::FixedStepFraction); the rest of the frame the node
// holds the physics pose, so game code, colliders and kinematic bodies below it read that one.
//
// Settings may be written before the body exists (inactive node, open scene batch); they are
// applied when it is made. Forces and impulses on a body that does not exist are ignored.
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

class b2Body;

namespace eng {

class Collider2D;
class PhysicsWorld;

class Rigidbody2D : public Component {
public:
    Rigidbody2D() = default;
    explicit Rigidbody2D(RigidbodyType2D type) : type_(type) {}
    ~Rigidbody2D() override;

    RigidbodyType2D BodyType() const { return type_; }
    void SetBodyType(RigidbodyType2D type);

    float GravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    // Linear and angular damping rates (1/s), Box2D style.
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool FreezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);
    // Continuous collision against other dynamic bodies (fast small items).
    bool IsBullet() const { return bullet_; }
    void SetBullet(bool bullet);

    // Mass from the colliders' densities (the default), or a fixed mass that keeps the
    // colliders' centre and distribution.
    bool UseAutoMass() const { return autoMass_; }
    void SetUseAutoMass(bool autoMass);
    float Mass() const;
    void SetMass(float mass);  // also switches auto mass off
    float Inertia() const;     // about the centre of mass
    // A fixed rotational inertia about the centre of mass, for a body whose turn should not
    // follow its shapes (or that has none, such as a wheel on a hinge); 0 (the default) takes
    // it from the shapes. A body without shapes and without it does not turn.
    void SetInertia(float inertia);
    // With a fixed mass, where the mass is centred, in the body's local units, in place of the
    // colliders' centroid (a weighted end: a straw that floats foot down). The turning inertia
    // about the centre stays the colliders' (or the fixed one).
    void SetCenterOfMass(Vec2 local);
    Vec2 WorldCenterOfMass() const;

    // World velocity of the body's origin, and spin in degrees per second (counter-clockwise).
    Vec2 Velocity() const;
    void SetVelocity(Vec2 v);
    float AngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    // World velocity of the body's material at a world point, spin included.
    Vec2 GetPointVelocity(Vec2 worldPoint) const;

    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    // Torque in N·m (radian based), counter-clockwise positive.
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    // Pose of the body in the world (rotation in degrees).
    Vec2 Position() const;
    float Rotation() const;
    // The rotation the body is drawn at this frame (between its last two steps when it is
    // interpolated), for a view that shows the body's turn on another node.
    float InterpolatedRotation() const;
    bool IsAwake() const;
    void WakeUp();

    // Drawn between its last two steps (dynamic bodies only; on by default). Off, the node shows
    // the pose of the last step.
    bool Interpolate() const { return interpolate_; }
    void SetInterpolate(bool on) { interpolate_ = on; }

    // The colliders currently attached (valid for one call).
    const std::vector<Collider2D*>& AttachedColliders() const { return colliders_; }
    // Box2D's body, null while it does not exist; for tests and tools.
    b2Body* Box2DBody() const { return body_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class Collider2D;
    void ApplyMass();
    void ApplySettings();

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    std::optional<Vec2> centerOfMass_;
    std::vector<Collider2D*> colliders_;
    RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
    float gravityScale_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool freezeRotation_ = false;
    bool bullet_ = false;
    bool autoMass_ = true;
    float mass_ = 1;
    float inertia_ = 0;  // fixed inertia about the centre of mass; 0 from the shapes
    // Values held while there is no body.
    Vec2 pendingVelocity_;
    float pendingAngularVelocity_ = 0;
    // Node transform version after the world last wrote the pose or followed the node.
    uint64_t syncedVersion_ = 0;
    // Velocity a kinematic body had from code, restored after a step spent following its node.
    Vec2 kinematicVelocity_;
    float kinematicAngularVelocity_ = 0;
    bool following_ = false;  // a kinematic body sweeping to its node this step
    bool wasAwake_ = false;   // awake after the previous step (its last move still to be written)
    bool registered_ = false;
    // Interpolation: the pose before the last step, and the node's own transform held while the
    // blended pose is drawn.
    bool interpolate_ = true;
    bool hasPrevious_ = false;
    Vec2 previousPosition_;
    float previousAngle_ = 0;  // radians
    bool showsBlend_ = false;
    Vec3 heldLocalPosition_;
    float heldLocalRotation_ = 0;
    uint64_t versionBeforeBlend_ = 0;
    uint64_t versionAfterBlend_ = 0;
};

}  // namespace eng
