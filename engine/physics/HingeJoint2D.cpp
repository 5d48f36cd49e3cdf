/*
 * Keeps a hinge's settings in the component and passes them on to a Box2D revolute joint that
 * PhysicsWorld makes and destroys. Awake registers the hinge, and enabling or disabling it makes
 * or breaks the joint. Anchors, the connected body and the collision flag are fixed when a joint
 * is made, so their setters go through Remake, while limits and motor are written to the live
 * joint by ApplySettings.
 */
#include "engine/physics/HingeJoint2D.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace eng {

HingeJoint2D::~HingeJoint2D() {
    if (world_) world_->RemoveJoint(this);
}

void HingeJoint2D::Awake() {
    Engine* e = Engine::Current();
    if (!e) return;
    world_ = &e->GetSystem<PhysicsWorld>();
    world_->AddJoint(this);
}

void HingeJoint2D::OnEnable() {
    if (world_) world_->MakeJoint(this);
}

void HingeJoint2D::OnDisable() {
    if (world_) world_->BreakJoint(this);
}

void HingeJoint2D::OnDestroy() {
    if (world_) world_->RemoveJoint(this);
    // Cleared so that the destructor does not remove the hinge a second time.
    world_ = nullptr;
}

void HingeJoint2D::Remake() {
    if (!world_) return;
    world_->BreakJoint(this);
    world_->MakeJoint(this);
}

void HingeJoint2D::ApplySettings() {
    auto* j = static_cast<b2RevoluteJoint*>(joint_);
    // Without a joint the values just stay in the fields, and MakeJoint copies them into the next
    // one.
    if (!j) return;
    j->EnableLimit(useLimits_);
    j->SetLimits(lowerAngle_ * kDeg2Rad, upperAngle_ * kDeg2Rad);
    j->EnableMotor(useMotor_);
    j->SetMotorSpeed(motorSpeed_ * kDeg2Rad);
    j->SetMaxMotorTorque(maxMotorTorque_);
    // Body B is this node's body; asleep, it would not answer to the new settings.
    j->GetBodyB()->SetAwake(true);
}

Rigidbody2D* HingeJoint2D::ConnectedBody() const {
    return connectedBody_.Get();
}

void HingeJoint2D::SetConnectedBody(Rigidbody2D* body) {
    connectedBody_ = body;
    // Tells a null given on purpose, which pins to the world, from a body destroyed later.
    hasConnectedBody_ = body != nullptr;
    lossReported_ = false;
    Remake();
}

void HingeJoint2D::SetAnchor(Vec2 anchor) {
    anchor_ = anchor;
    Remake();
}

void HingeJoint2D::SetAutoConfigureConnectedAnchor(bool automatic) {
    autoConnectedAnchor_ = automatic;
    Remake();
}

void HingeJoint2D::SetConnectedAnchor(Vec2 anchor) {
    connectedAnchor_ = anchor;
    // Has to precede Remake, or MakeJoint would overwrite the anchor just given.
    autoConnectedAnchor_ = false;
    Remake();
}

void HingeJoint2D::SetEnableCollision(bool collide) {
    enableCollision_ = collide;
    Remake();
}

void HingeJoint2D::SetUseLimits(bool use) {
    useLimits_ = use;
    ApplySettings();
}

void HingeJoint2D::SetLimits(float lowerDegrees, float upperDegrees) {
    // SetLimits(30, -10) stores -10 and 30, since Box2D requires lower <= upper.
    lowerAngle_ = std::min(lowerDegrees, upperDegrees);
    upperAngle_ = std::max(lowerDegrees, upperDegrees);
    ApplySettings();
}

void HingeJoint2D::SetUseMotor(bool use) {
    useMotor_ = use;
    ApplySettings();
}

void HingeJoint2D::SetMotorSpeed(float degreesPerSecond) {
    motorSpeed_ = degreesPerSecond;
    ApplySettings();
}

void HingeJoint2D::SetMaxMotorTorque(float torque) {
    maxMotorTorque_ = std::max(0.0f, torque);
    ApplySettings();
}

float HingeJoint2D::JointAngle() const {
    return joint_ ? static_cast<b2RevoluteJoint*>(joint_)->GetJointAngle() * kRad2Deg : 0.0f;
}

float HingeJoint2D::JointSpeed() const {
    return joint_ ? static_cast<b2RevoluteJoint*>(joint_)->GetJointSpeed() * kRad2Deg : 0.0f;
}

}  // namespace eng
