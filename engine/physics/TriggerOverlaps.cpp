/*
 * Finds what overlaps the triggers on non-dynamic bodies and hands each hit to the contact
 * recorder. For every shape part of such a trigger, a box query gathers nearby fixtures and an
 * exact shape test then decides. The whole pass runs between BeginOverlapPass and EndOverlapPass.
 */
#include "engine/physics/TriggerOverlaps.h"

#include <box2d/box2d.h>

#include "engine/physics/Box2dConvert.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ContactRecorder.h"

namespace eng {

void TriggerOverlaps::Update(b2World& world, const std::vector<Collider2D*>& colliders,
                             ContactRecorder& contacts) {
    contacts.BeginOverlapPass();
    struct Query : b2QueryCallback {
        std::vector<b2Fixture*>* out;
        const b2Body* self;
        bool ReportFixture(b2Fixture* f) override {
            const b2Body* b = f->GetBody();
            // Two static shapes report nothing, as Box2D's own contacts do not.
            bool bothStatic = b->GetType() == b2_staticBody && self->GetType() == b2_staticBody;
            // Fixtures without a collider are left out here, so oc below is not null.
            if (b != self && b->GetType() != b2_dynamicBody && !bothStatic && b->IsEnabled() && ColliderOf(f))
                out->push_back(f);
            return true;
        }
    } query;
    for (Collider2D* c : colliders) {
        if (!c->isTrigger_ || !c->body_ || c->fixtures_.empty()) continue;
        b2Body* body = c->body_;
        // A disabled body has no broad-phase proxies in Box2D, so GetAABB below must not be
        // reached for it.
        if (body->GetType() == b2_dynamicBody || !body->IsEnabled()) continue;
        for (b2Fixture* f : c->fixtures_) {
            for (int child = 0; child < f->GetShape()->GetChildCount(); ++child) {
                scratch_.clear();
                query.out = &scratch_;
                query.self = body;
                // Box hits are only candidates: two boxes can overlap while their shapes do not
                // touch.
                world.QueryAABB(&query, f->GetAABB(child));
                for (b2Fixture* o : scratch_) {
                    Collider2D* oc = ColliderOf(o);
                    if (oc == c) continue;
                    bool hit = false;
                    for (int oi = 0; oi < o->GetShape()->GetChildCount() && !hit; ++oi)
                        hit = b2TestOverlap(f->GetShape(), child, o->GetShape(), oi, body->GetTransform(),
                                            o->GetBody()->GetTransform());
                    // The same pair can arrive more than once, from several fixtures or from both
                    // sides when both are triggers.
                    if (hit) contacts.ReportOverlap(c, oc);
                }
            }
        }
    }
    contacts.EndOverlapPass();
}

}  // namespace eng
