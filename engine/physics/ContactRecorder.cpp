/*
 * Turns Box2D's per-fixture contact callbacks and the separate overlap pass into enter and exit
 * events per pair of colliders. Callbacks only adjust counts in a Pair and mark it dirty; Collect
 * compares those counts with what was last reported and queues the differences, and Dispatch then
 * calls the handlers. Because no handler runs inside a callback, handlers are free to destroy or
 * change things. A pair is stored under an ordered key, and its velocity and normal run from a to
 * b.
 */
#include "engine/physics/ContactRecorder.h"

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/physics/Box2dConvert.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody2D.h"

namespace eng {

// ---- Box2D's callbacks: record only ----

void ContactRecorder::BeginContact(b2Contact* contact) {
    // Velocities are read here because Box2D calls this before it solves the new contact, so they
    // still show the impact. Sensor contacts have no manifold, and their three values stay unused.
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Vec2 rel, point, normal;
    if (!fa->IsSensor() && !fb->IsSensor()) {
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        int n = contact->GetManifold()->pointCount;
        // The contact point is the middle of two manifold points, or the single one. With none,
        // the middle between the two bodies' centres stands in.
        b2Vec2 p =
            n == 2 ? 0.5f * (wm.points[0] + wm.points[1])
                   : (n == 1 ? wm.points[0]
                             : 0.5f * (fa->GetBody()->GetWorldCenter() + fb->GetBody()->GetWorldCenter()));
        b2Vec2 va = fa->GetBody()->GetLinearVelocityFromWorldPoint(p);
        b2Vec2 vb = fb->GetBody()->GetLinearVelocityFromWorldPoint(p);
        rel = V2(vb - va);
        point = V2(p);
        normal = V2(wm.normal);
    }
    Record(fa, fb, true, &rel, point, normal);
}

void ContactRecorder::EndContact(b2Contact* contact) {
    Record(contact->GetFixtureA(), contact->GetFixtureB(), false, nullptr, {}, {});
}

// ---- pairs ----

ContactRecorder::PairKey ContactRecorder::KeyFor(const Object& x, const Object& y) {
    // Sorting the two keys makes (x, y) and (y, x) find the same pair.
    PairKey key{KeyOf(x), KeyOf(y)};
    if (key.a > key.b) std::swap(key.a, key.b);
    return key;
}

ContactRecorder::Pair& ContactRecorder::PairFor(Collider2D* x, Collider2D* y) {
    PairKey key = KeyFor(*x, *y);
    // The same ordering as in KeyFor, so a is the collider with the smaller key; the signs of the
    // velocity and normal rely on it.
    if (KeyOf(*x) > KeyOf(*y)) std::swap(x, y);
    auto [it, inserted] = pairs_.try_emplace(key);
    if (inserted) {
        it->second.a = x;
        it->second.b = y;
    }
    return it->second;
}

void ContactRecorder::MarkDirty(const PairKey& key, Pair& p) {
    // The flag keeps a pair in dirty_ once, however many of its fixtures change before Collect.
    if (p.dirty) return;
    p.dirty = true;
    dirty_.push_back(key);
}

// Counts fixture contacts, since one collider may have several. When a body slides from one
// triangle of a split polygon to the next, the count goes 1, 2, 1 and no event results. Contacts
// between fixtures of the same collider, or of none, are ignored.
void ContactRecorder::Record(b2Fixture* fa, b2Fixture* fb, bool begin, const Vec2* relVel, Vec2 point,
                             Vec2 normal) {
    Collider2D* ca = ColliderOf(fa);
    Collider2D* cb = ColliderOf(fb);
    if (!ca || !cb || ca == cb) return;
    bool sensor = fa->IsSensor() || fb->IsSensor();
    bool flipped = KeyOf(*ca) > KeyOf(*cb);
    PairKey key = KeyFor(*ca, *cb);
    Pair& p = PairFor(ca, cb);
    int& count = sensor ? p.sensor : p.solid;
    if (begin) {
        ++count;
        // Impact data is taken only until the touch has been reported; later fixture contacts of
        // the same pair leave it alone.
        if (!sensor && !p.solidReported && relVel) {
            // Kept oriented from a to b whatever order Box2D gave the fixtures in.
            p.relativeVelocity = flipped ? -*relVel : *relVel;
            p.normal = flipped ? -normal : normal;
            p.point = point;
        }
    } else if (count > 0) {
        --count;
    }
    MarkDirty(key, p);
}

// Answers from the reported state, so a contact counts from the Collect that queues its enter
// event. A disabled collider touches nothing, even while its pair is still stored.
bool ContactRecorder::IsTouching(const Collider2D& a, const Collider2D& b) const {
    if (!a.IsActiveAndEnabled() || !b.IsActiveAndEnabled()) return false;
    auto it = pairs_.find(KeyFor(a, b));
    return it != pairs_.end() && (it->second.solidReported || it->second.triggerReported);
}

// ---- the overlap pass ----

void ContactRecorder::ReportOverlap(Collider2D* trigger, Collider2D* other) {
    // The stamp marks the pair as found in this pass, so several reports of it count once. An
    // overlap already known only has its stamp renewed; a new one is marked dirty and remembered
    // for EndOverlapPass.
    Pair& p = PairFor(trigger, other);
    if (p.overlapStamp == overlapStamp_) return;
    p.overlapStamp = overlapStamp_;
    if (p.overlap) return;
    p.overlap = true;
    PairKey key = KeyFor(*trigger, *other);
    MarkDirty(key, p);
    overlapping_.push_back(key);
}

void ContactRecorder::EndOverlapPass() {
    // Pairs that overlapped before and were not found this time have separated.
    for (size_t i = 0; i < overlapping_.size();) {
        auto it = pairs_.find(overlapping_[i]);
        if (it != pairs_.end() && it->second.overlapStamp == overlapStamp_) {
            ++i;
            continue;
        }
        if (it != pairs_.end()) {
            it->second.overlap = false;
            MarkDirty(it->first, it->second);
        }
        // The last key fills the gap, and i stays put so that the moved key is checked next.
        overlapping_[i] = overlapping_.back();
        overlapping_.pop_back();
    }
}

// ---- reports ----

void ContactRecorder::Collect() {
    for (const PairKey& key : dirty_) {
        auto it = pairs_.find(key);
        if (it == pairs_.end()) continue;
        Pair& p = it->second;
        p.dirty = false;
        // Only the final state matters: a contact that ended and began again since the last
        // Collect leaves both flags as they were and raises nothing.
        bool solid = p.solid > 0;
        bool trigger = p.sensor > 0 || p.overlap;
        if (solid != p.solidReported) {
            p.solidReported = solid;
            // An exit event carries the velocity, point and normal stored when the touch began.
            events_.push_back({solid ? EventKind::CollisionEnter : EventKind::CollisionExit, p.a, p.b,
                               p.relativeVelocity, p.point, p.normal});
        }
        if (trigger != p.triggerReported) {
            p.triggerReported = trigger;
            events_.push_back(
                {trigger ? EventKind::TriggerEnter : EventKind::TriggerExit, p.a, p.b, {}, {}, {}});
        }
        // Pairs that no longer touch are removed, after their exit events were queued; p must not
        // be used past this point.
        if (!solid && !trigger) pairs_.erase(it);
    }
    dirty_.clear();
}

namespace {
// A collider waiting to be destroyed counts as dead already.
bool Alive(Collider2D* c) {
    return c && !c->IsDestroyRequested();
}
}  // namespace

void ContactRecorder::Dispatch() {
    if (events_.empty()) return;
    // Swapping lets events_ take new entries while handlers run, without disturbing the list being
    // walked; those wait for the next Dispatch.
    dispatching_.swap(events_);
    std::vector<Ref<Component>> handlers;
    for (const Event& ev : dispatching_) {
        for (int side = 0; side < 2; ++side) {
            const Ref<Collider2D>& selfRef = side == 0 ? ev.a : ev.b;
            const Ref<Collider2D>& otherRef = side == 0 ? ev.b : ev.a;
            Collider2D* self = selfRef.Get();
            if (!Alive(self) || !Alive(otherRef.Get())) break;  // reports naming the dead are dropped
            handlers.clear();
            // Handlers are sought on the collider's node and on its body's node. When both are the
            // same node it is searched once, so no handler is called twice.
            Node* nodes[2] = {self->GetNode(), nullptr};
            if (Rigidbody2D* rb = self->AttachedRigidbody(); rb && rb->GetNode() != nodes[0])
                nodes[1] = rb->GetNode();
            for (Node* node : nodes) {
                if (!node) continue;
                for (size_t i = 0; i < node->ComponentCount(); ++i)
                    if (dynamic_cast<PhysicsEventHandler*>(node->ComponentAt(i)))
                        handlers.emplace_back(node->ComponentAt(i));
            }
            // The handlers were gathered beforehand because a call may add or remove components on
            // these nodes.
            for (auto& h : handlers) {
                // A handler may destroy anything, so everything is looked up again per call.
                self = selfRef.Get();
                Collider2D* other = otherRef.Get();
                if (!Alive(self) || !Alive(other)) break;
                Component* comp = h.Get();
                // A handler that an earlier call destroyed or disabled is skipped, and the rest
                // still run.
                if (!comp || !comp->IsActiveAndEnabled()) continue;
                auto* handler = dynamic_cast<PhysicsEventHandler*>(comp);
                ++eventsDispatched_;
                if (ev.kind == EventKind::TriggerEnter) {
                    handler->OnTriggerEnter2D(*other);
                } else if (ev.kind == EventKind::TriggerExit) {
                    handler->OnTriggerExit2D(*other);
                } else {
                    Collision2D col;
                    col.self = self;
                    col.other = other;
                    col.selfBody = self->AttachedRigidbody();
                    col.otherBody = other->AttachedRigidbody();
                    // Seen from b, both vectors are reversed, so the normal points from self to
                    // other and the velocity is other's relative to self. If a rests and b moves
                    // at (-3, 0), a is told (-3, 0) and b is told (3, 0).
                    col.relativeVelocity = side == 0 ? ev.relativeVelocity : -ev.relativeVelocity;
                    col.normal = side == 0 ? ev.normal : -ev.normal;
                    col.point = ev.point;
                    if (ev.kind == EventKind::CollisionEnter)
                        handler->OnCollisionEnter2D(col);
                    else
                        handler->OnCollisionExit2D(col);
                }
            }
        }
    }
    // Emptied so that the next swap hands events_ an empty list, not events already delivered.
    dispatching_.clear();
}

}  // namespace eng
