#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/Box2dConvert.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/Submerged.h"

namespace eng {

namespace {
Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

float WrapRadians(float a) {
    a = std::fmod(a + kPi, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    return a - kPi;
}

bool Approximately(const Affine2& x, const Affine2& y) {
    constexpr float e = 1e-5f;
    return std::fabs(x.a - y.a) < e && std::fabs(x.b - y.b) < e && std::fabs(x.c - y.c) < e &&
           std::fabs(x.d - y.d) < e && std::fabs(x.tx - y.tx) < e && std::fabs(x.ty - y.ty) < e;
}

bool PassesFilter(const Collider2D* c, const b2Fixture* f, const QueryFilter& filter) {
    if (!c || !c->IsActiveAndEnabled()) return false;
    if (!filter.hitTriggers && f->IsSensor()) return false;
    int layer = c->GetNode()->Layer();
    if (layer < 0 || layer > 31 || !(filter.layerMask & (1u << layer))) return false;
    float z = c->GetNode()->Position().z;
    return z >= filter.minDepth && z <= filter.maxDepth;
}

// Area and submerged part of one fixture's shape in world space.
void FixturePart(const b2Fixture* f, const b2Transform& xf, float surfaceY, float& area,
                 SubmergedPart& part) {
    const b2Shape* s = f->GetShape();
    if (s->GetType() == b2Shape::e_polygon) {
        auto* poly = static_cast<const b2PolygonShape*>(s);
        Vec2 pts[b2_maxPolygonVertices];
        for (int i = 0; i < poly->m_count; ++i) pts[i] = V2(b2Mul(xf, poly->m_vertices[i]));
        area = PolygonAreaCentroid(pts, poly->m_count).area;
        part = SubmergedPolygon(pts, poly->m_count, surfaceY);
    } else if (s->GetType() == b2Shape::e_circle) {
        auto* circle = static_cast<const b2CircleShape*>(s);
        area = kPi * circle->m_radius * circle->m_radius;
        part = SubmergedCircle(V2(b2Mul(xf, circle->m_p)), circle->m_radius, surfaceY);
    } else {
        area = 0;
        part = {};
    }
}
}  // namespace

// ---- Box2D's callbacks: record only ----

class PhysicsWorld::Listener : public b2ContactListener {
public:
    explicit Listener(PhysicsWorld& w) : w_(w) {}
    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Vec2 rel, point, normal;
        if (!fa->IsSensor() && !fb->IsSensor()) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            int n = contact->GetManifold()->pointCount;
            b2Vec2 p =
                n == 2
                    ? 0.5f * (wm.points[0] + wm.points[1])
                    : (n == 1 ? wm.points[0]
                              : 0.5f * (fa->GetBody()->GetWorldCenter() + fb->GetBody()->GetWorldCenter()));
            b2Vec2 va = fa->GetBody()->GetLinearVelocityFromWorldPoint(p);
            b2Vec2 vb = fb->GetBody()->GetLinearVelocityFromWorldPoint(p);
            rel = V2(vb - va);
            point = V2(p);
            normal = V2(wm.normal);
        }
        w_.RecordContact(fa, fb, true, &rel, point, normal);
    }
    void EndContact(b2Contact* contact) override {
        w_.RecordContact(contact->GetFixtureA(), contact->GetFixtureB(), false, nullptr, {}, {});
    }

private:
    PhysicsWorld& w_;
};

PhysicsWorld::PhysicsWorld()
    : world_(std::make_unique<b2World>(b2Vec2(0, -9.81f))), listener_(std::make_unique<Listener>(*this)) {
    world_->SetContactListener(listener_.get());
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the world (scenes unload first); any still here only
    // forget it, since Box2D frees everything with the world.
    for (auto* rb : bodies_) {
        rb->world_ = nullptr;
        rb->body_ = nullptr;
        rb->colliders_.clear();
    }
    for (auto* c : colliders_) {
        c->world_ = nullptr;
        c->body_ = nullptr;
        c->rigidbody_ = nullptr;
        c->fixtures_.clear();
    }
    for (auto* e : effectors_) e->world_ = nullptr;
    world_->SetContactListener(nullptr);
    world_.reset();
}

