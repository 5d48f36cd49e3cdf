#pragma once
// Ray casts and point queries over the physics world's shapes (internal to engine/physics;
// PhysicsWorld::Raycast and OverlapPoint are the public doors). Only colliders that are enabled
// and pass the filter are seen.
#include "engine/physics/PhysicsTypes.h"

class b2World;

namespace eng {

class WorldQueries {
public:
    explicit WorldQueries(b2World& world) : world_(world) {}
    // The first collider along the ray; one that contains the ray's start is hit at distance 0.
    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, const QueryFilter& filter) const;
    // A collider containing the point; null if none.
    Collider2D* OverlapPoint(Vec2 point, const QueryFilter& filter) const;

private:
    b2World& world_;
};

}  // namespace eng
