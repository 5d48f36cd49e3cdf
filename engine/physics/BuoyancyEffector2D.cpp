#include "engine/physics/BuoyancyEffector2D.h"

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

}  // namespace eng
