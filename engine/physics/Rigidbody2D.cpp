/*
 * Keeps one Box2D body in line with a component's settings, and lets game code push and read it.
 * The setters store their value first and then apply it if the body exists, so a setting made
 * early is not lost. Awake asks the world for the body, OnDisable only switches it off, and
 * OnDestroy removes it after letting its colliders go. Callers use degrees and Box2D radians, so
 * angles are converted here.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/Box2dConvert.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

namespace {
b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        default:
            return b2_dynamicBody;
    }
}
}  // namespace

Rigidbody2D::~Rigidbody2D() {
    // OnDestroy leaves world_ set, so RemoveBody can run a second time here and has to accept a
    // body it no longer lists.
    if (world_) world_->RemoveBody(this);
}

void Rigidbody2D::Awake() {
    Engine* e = Engine::Current();
    if (!e) return;
    world_ = &e->GetSystem<PhysicsWorld>();
    world_->EnsureBody(this);
    // Colliders below that were made before this body hang on static bodies of their own.
    world_->ReattachBelow(GetNode());
}

void Rigidbody2D::OnEnable() {
    if (!world_) return;
    if (b2Body* b = world_->EnsureBody(this)) b->SetEnabled(true);
}

void Rigidbody2D::OnDisable() {
    if (body_) body_->SetEnabled(false);
}

void Rigidbody2D::OnDestroy() {
    if (!world_) return;
    // Colliders that live on keep working on the next body up, or on static bodies of their own.
    std::vector<Ref<Collider2D>> survivors;
    // Walks a copy, since detaching may change colliders_. Survivors are attached only once body_
    // is null and the world has dropped this component, so that none lands on the body being
    // removed.
    for (Collider2D* c : std::vector<Collider2D*>(colliders_)) {
        world_->DetachCollider(c);
        if (!c->IsDestroyRequested() && c->IsActiveAndEnabled()) survivors.emplace_back(c);
    }
    if (body_) world_->Box2DWorld().DestroyBody(body_);
    body_ = nullptr;
    world_->RemoveBody(this);
    for (auto& r : survivors)
        if (Collider2D* c = r.Get()) world_->AttachCollider(c);
}

void Rigidbody2D::ApplySettings() {
    if (!body_) return;
    body_->SetGravityScale(gravityScale_);
    body_->SetLinearDamping(drag_);
    body_->SetAngularDamping(angularDrag_);
    body_->SetFixedRotation(freezeRotation_);
    body_->SetBullet(bullet_);
}

void Rigidbody2D::ApplyMass() {
    if (!body_ || body_->GetType() != b2_dynamicBody) return;
    // Starts again from the shapes, so an earlier fixed mass, centre or inertia does not carry
    // over when it is changed or switched off.
    body_->ResetMassData();
    if (autoMass_ && inertia_ <= 0) return;
    b2MassData md;
    body_->GetMassData(&md);
    float target = autoMass_ ? md.mass : std::max(mass_, 1e-6f);
    bool hasShapes = md.mass > 0;
    if (hasShapes) {
        // Inertia scales with mass: shapes of mass 2 and inertia 0.5 set to mass 6 give k = 3 and
        // inertia 1.5.
        float k = target / md.mass;
        md.I *= k;
    } else {
        md.I = 0;  // no shapes with area: a point mass that does not turn
        md.center = b2Vec2_zero;
        if (autoMass_) target = 1;  // Box2D's own mass for a body without shapes
    }
    md.mass = target;
    if (centerOfMass_ && hasShapes && !autoMass_) {
        // b2MassData's inertia is about the body's origin: moved with the centre.
        b2Vec2 c(centerOfMass_->x, centerOfMass_->y);
        md.I += md.mass * (b2Dot(c, c) - b2Dot(md.center, md.center));
        md.center = c;
    }
    // Box2D takes the inertia about the body's origin.
    if (inertia_ > 0) md.I = inertia_ + target * b2Dot(md.center, md.center);
    body_->SetMassData(&md);
}

void Rigidbody2D::SetCenterOfMass(Vec2 local) {
    centerOfMass_ = local;
    ApplyMass();
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == type_) return;
    type_ = type;
    if (!body_) return;
    body_->SetType(ToB2(type));
    // Box2D recomputes the mass from the shapes when the type changes, so a fixed mass or inertia
    // has to be put back.
    ApplyMass();
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale_ = scale;
    ApplySettings();
}
void Rigidbody2D::SetDrag(float drag) {
    drag_ = std::max(0.0f, drag);
    ApplySettings();
}
void Rigidbody2D::SetAngularDrag(float drag) {
    angularDrag_ = std::max(0.0f, drag);
    ApplySettings();
}
void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    ApplySettings();
}
void Rigidbody2D::SetBullet(bool bullet) {
    bullet_ = bullet;
    ApplySettings();
}
void Rigidbody2D::SetUseAutoMass(bool autoMass) {
    autoMass_ = autoMass;
    ApplyMass();
}
void Rigidbody2D::SetInertia(float inertia) {
    // NaN, infinity and negative values become 0, which hands the inertia back to the shapes.
    inertia_ = std::isfinite(inertia) ? std::max(0.0f, inertia) : 0.0f;
    ApplyMass();
}
void Rigidbody2D::SetMass(float mass) {
    mass_ = std::max(mass, 1e-6f);
    autoMass_ = false;
    ApplyMass();
}

float Rigidbody2D::Mass() const {
    return body_ ? body_->GetMass() : (autoMass_ ? 0.0f : mass_);
}
float Rigidbody2D::Inertia() const {
    if (!body_) return 0;
    b2Vec2 c = body_->GetLocalCenter();
    // Box2D gives the inertia about the body's origin; taking off mass times squared centre
    // distance leaves that about the centre.
    return body_->GetInertia() - body_->GetMass() * b2Dot(c, c);
}
Vec2 Rigidbody2D::WorldCenterOfMass() const {
    return body_ ? V2(body_->GetWorldCenter()) : Position();
}

Vec2 Rigidbody2D::Velocity() const {
    return body_ ? V2(body_->GetLinearVelocity()) : pendingVelocity_;
}
void Rigidbody2D::SetVelocity(Vec2 v) {
    pendingVelocity_ = v;
    // Kept apart from the body's own velocity, which is replaced while a kinematic body sweeps to
    // its node and restored from here afterwards.
    if (type_ == RigidbodyType2D::Kinematic) kinematicVelocity_ = v;
    if (body_) body_->SetLinearVelocity(B2(v));
}
float Rigidbody2D::AngularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kRad2Deg : pendingAngularVelocity_;
}
void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    pendingAngularVelocity_ = degreesPerSecond;
    if (type_ == RigidbodyType2D::Kinematic) kinematicAngularVelocity_ = degreesPerSecond;
    if (body_) body_->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}
Vec2 Rigidbody2D::GetPointVelocity(Vec2 worldPoint) const {
    return body_ ? V2(body_->GetLinearVelocityFromWorldPoint(B2(worldPoint))) : pendingVelocity_;
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    // Forces on a missing or disabled body are dropped, not stored. A force adds up until the next
    // step, while an impulse changes the velocity at once; both wake a sleeping body.
    if (!body_ || !body_->IsEnabled()) return;
    if (mode == ForceMode2D::Force)
        body_->ApplyForceToCenter(B2(force), true);
    else
        body_->ApplyLinearImpulseToCenter(B2(force), true);
}
void Rigidbody2D::AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode) {
    if (!body_ || !body_->IsEnabled()) return;
    if (mode == ForceMode2D::Force)
        body_->ApplyForce(B2(force), B2(worldPoint), true);
    else
        body_->ApplyLinearImpulse(B2(force), B2(worldPoint), true);
}
void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!body_ || !body_->IsEnabled()) return;
    if (mode == ForceMode2D::Force)
        body_->ApplyTorque(torque, true);
    else
        body_->ApplyAngularImpulse(torque, true);
}

Vec2 Rigidbody2D::Position() const {
    if (body_) return V2(body_->GetPosition());
    return GetNode() ? GetNode()->Position().xy() : Vec2{};
}
float Rigidbody2D::Rotation() const {
    if (body_) return body_->GetAngle() * kRad2Deg;
    return GetNode() ? GetNode()->Rotation() : 0.0f;
}
float Rigidbody2D::InterpolatedRotation() const {
    if (!body_ || !hasPrevious_ || !interpolate_ || type_ != RigidbodyType2D::Dynamic) return Rotation();
    Engine* e = Engine::Current();
    float t = e ? e->GetClock().FixedStepFraction() : 1.0f;
    float angle = body_->GetAngle();
    // The shorter way between the two steps, as the drawn node takes it.
    float turn = std::remainder(angle - previousAngle_, 2 * kPi);
    // At t = 1 this is the last step's angle, at t = 0 the one before. From 170 to -170 degrees
    // the turn is 20, not -340, so t = 0.25 gives -170 - 15 = -185, the same heading as 175.
    return (angle - turn * (1 - t)) * kRad2Deg;
}
bool Rigidbody2D::IsAwake() const {
    return body_ && body_->IsAwake();
}
void Rigidbody2D::WakeUp() {
    if (body_) body_->SetAwake(true);
}

}  // namespace eng