Vec2 PhysicsWorld::Gravity() const {
    return V2(world_->GetGravity());
}
void PhysicsWorld::SetGravity(Vec2 g) {
    world_->SetGravity(B2(g));
}
bool PhysicsWorld::Locked() const {
    return world_->IsLocked();
}

// ---- pairs ----

PhysicsWorld::Pair& PhysicsWorld::PairFor(Collider2D* x, Collider2D* y) {
    PairKey key{KeyOf(*x), KeyOf(*y)};
    if (key.a > key.b) {
        std::swap(key.a, key.b);
        std::swap(x, y);
    }
    auto [it, inserted] = pairs_.try_emplace(key);
    if (inserted) {
        it->second.a = x;
        it->second.b = y;
    }
    return it->second;
}

void PhysicsWorld::MarkDirty(const PairKey& key, Pair& p) {
    if (p.dirty) return;
    p.dirty = true;
    dirty_.push_back(key);
}

void PhysicsWorld::RecordContact(b2Fixture* fa, b2Fixture* fb, bool begin, const Vec2* relVel, Vec2 point,
                                 Vec2 normal) {
    Collider2D* ca = ColliderOf(fa);
    Collider2D* cb = ColliderOf(fb);
    if (!ca || !cb || ca == cb) return;
    bool sensor = fa->IsSensor() || fb->IsSensor();
    PairKey key{KeyOf(*ca), KeyOf(*cb)};
    bool flipped = key.a > key.b;
    if (flipped) std::swap(key.a, key.b);
    Pair& p = PairFor(ca, cb);
    int& count = sensor ? p.sensor : p.solid;
    if (begin) {
        ++count;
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

bool PhysicsWorld::IsTouching(const Collider2D& a, const Collider2D& b) const {
    if (!a.IsActiveAndEnabled() || !b.IsActiveAndEnabled()) return false;
    PairKey key{KeyOf(a), KeyOf(b)};
    if (key.a > key.b) std::swap(key.a, key.b);
    auto it = pairs_.find(key);
    return it != pairs_.end() && (it->second.solidReported || it->second.triggerReported);
}

// ---- registration ----

void PhysicsWorld::AddBody(Rigidbody2D* rb) {
    if (!rb->registered_) {
        bodies_.push_back(rb);
        rb->registered_ = true;
    }
}

void PhysicsWorld::RemoveBody(Rigidbody2D* rb) {
    if (rb->registered_) {
        std::erase(bodies_, rb);
        rb->registered_ = false;
    }
}

b2Body* PhysicsWorld::EnsureBody(Rigidbody2D* rb) {
    AddBody(rb);
    rb->world_ = this;
    if (rb->body_) return rb->body_;
    if (Locked()) return nullptr;
    Node* n = rb->GetNode();
    b2BodyDef def;
    switch (rb->type_) {
        case RigidbodyType2D::Dynamic:
            def.type = b2_dynamicBody;
            break;
        case RigidbodyType2D::Kinematic:
            def.type = b2_kinematicBody;
            break;
        case RigidbodyType2D::Static:
            def.type = b2_staticBody;
            break;
    }
    def.position = B2(n->Position().xy());
    def.angle = n->Rotation() * kDeg2Rad;
    def.linearVelocity = B2(rb->pendingVelocity_);
    def.angularVelocity = rb->pendingAngularVelocity_ * kDeg2Rad;
    def.gravityScale = rb->gravityScale_;
    def.linearDamping = rb->drag_;
    def.angularDamping = rb->angularDrag_;
    def.fixedRotation = rb->freezeRotation_;
    def.bullet = rb->bullet_;
    def.enabled = rb->Enabled() && n->ActiveInHierarchy() && !rb->IsDestroyRequested();
    def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
    rb->body_ = world_->CreateBody(&def);
    rb->syncedVersion_ = n->TransformVersion();
    rb->wasAwake_ = true;
    return rb->body_;
}

void PhysicsWorld::AddEffector(BuoyancyEffector2D* e) {
    if (std::find(effectors_.begin(), effectors_.end(), e) == effectors_.end()) effectors_.push_back(e);
    e->world_ = this;
}

void PhysicsWorld::RemoveEffector(BuoyancyEffector2D* e) {
    std::erase(effectors_, e);
}

namespace {
// The frame of a body at its node: position and rotation, no scale.
Affine2 BodyFrame(const Node* n) {
    return Affine2::TRS(n->Position().xy(), n->Rotation(), {1, 1});
}

Affine2 ToBody(const Collider2D* c, const Node* bodyNode) {
    return BodyFrame(bodyNode).Inverse() * c->GetNode()->LocalToWorld();
}

// Wakes what touches `c`'s fixtures, so contacts that go on after a rebuild are updated at once
// (Box2D only updates contacts with an awake body) instead of reading as a leave.
void WakeTouching(b2Body* body, const std::vector<b2Fixture*>& fixtures) {
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
        b2Contact* ct = e->contact;
        if (!ct->IsTouching()) continue;
        bool ours = std::find(fixtures.begin(), fixtures.end(), ct->GetFixtureA()) != fixtures.end() ||
                    std::find(fixtures.begin(), fixtures.end(), ct->GetFixtureB()) != fixtures.end();
        if (ours) e->other->SetAwake(true);
    }
}
}  // namespace

void PhysicsWorld::AttachCollider(Collider2D* c) {
    if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
    c->world_ = this;
    if (c->body_) return;
    if (Locked()) {
        deferred_.emplace_back(c);
        return;
    }
    Rigidbody2D* rb = c->GetNode()->GetComponentInParent<Rigidbody2D>();
    b2Body* body = rb ? EnsureBody(rb) : nullptr;
    if (rb && body) {
        c->rigidbody_ = rb;
        c->body_ = body;
        c->ownsBody_ = false;
        rb->colliders_.push_back(c);
    } else {
        Node* n = c->GetNode();
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = B2(n->Position().xy());
        def.angle = n->Rotation() * kDeg2Rad;
        c->body_ = world_->CreateBody(&def);
        c->ownsBody_ = true;
        c->rigidbody_ = nullptr;
    }
    RebuildCollider(c);
}

void PhysicsWorld::DetachCollider(Collider2D* c) {
    if (!c->body_) return;
    if (Locked()) {
        Log::Error("PHYSICS: a collider was removed inside the physics step; it stays until the step ends");
        deferred_.emplace_back(c);
        return;
    }
    WakeTouching(c->body_, c->fixtures_);
    for (b2Fixture* f : c->fixtures_) c->body_->DestroyFixture(f);
    c->fixtures_.clear();
    if (c->ownsBody_) {
        world_->DestroyBody(c->body_);
    } else if (Rigidbody2D* rb = c->rigidbody_) {
        std::erase(rb->colliders_, c);
        rb->ApplyMass();
    }
    c->body_ = nullptr;
    c->rigidbody_ = nullptr;
    c->ownsBody_ = false;
}

void PhysicsWorld::ForgetCollider(Collider2D* c) {
    DetachCollider(c);
    std::erase(colliders_, c);
    std::erase_if(deferred_, [c](const Ref<Collider2D>& r) { return r.Get() == c; });
}

void PhysicsWorld::RebuildCollider(Collider2D* c) {
    c->shapeDirty_ = false;
    if (!c->body_) return;
    if (Locked()) {
        c->shapeDirty_ = true;
        deferred_.emplace_back(c);
        return;
    }
    b2Body* body = c->body_;
    Node* n = c->GetNode();
    if (c->ownsBody_) body->SetTransform(B2(n->Position().xy()), n->Rotation() * kDeg2Rad);
    c->toBody_ = ToBody(c, c->rigidbody_ ? c->rigidbody_->GetNode() : n);
    c->syncedVersion_ = n->TransformVersion();
    WakeTouching(body, c->fixtures_);
    for (b2Fixture* f : c->fixtures_) body->DestroyFixture(f);
    c->fixtures_.clear();

    struct Sink : Collider2D::ShapeSink {
        Collider2D* c;
        b2Body* body;
        void Add(const b2Shape& shape) override {
            b2FixtureDef def;
            def.shape = &shape;
            def.density = std::max(0.0f, c->density_);
            def.friction = c->friction_;
            def.restitution = c->bounciness_;
            def.isSensor = c->isTrigger_;
            def.userData.pointer = reinterpret_cast<uintptr_t>(c);
            c->fixtures_.push_back(body->CreateFixture(&def));
        }
    } sink;
    sink.c = c;
    sink.body = body;
    c->BuildShapes(c->toBody_, sink);
    ++c->rebuilds_;
    if (c->rigidbody_) c->rigidbody_->ApplyMass();
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
}

void PhysicsWorld::ReattachBelow(Node* node) {
    for (Collider2D* c : node->GetComponentsInChildren<Collider2D>(true)) {
        if (!c->body_) continue;
        Rigidbody2D* want = c->GetNode()->GetComponentInParent<Rigidbody2D>();
        if (want == c->rigidbody_) continue;
        DetachCollider(c);
        AttachCollider(c);
    }
}

void PhysicsWorld::RunDeferred() {
    if (deferred_.empty()) return;
    auto pending = std::move(deferred_);
    deferred_.clear();
    for (auto& r : pending) {
        Collider2D* c = r.Get();
        if (!c) continue;
        bool wanted = c->IsActiveAndEnabled() && !c->IsDestroyRequested();
        if (!wanted)
            DetachCollider(c);
        else if (!c->body_)
            AttachCollider(c);
        else if (c->shapeDirty_)
            RebuildCollider(c);
    }
}

// ---- the step ----

void PhysicsWorld::SyncBodiesFromNodes(float dt) {
    for (Rigidbody2D* rb : bodies_) {
        b2Body* b = rb->body_;
        if (!b || !b->IsEnabled()) continue;
        Node* n = rb->GetNode();
        uint64_t v = n->TransformVersion();
        if (v == rb->syncedVersion_) continue;
        rb->syncedVersion_ = v;
        b2Vec2 pos = B2(n->Position().xy());
        float angle = n->Rotation() * kDeg2Rad;
        if (rb->type_ == RigidbodyType2D::Kinematic && dt > 0) {
            b2Vec2 d = pos - b->GetPosition();
            float da = WrapRadians(angle - b->GetAngle());
            if (d.Length() > kinematicTeleportDistance ||
                std::fabs(da) > kinematicTeleportDegrees * kDeg2Rad) {
                b->SetTransform(pos, b->GetAngle() + da);
            } else {
                b->SetLinearVelocity((1.0f / dt) * d);
                b->SetAngularVelocity(da / dt);
                b->SetAwake(true);
                rb->following_ = true;
            }
        } else {
            b->SetTransform(pos, angle);
            if (rb->type_ == RigidbodyType2D::Dynamic) b->SetAwake(true);
        }
    }
    for (Collider2D* c : colliders_) {
        if (!c->body_) continue;
        Node* n = c->GetNode();
        uint64_t v = n->TransformVersion();
        if (v == c->syncedVersion_ && !c->shapeDirty_) continue;
        c->syncedVersion_ = v;
        if (c->ownsBody_) c->body_->SetTransform(B2(n->Position().xy()), n->Rotation() * kDeg2Rad);
        Affine2 m = ToBody(c, c->rigidbody_ ? c->rigidbody_->GetNode() : n);
        if (c->shapeDirty_ || !Approximately(m, c->toBody_)) RebuildCollider(c);
    }
}

void PhysicsWorld::ApplyBuoyancy() {
    if (effectors_.empty()) return;
    b2Vec2 g = world_->GetGravity();
    float gLen = g.Length();
    b2Vec2 up = gLen > 0 ? (-1.0f / gLen) * g : b2Vec2(0, 1);
    for (BuoyancyEffector2D* e : effectors_) {
        if (!e->IsActiveAndEnabled()) continue;
        Node* n = e->GetNode();
        // Solid fixtures of dynamic bodies touching any of the area's fixtures, once each.
        scratchFixtures_.clear();
        b2Body* areaBody = nullptr;
        for (size_t i = 0; i < n->ComponentCount(); ++i) {
            auto* area = dynamic_cast<Collider2D*>(n->ComponentAt(i));
            if (!area || !area->UsedByEffector() || !area->body_ || !area->IsActiveAndEnabled()) continue;
            areaBody = area->body_;
            for (b2ContactEdge* ce = area->body_->GetContactList(); ce; ce = ce->next) {
                b2Contact* ct = ce->contact;
                if (!ct->IsTouching()) continue;
                b2Fixture* mine = ColliderOf(ct->GetFixtureA()) == area   ? ct->GetFixtureA()
                                  : ColliderOf(ct->GetFixtureB()) == area ? ct->GetFixtureB()
                                                                          : nullptr;
                if (!mine) continue;
                b2Fixture* other = mine == ct->GetFixtureA() ? ct->GetFixtureB() : ct->GetFixtureA();
                if (other->IsSensor() || other->GetBody()->GetType() != b2_dynamicBody) continue;
                scratchFixtures_.push_back(other);
            }
        }
        if (scratchFixtures_.empty()) continue;
        std::sort(scratchFixtures_.begin(), scratchFixtures_.end(), [](b2Fixture* x, b2Fixture* y) {
            return x->GetBody() != y->GetBody() ? x->GetBody() < y->GetBody() : x < y;
        });
        scratchFixtures_.erase(std::unique(scratchFixtures_.begin(), scratchFixtures_.end()),
                               scratchFixtures_.end());

        float surfaceY = e->SurfaceWorldY();
        float flowRad = e->FlowAngle() * kDeg2Rad;
        b2Vec2 flowDir(std::cos(flowRad), std::sin(flowRad));
        for (size_t i = 0; i < scratchFixtures_.size();) {
            b2Body* body = scratchFixtures_[i]->GetBody();
            const b2Transform& xf = body->GetTransform();
            float submerged = 0;
            for (; i < scratchFixtures_.size() && scratchFixtures_[i]->GetBody() == body; ++i) {
                float area;
                SubmergedPart part;
                FixturePart(scratchFixtures_[i], xf, surfaceY, area, part);
                if (part.area <= 0) continue;
                submerged += part.area;
                b2Vec2 at = B2(part.centroid);
                body->ApplyForce((e->Density() * part.area * gLen) * up, at, true);
                float flow = e->FlowMagnitude();
                if (e->FlowVariation() > 0)
                    flow += flowRandom_.Range(-e->FlowVariation(), e->FlowVariation());
                if (flow != 0) body->ApplyForce((flow * part.area) * flowDir, at, true);
            }
            if (submerged <= 0) continue;
            float total = 0;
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
            body->ApplyForceToCenter((-e->LinearDrag() * share * mass) * relV, true);
            float inertia = body->GetInertia() - mass * b2Dot(body->GetLocalCenter(), body->GetLocalCenter());
            if (inertia > 0) body->ApplyTorque(-e->AngularDrag() * share * inertia * relW, true);
        }
    }
}

void PhysicsWorld::UpdateTriggerOverlaps() {
    ++overlapStamp_;
    struct Query : b2QueryCallback {
        std::vector<b2Fixture*>* out;
        const b2Body* self;
        bool ReportFixture(b2Fixture* f) override {
            const b2Body* b = f->GetBody();
            // Two static shapes report nothing, as Box2D's own contacts do not.
            bool bothStatic = b->GetType() == b2_staticBody && self->GetType() == b2_staticBody;
            if (b != self && b->GetType() != b2_dynamicBody && !bothStatic && b->IsEnabled() && ColliderOf(f))
                out->push_back(f);
            return true;
        }
    } query;
    for (Collider2D* c : colliders_) {
        if (!c->isTrigger_ || !c->body_ || c->fixtures_.empty()) continue;
        b2Body* body = c->body_;
        if (body->GetType() == b2_dynamicBody || !body->IsEnabled()) continue;
        for (b2Fixture* f : c->fixtures_) {
            for (int child = 0; child < f->GetShape()->GetChildCount(); ++child) {
                scratchFixtures_.clear();
                query.out = &scratchFixtures_;
                query.self = body;
                world_->QueryAABB(&query, f->GetAABB(child));
                for (b2Fixture* o : scratchFixtures_) {
                    Collider2D* oc = ColliderOf(o);
                    if (oc == c) continue;
                    bool hit = false;
                    for (int oi = 0; oi < o->GetShape()->GetChildCount() && !hit; ++oi)
                        hit = b2TestOverlap(f->GetShape(), child, o->GetShape(), oi, body->GetTransform(),
                                            o->GetBody()->GetTransform());
                    if (!hit) continue;
                    Pair& p = PairFor(c, oc);
                    if (p.overlapStamp == overlapStamp_) continue;
                    p.overlapStamp = overlapStamp_;
                    if (!p.overlap) {
                        p.overlap = true;
                        PairKey key{KeyOf(*c), KeyOf(*oc)};
                        if (key.a > key.b) std::swap(key.a, key.b);
                        MarkDirty(key, p);
                        overlapping_.push_back(key);
                    }
                }
            }
        }
    }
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
        overlapping_[i] = overlapping_.back();
        overlapping_.pop_back();
    }
}

