/*
 * Answers ray casts and point queries against the Box2D world, giving back colliders instead of
 * fixtures. Both queries put each candidate through the same filter. A ray cast first asks the
 * point query about its start, and only casts when nothing covers it.
 */
#include "engine/physics/WorldQueries.h"

#include <box2d/box2d.h>

#include "engine/core/Node.h"
#include "engine/physics/Box2dConvert.h"
#include "engine/physics/Collider2D.h"

namespace eng {

namespace {
bool PassesFilter(const Collider2D* c, const b2Fixture* f, const QueryFilter& filter) {
    if (!c || !c->IsActiveAndEnabled()) return false;
    if (!filter.hitTriggers && f->IsSensor() && c != filter.alsoTrigger) return false;
    int layer = c->GetNode()->Layer();
    // The range check keeps the shift valid for a 32-bit mask; layer 3 tests bit value 8.
    if (layer < 0 || layer > 31 || !(filter.layerMask & (1u << layer))) return false;
    float z = c->GetNode()->Position().z;
    return z >= filter.minDepth && z <= filter.maxDepth;
}
}  // namespace

RaycastHit2D WorldQueries::Raycast(Vec2 origin, Vec2 direction, float distance,
                                   const QueryFilter& filter) const {
    RaycastHit2D best;
    Vec2 dir = direction.Normalized();
    if (dir == Vec2{}) return best;
    // A collider that already covers the start counts first, at distance 0.
    if (Collider2D* inside = OverlapPoint(origin, filter)) {
        best.collider = inside;
        best.rigidbody = best.collider->AttachedRigidbody();
        best.point = origin;
        best.normal = -dir;
        return best;
    }
    // Box2D needs a ray of some length; written this way, the test turns away NaN too.
    if (!(distance > 0)) return best;
    struct Ray : b2RayCastCallback {
        const QueryFilter* filter;
        b2Fixture* fixture = nullptr;
        b2Vec2 point, normal;
        float fraction = 2;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
            // Returning -1 makes Box2D ignore this fixture and carry on with the ray unchanged.
            if (!PassesFilter(ColliderOf(f), f, *filter)) return -1;
            if (fr < fraction) {
                fixture = f;
                point = p;
                normal = n;
                fraction = fr;
            }
            // Cuts the ray at this hit, since fixtures arrive in no set order and a nearer one may
            // follow. A hit at fraction 0.25 of a ray 10 long ends up as distance 2.5.
            return fr;
        }
    } ray;
    ray.filter = &filter;
    world_.RayCast(&ray, B2(origin), B2(origin + dir * distance));
    if (ray.fixture) {
        best.collider = ColliderOf(ray.fixture);
        best.rigidbody = best.collider->AttachedRigidbody();
        best.point = V2(ray.point);
        best.normal = V2(ray.normal);
        best.fraction = ray.fraction;
        best.distance = ray.fraction * distance;
    }
    return best;
}

Collider2D* WorldQueries::OverlapPoint(Vec2 point, const QueryFilter& filter) const {
    struct Inside : b2QueryCallback {
        b2Vec2 p;
        const QueryFilter* filter;
        b2Fixture* found = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            if (!PassesFilter(ColliderOf(f), f, *filter) || !f->TestPoint(p)) return true;
            found = f;
            // Stops at the first match, so among several colliders over the point the query order
            // decides.
            return false;
        }
    } inside;
    inside.p = B2(point);
    inside.filter = &filter;
    b2AABB box;
    // The tiny box only gathers candidates; TestPoint above checks the exact point.
    box.lowerBound = inside.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = inside.p + b2Vec2(1e-4f, 1e-4f);
    world_.QueryAABB(&inside, box);
    return inside.found ? ColliderOf(inside.found) : nullptr;
}

}  // namespace eng
