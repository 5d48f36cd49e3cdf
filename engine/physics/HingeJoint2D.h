#pragma once
// A hinge (Box2D's revolute joint): the body on this node and a connected body share one point
// and turn freely about it, or within limits, or driven by a motor. Without a connected body the
// hinge pins the body to a fixed point of the world, as an axle holds a wheel.
//
// The anchor is in the frame of this node's body (position and rotation, no scale). The
// connected anchor is in the connected body's frame, or in the world without one; by default it
// is worked out when the joint is made, so that the joint starts where the anchor already is.
//
// The joint exists while the hinge is enabled and active and both bodies exist; one that cannot
// be made yet (a body still to come, or inside the physics step) is made before the next step.
// When the connected body is destroyed, the hinge holds nothing from then on (with a log line)
// rather than pinning its body to the world in its place; setting another connected body joins
// it again.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class b2Joint;

namespace eng {

class PhysicsWorld;
class Rigidbody2D;

class HingeJoint2D : public Component {
public:
    HingeJoint2D() = default;
    ~HingeJoint2D() override;

    // The body on the other side; null pins this node's body to the world.
    Rigidbody2D* ConnectedBody() const;
    void SetConnectedBody(Rigidbody2D* body);

    Vec2 Anchor() const { return anchor_; }
    void SetAnchor(Vec2 anchor);
    bool AutoConfigureConnectedAnchor() const { return autoConnectedAnchor_; }
    void SetAutoConfigureConnectedAnchor(bool automatic);
    // The anchor on the other side, as last given or as worked out when the joint was made.
    Vec2 ConnectedAnchor() const { return connectedAnchor_; }
    // Also switches the automatic connected anchor off.
    void SetConnectedAnchor(Vec2 anchor);

    // Whether the two bodies joined still collide with each other (off by default).
    bool EnableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool collide);

    // Limits of the joint angle, in degrees counter-clockwise from the angle at which it was
    // made; a reversed pair is put in order.
    bool UseLimits() const { return useLimits_; }
    void SetUseLimits(bool use);
    float LowerAngle() const { return lowerAngle_; }
    float UpperAngle() const { return upperAngle_; }
    void SetLimits(float lowerDegrees, float upperDegrees);

    // A motor that drives the joint towards MotorSpeed (degrees per second) with at most
    // MaxMotorTorque (N·m); a motor with a speed of 0 acts as friction on the axle.
    bool UseMotor() const { return useMotor_; }
    void SetUseMotor(bool use);
    float MotorSpeed() const { return motorSpeed_; }
    void SetMotorSpeed(float degreesPerSecond);
    float MaxMotorTorque() const { return maxMotorTorque_; }
    void SetMaxMotorTorque(float torque);

    // This body's angle relative to the other side since the joint was made (degrees), and its
    // rate (degrees per second); 0 while there is no joint.
    float JointAngle() const;
    float JointSpeed() const;

    // True while the Box2D joint exists.
    bool IsJoined() const { return joint_ != nullptr; }
    b2Joint* Box2DJoint() const { return joint_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class JointFarewell;
    // The joint is made again with the current settings (anchors, bodies, collision).
    void Remake();
    // Limits and motor written to the joint that exists.
    void ApplySettings();

    PhysicsWorld* world_ = nullptr;
    b2Joint* joint_ = nullptr;
    Ref<Rigidbody2D> connectedBody_;
    bool hasConnectedBody_ = false;  // a body was given, so its loss must not pin to the world
    bool lossReported_ = false;
    Vec2 anchor_;
    Vec2 connectedAnchor_;
    bool autoConnectedAnchor_ = true;
    bool enableCollision_ = false;
    bool useLimits_ = false;
    float lowerAngle_ = 0;
    float upperAngle_ = 0;
    bool useMotor_ = false;
    float motorSpeed_ = 0;
    float maxMotorTorque_ = 0;
};

}  // namespace eng