void PhysicsWorld::WriteBodiesToNodes() {
    for (Rigidbody2D* rb : bodies_) {
        b2Body* b = rb->body_;
        if (!b || !b->IsEnabled()) continue;
        if (rb->type_ == RigidbodyType2D::Static) continue;
        if (rb->following_) {
            // The node leads a following body: keep the node, give back the code's velocity.
            rb->following_ = false;
            b->SetLinearVelocity(B2(rb->kinematicVelocity_));
            b->SetAngularVelocity(rb->kinematicAngularVelocity_ * kDeg2Rad);
            continue;
        }
        bool awake = b->IsAwake();
        bool moves = rb->type_ == RigidbodyType2D::Dynamic || rb->kinematicVelocity_ != Vec2{} ||
                     rb->kinematicAngularVelocity_ != 0;
        if (!moves || (!awake && !rb->wasAwake_)) {
            rb->wasAwake_ = awake;
            continue;
        }
        rb->wasAwake_ = awake;
        Node* n = rb->GetNode();
        Vec2 p = V2(b->GetPosition());
        Node* parent = n->Parent();
        Vec2 local = parent ? parent->InverseTransformPoint(p) : p;
        n->SetLocalPosition({local, n->LocalPosition().z});
        n->SetRotation(b->GetAngle() * kRad2Deg);
        rb->syncedVersion_ = n->TransformVersion();
        for (Collider2D* c : rb->colliders_) c->syncedVersion_ = c->GetNode()->TransformVersion();
    }
}

