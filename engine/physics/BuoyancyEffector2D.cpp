#include "engine/physics/BuoyancyEffector2D.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

BuoyancyEffector2D::~BuoyancyEffector2D() {
    if (world_) world_->RemoveEffector(this);
}

void BuoyancyEffector2D::OnEnable() {
    if (Engine* e = Engine::Current()) e->GetSystem<PhysicsWorld>().AddEffector(this);
}

void BuoyancyEffector2D::OnDisable() {
    if (world_) world_->RemoveEffector(this);
}

float BuoyancyEffector2D::SurfaceWorldY() const {
    return GetNode()->TransformPoint({0, surfaceLevel_}).y;
}

BuoyancyEffector2D::Conditions BuoyancyEffector2D::CurrentConditions(float surfaceWorldY,
                                                                     Vec2 gravity) const {
    Conditions c;
    c.valid = true;
    c.surfaceY = surfaceWorldY;
    Vec3 p = GetNode()->Position();
    c.x = p.x;
    c.y = p.y;
    c.rotation = GetNode()->Rotation();
    c.density = density_;
    c.linearDrag = linearDrag_;
    c.angularDrag = angularDrag_;
    c.flowAngle = flowAngle_;
    c.flowMagnitude = flowMagnitude_;
    c.flowVariation = flowVariation_;
    c.gravity = gravity;
    return c;
}

bool BuoyancyEffector2D::Conditions::SameAs(const Conditions& o) const {
    auto near = [](float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; };
    // 1e-4 units and a hundredth of a degree: below what a resting body would notice, above the
    // rounding of a node that is placed again every frame. Drift below them adds up against the
    // conditions of the last wake, so a slow change still wakes the bodies in the end.
    constexpr float kPlace = 1e-4f, kTurn = 1e-2f;
    return valid && o.valid && near(surfaceY, o.surfaceY, kPlace) && near(x, o.x, kPlace) &&
           near(y, o.y, kPlace) && near(rotation, o.rotation, kTurn) && density == o.density &&
           linearDrag == o.linearDrag && angularDrag == o.angularDrag && flowAngle == o.flowAngle &&
           flowMagnitude == o.flowMagnitude && flowVariation == o.flowVariation && gravity == o.gravity;
}

}  // namespace eng
