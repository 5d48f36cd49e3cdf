/*
 * Applies lift, flow and drag to the bodies touching each active effector's area, as forces for
 * Box2D's next step to integrate. For each effector, touching fixtures are gathered from contact
 * lists into scratch_, then sorted so that one body's fixtures lie side by side. The main loop
 * walks them body by body: lift and flow act per fixture at its submerged centroid, then drag acts
 * once on the whole body. Only contacts that Box2D already reports as touching count, so a body is
 * first pushed in the pass after its contact was found.
 */
#include "engine/physics/BuoyancySolver.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/physics/Box2dConvert.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Submerged.h"

namespace eng {

namespace {
// Area and submerged part of one fixture's shape in world space.
void FixturePart(const b2Fixture* f, const b2Transform& xf, float surfaceY, float& area,
                 SubmergedPart& part) {
    const b2Shape* s = f->GetShape();
    if (s->GetType() == b2Shape::e_polygon) {
        auto* poly = static_cast<const b2PolygonShape*>(s);
        Vec2 pts[b2_maxPolygonVertices];
        // Box2D keeps vertices in body space while the surface is a world height, so they are
        // moved to the world before the cut.
        for (int i = 0; i < poly->m_count; ++i) pts[i] = V2(b2Mul(xf, poly->m_vertices[i]));
        area = PolygonAreaCentroid(pts, poly->m_count).area;
        part = SubmergedPolygon(pts, poly->m_count, surfaceY);
    } else if (s->GetType() == b2Shape::e_circle) {
        auto* circle = static_cast<const b2CircleShape*>(s);
        // A b2Transform only turns and moves, so the radius holds in world space too: 0.5 gives an
        // area of about 0.785.
        area = kPi * circle->m_radius * circle->m_radius;
        part = SubmergedCircle(V2(b2Mul(xf, circle->m_p)), circle->m_radius, surfaceY);
    } else {
        // Edges enclose no area, so they add nothing to the body's total.
        area = 0;
        part = {};
    }
}
}  // namespace

void BuoyancySolver::Apply(b2World& world, const std::vector<BuoyancyEffector2D*>& effectors) {
    if (effectors.empty()) return;
    b2Vec2 g = world.GetGravity();
    float gLen = g.Length();
    // Up is opposite to gravity: (0, -10) has length 10 and gives (0, 1). Zero gravity would
    // divide by zero; the fallback direction does not matter then, as the lift is scaled by gLen.
    b2Vec2 up = gLen > 0 ? (-1.0f / gLen) * g : b2Vec2(0, 1);
    for (BuoyancyEffector2D* e : effectors) {
        if (!e->IsActiveAndEnabled()) continue;
        Node* n = e->GetNode();
        // Solid fixtures of dynamic bodies touching any of the area's fixtures, once each.
        scratch_.clear();
        b2Body* areaBody = nullptr;
        for (size_t i = 0; i < n->ComponentCount(); ++i) {
            auto* area = dynamic_cast<Collider2D*>(n->ComponentAt(i));
            if (!area || !area->UsedByEffector() || !area->body_ || !area->IsActiveAndEnabled()) continue;
            areaBody = area->body_;
            for (b2ContactEdge* ce = area->body_->GetContactList(); ce; ce = ce->next) {
                b2Contact* ct = ce->contact;
                if (!ct->IsTouching()) continue;
                // The contact list belongs to the body, which may also carry fixtures of other
                // colliders; contacts that do not involve this area are passed over.
                b2Fixture* mine = ColliderOf(ct->GetFixtureA()) == area   ? ct->GetFixtureA()
                                  : ColliderOf(ct->GetFixtureB()) == area ? ct->GetFixtureB()
                                                                          : nullptr;
                if (!mine) continue;
                b2Fixture* other = mine == ct->GetFixtureA() ? ct->GetFixtureB() : ct->GetFixtureA();
                if (other->IsSensor() || other->GetBody()->GetType() != b2_dynamicBody) continue;
                scratch_.push_back(other);
            }
        }
        if (scratch_.empty()) continue;
        // Grouping by body lets the loop below treat a body's fixtures as one run, and it puts
        // duplicates side by side as std::unique needs. A fixture touching two shapes of the area
        // is listed twice and would otherwise be lifted twice.
        std::sort(scratch_.begin(), scratch_.end(), [](b2Fixture* x, b2Fixture* y) {
            return x->GetBody() != y->GetBody() ? x->GetBody() < y->GetBody() : x < y;
        });
        scratch_.erase(std::unique(scratch_.begin(), scratch_.end()), scratch_.end());

        float surfaceY = e->SurfaceWorldY();
        // Sleepers are woken only when the liquid around them changed.
        BuoyancyEffector2D::Conditions now = e->CurrentConditions(surfaceY, V2(g));
        // A new effector's felt_ is not valid, so its first pass with a touching body wakes the
        // bodies.
        bool wakeAll = !e->felt_.SameAs(now);
        if (wakeAll) e->felt_ = now;
        float flowRad = e->FlowAngle() * kDeg2Rad;
        b2Vec2 flowDir(std::cos(flowRad), std::sin(flowRad));
        // The loop header has no increment: each path through the body must move i past the
        // current body's fixtures, or the loop would not end.
        for (size_t i = 0; i < scratch_.size();) {
            b2Body* body = scratch_[i]->GetBody();
            if (wakeAll) {
                body->SetAwake(true);
            } else if (!body->IsAwake()) {
                while (i < scratch_.size() && scratch_[i]->GetBody() == body) ++i;
                continue;  // at rest: the liquid holds it where it settled
            }
            const b2Transform& xf = body->GetTransform();
            float submerged = 0;
            for (; i < scratch_.size() && scratch_[i]->GetBody() == body; ++i) {
                float area;
                SubmergedPart part;
                FixturePart(scratch_[i], xf, surfaceY, area, part);
                if (part.area <= 0) continue;
                submerged += part.area;
                b2Vec2 at = B2(part.centroid);
                // Density 2, submerged area 0.5 and gravity 10 give a lift of 10. Acting at the
                // part's centroid, it can also turn the body. Passing false leaves waking to
                // SetAwake above.
                body->ApplyForce((e->Density() * part.area * gLen) * up, at, false);
                float flow = e->FlowMagnitude();
                if (e->FlowVariation() > 0)
                    flow += flowRandom_.Range(-e->FlowVariation(), e->FlowVariation());
                if (flow != 0) body->ApplyForce((flow * part.area) * flowDir, at, false);
            }
            if (submerged <= 0) continue;
            float total = 0;
            // All solid fixtures count here, touching or not, so a big body with one small shape
            // in the liquid feels little drag.
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
                if (f->IsSensor()) continue;
                float area;
                SubmergedPart unused;
                FixturePart(f, xf, surfaceY, area, unused);
                total += area;
            }
            float share = total > 0 ? std::min(1.0f, submerged / total) : 1.0f;
            b2Vec2 center = body->GetWorldCenter();
            b2Vec2 relV = body->GetLinearVelocity();
            float relW = body->GetAngularVelocity();
            if (areaBody) {
                relV -= areaBody->GetLinearVelocityFromWorldPoint(center);
                relW -= areaBody->GetAngularVelocity();
            }
            float mass = body->GetMass();
            // Scaling by mass makes the drag a rate: at drag 1 and full share, a body moving at 4
            // slows by 4 per second squared whatever it weighs.
            body->ApplyForceToCenter((-e->LinearDrag() * share * mass) * relV, false);
            // GetInertia is about the body's origin; the parallel axis theorem moves it to the
            // centre of mass. An inertia of 5 with mass 2 and a centre 1 away leaves 3. A body
            // with fixed rotation ends at zero and gets no torque.
            float inertia = body->GetInertia() - mass * b2Dot(body->GetLocalCenter(), body->GetLocalCenter());
            if (inertia > 0) body->ApplyTorque(-e->AngularDrag() * share * inertia * relW, false);
        }
    }
}

}  // namespace eng