void PhysicsWorld::CollectEvents() {
    for (const PairKey& key : dirty_) {
        auto it = pairs_.find(key);
        if (it == pairs_.end()) continue;
        Pair& p = it->second;
        p.dirty = false;
        bool solid = p.solid > 0;
        bool trigger = p.sensor > 0 || p.overlap;
        if (solid != p.solidReported) {
            p.solidReported = solid;
            events_.push_back({solid ? EventKind::CollisionEnter : EventKind::CollisionExit, p.a, p.b,
                               p.relativeVelocity, p.point, p.normal});
        }
        if (trigger != p.triggerReported) {
            p.triggerReported = trigger;
            events_.push_back(
                {trigger ? EventKind::TriggerEnter : EventKind::TriggerExit, p.a, p.b, {}, {}, {}});
        }
        if (!solid && !trigger) pairs_.erase(it);
    }
    dirty_.clear();
}

namespace {
bool Alive(Collider2D* c) {
    return c && !c->IsDestroyRequested();
}
}  // namespace

void PhysicsWorld::DispatchEvents() {
    if (events_.empty()) return;
    dispatching_.swap(events_);
    std::vector<Ref<Component>> handlers;
    for (const Event& ev : dispatching_) {
        for (int side = 0; side < 2; ++side) {
            const Ref<Collider2D>& selfRef = side == 0 ? ev.a : ev.b;
            const Ref<Collider2D>& otherRef = side == 0 ? ev.b : ev.a;
            Collider2D* self = selfRef.Get();
            if (!Alive(self) || !Alive(otherRef.Get())) break;  // reports naming the dead are dropped
            handlers.clear();
            Node* nodes[2] = {self->GetNode(), nullptr};
            if (Rigidbody2D* rb = self->AttachedRigidbody(); rb && rb->GetNode() != nodes[0])
                nodes[1] = rb->GetNode();
            for (Node* node : nodes) {
                if (!node) continue;
                for (size_t i = 0; i < node->ComponentCount(); ++i)
                    if (dynamic_cast<PhysicsEventHandler*>(node->ComponentAt(i)))
                        handlers.emplace_back(node->ComponentAt(i));
            }
            for (auto& h : handlers) {
                // A handler may destroy anything, so everything is looked up again per call.
                self = selfRef.Get();
                Collider2D* other = otherRef.Get();
                if (!Alive(self) || !Alive(other)) break;
                Component* comp = h.Get();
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
    dispatching_.clear();
}

void PhysicsWorld::FixedStep(float dt) {
    RunDeferred();
    SyncBodiesFromNodes(dt);
    ApplyBuoyancy();
    world_->Step(dt, velocityIterations, positionIterations);
    ++steps_;
    RunDeferred();
    UpdateTriggerOverlaps();
    WriteBodiesToNodes();
    CollectEvents();
    DispatchEvents();
}

// ---- queries ----

RaycastHit2D PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, const QueryFilter& filter) {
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
    if (!(distance > 0)) return best;
    struct Ray : b2RayCastCallback {
        const QueryFilter* filter;
        b2Fixture* fixture = nullptr;
        b2Vec2 point, normal;
        float fraction = 2;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
            if (!PassesFilter(ColliderOf(f), f, *filter)) return -1;
            if (fr < fraction) {
                fixture = f;
                point = p;
                normal = n;
                fraction = fr;
            }
            return fr;
        }
    } ray;
    ray.filter = &filter;
    world_->RayCast(&ray, B2(origin), B2(origin + dir * distance));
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

Collider2D* PhysicsWorld::OverlapPoint(Vec2 point, const QueryFilter& filter) {
    struct Inside : b2QueryCallback {
        b2Vec2 p;
        const QueryFilter* filter;
        b2Fixture* found = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            if (!PassesFilter(ColliderOf(f), f, *filter) || !f->TestPoint(p)) return true;
            found = f;
            return false;
        }
    } inside;
    inside.p = B2(point);
    inside.filter = &filter;
    b2AABB box;
    box.lowerBound = inside.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = inside.p + b2Vec2(1e-4f, 1e-4f);
    world_->QueryAABB(&inside, box);
    return inside.found ? ColliderOf(inside.found) : nullptr;
}

}  // namespace eng
