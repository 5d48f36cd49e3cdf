/*
 * Turns collider settings into Box2D shapes and keeps live fixtures in line with them. Subclasses
 * map their geometry into the body's frame in BuildShapes; outlines and segments pass through
 * EmitPolygon and EmitEdge, which drop what Box2D cannot take before a ShapeSink receives the
 * rest. The life-cycle hooks tell the PhysicsWorld found in Awake when to attach, detach or forget
 * the collider. Setters that change geometry or the trigger flag ask for a rebuild, while density,
 * friction, bounciness and group are written straight to the fixtures.
 */
#include "engine/physics/Collider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/Box2dConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/Submerged.h"

namespace eng {

namespace {
// Twice the signed area by the shoelace sum, positive for counter-clockwise outlines: the unit
// square gives 2, or -2 when reversed. The sum runs in double because the products of far-away
// points nearly cancel.
float SignedArea2(const std::vector<Vec2>& p) {
    double a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i)
        a += double(p[i].x) * p[(i + 1) % n].y - double(p[(i + 1) % n].x) * p[i].y;
    return float(a);
}

// Compares the turn at each corner: a left and a right turn in one outline mean it is not convex.
// Almost straight corners are skipped, since rounding could give them either sign.
bool IsConvex(const std::vector<Vec2>& p) {
    size_t n = p.size();
    int sign = 0;
    for (size_t i = 0; i < n; ++i) {
        float c = Vec2::Cross(p[(i + 1) % n] - p[i], p[(i + 2) % n] - p[(i + 1) % n]);
        if (std::fabs(c) < 1e-9f) continue;
        int s = c > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return true;
}

// The narrowest extent of a convex outline: below Box2D's slop it cannot be a polygon.
float MinWidth(const std::vector<Vec2>& p) {
    // For each edge, finds the vertex farthest from the edge's line, and keeps the smallest of
    // these distances. A 4 by 1 box gives 1 from its long edges and 4 from its short ones, so its
    // width is 1. Edges of almost no length are skipped because len is a divisor.
    float width = std::numeric_limits<float>::max();
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 e = p[(i + 1) % n] - p[i];
        float len = e.Length();
        if (len < 1e-12f) continue;
        float far = 0;
        for (size_t j = 0; j < n; ++j) far = std::max(far, std::fabs(Vec2::Cross(e, p[j] - p[i])) / len);
        width = std::min(width, far);
    }
    return width;
}

// The last gate before Box2D: too few or too many points, or a sliver thinner than the slop, are
// dropped silently. Set builds the convex hull itself, so either winding will do.
void EmitConvex(const std::vector<Vec2>& p, Collider2D::ShapeSink& sink) {
    if (p.size() < 3 || p.size() > size_t(b2_maxPolygonVertices)) return;
    if (MinWidth(p) < b2_linearSlop) return;
    b2Vec2 pts[b2_maxPolygonVertices];
    for (size_t i = 0; i < p.size(); ++i) pts[i] = B2(p[i]);
    b2PolygonShape shape;
    shape.Set(pts, int32(p.size()));
    sink.Add(shape);
}

// The point is inside when it lies on the same side of all three edges, whichever way the triangle
// winds. Points on an edge count as inside, so they stop an ear from being cut.
bool PointInTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    float d1 = Vec2::Cross(b - a, p - a), d2 = Vec2::Cross(c - b, p - b), d3 = Vec2::Cross(a - c, p - c);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

// Ear clipping for outlines that are concave or have more points than a Box2D polygon.
void EmitTriangulated(std::vector<Vec2> p, Collider2D::ShapeSink& sink) {
    // The corner test below takes a positive cross product as convex, which holds only for
    // counter-clockwise outlines.
    if (SignedArea2(p) < 0) std::reverse(p.begin(), p.end());
    std::vector<Vec2> tri(3);
    // Each round cuts one ear or leaves the loop, so n - 3 rounds are enough; the guard is a
    // second bound. An L of six points gives at most four triangles, three from the loop and the
    // last one after it.
    size_t guard = p.size() * p.size() + 8;
    while (p.size() > 3 && guard-- > 0) {
        size_t n = p.size();
        bool clipped = false;
        for (size_t i = 0; i < n; ++i) {
            Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
            if (Vec2::Cross(b - a, c - b) <= 0) continue;  // reflex or flat corner
            bool empty = true;
            // An ear may be cut only if no other vertex lies in it, or the triangle would cover
            // ground outside the outline. The three corners themselves are skipped.
            for (size_t j = 0; j < n && empty; ++j) {
                if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
                if (PointInTriangle(p[j], a, b, c)) empty = false;
            }
            if (!empty) continue;
            tri = {a, b, c};
            EmitConvex(tri, sink);
            p.erase(p.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // self-intersecting outline: keep what was cut so far
    }
    if (p.size() == 3) EmitConvex(p, sink);
}
}  // namespace

// OnDestroy clears world_, so the collider is not forgotten a second time here.
Collider2D::~Collider2D() {
    if (world_) world_->ForgetCollider(this);
}

// Without a running engine world_ stays null, and the other hooks then do nothing.
void Collider2D::Awake() {
    Engine* e = Engine::Current();
    if (!e) return;
    world_ = &e->GetSystem<PhysicsWorld>();
}

void Collider2D::OnEnable() {
    if (world_) world_->AttachCollider(this);
}

void Collider2D::OnDisable() {
    if (world_) world_->DetachCollider(this);
}

void Collider2D::OnDestroy() {
    if (world_) world_->ForgetCollider(this);
    world_ = nullptr;
}

// A collider without a body has no fixtures to replace; the new setting simply stays in its field.
void Collider2D::MarkShapeDirty() {
    if (world_ && body_) world_->RebuildCollider(this);
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    MarkShapeDirty();
}
void Collider2D::SetOffset(Vec2 offset) {
    if (offset == offset_) return;
    offset_ = offset;
    MarkShapeDirty();
}
void Collider2D::SetDensity(float density) {
    density_ = std::max(0.0f, density);
    // Box2D does not recompute a body's mass when a fixture's density changes, so the mass is
    // refreshed below, through the Rigidbody2D if there is one.
    for (b2Fixture* f : fixtures_) f->SetDensity(density_);
    if (body_ && !fixtures_.empty()) {
        if (rigidbody_)
            rigidbody_->ApplyMass();
        else
            body_->ResetMassData();
    }
}
void Collider2D::SetFriction(float friction) {
    friction_ = std::max(0.0f, friction);
    for (b2Fixture* f : fixtures_) f->SetFriction(friction_);
}
void Collider2D::SetBounciness(float bounciness) {
    bounciness_ = std::clamp(bounciness, 0.0f, 1.0f);
    for (b2Fixture* f : fixtures_) f->SetRestitution(bounciness_);
}

// Clamping matters for the sign: 40000 cast to 16 bits would become -25536, a group whose members
// never touch, whereas clamped it is 32767.
void Collider2D::SetCollisionGroup(int group) {
    collisionGroup_ = std::clamp(group, -32768, 32767);  // Box2D keeps it in 16 bits
    for (b2Fixture* f : fixtures_) {
        // The filter is read first so that its category and mask bits survive; SetFilterData then
        // makes Box2D filter existing contacts again.
        b2Filter filter = f->GetFilterData();
        filter.groupIndex = int16_t(collisionGroup_);
        f->SetFilterData(filter);
    }
}

bool Collider2D::OverlapPoint(Vec2 p) const {
    for (b2Fixture* f : fixtures_)
        if (f->TestPoint(B2(p))) return true;
    return false;
}

// Works on body-space vertices: scale is already built into them, and a body's turn and place do
// not change the area. Overlapping shapes are counted once each, not as a union.
float Collider2D::ShapeArea() const {
    float area = 0;
    for (b2Fixture* f : fixtures_) {
        const b2Shape* s = f->GetShape();
        if (s->GetType() == b2Shape::e_polygon) {
            auto* poly = static_cast<const b2PolygonShape*>(s);
            Vec2 pts[b2_maxPolygonVertices];
            for (int i = 0; i < poly->m_count; ++i) pts[i] = V2(poly->m_vertices[i]);
            area += PolygonAreaCentroid(pts, poly->m_count).area;
        } else if (s->GetType() == b2Shape::e_circle) {
            area += kPi * s->m_radius * s->m_radius;
        }
    }
    return area;
}

Rect Collider2D::WorldBounds() const {
    if (fixtures_.empty() || !body_) return {};
    // The box starts inside out, so the first fixture's bounds replace all four limits. Box2D adds
    // its thin polygon skin to these bounds.
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (b2Fixture* f : fixtures_)
        for (int child = 0; child < f->GetShape()->GetChildCount(); ++child) {
            b2AABB a;
            f->GetShape()->ComputeAABB(&a, body_->GetTransform(), child);
            x0 = std::min(x0, a.lowerBound.x);
            y0 = std::min(y0, a.lowerBound.y);
            x1 = std::max(x1, a.upperBound.x);
            y1 = std::max(y1, a.upperBound.y);
        }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Cleans an outline before choosing a path. One non-finite point rejects it whole; points closer
// than half the slop to the last one kept are merged, and so is a closing point that repeats the
// first: a square given as five points becomes four. Convex outlines that fit one Box2D polygon
// are emitted whole, others as triangles.
void Collider2D::EmitPolygon(const Vec2* bodyPoints, int count, ShapeSink& sink) {
    std::vector<Vec2> p;
    p.reserve(size_t(std::max(count, 0)));
    const float weld = 0.5f * b2_linearSlop;
    for (int i = 0; i < count; ++i) {
        Vec2 v = bodyPoints[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;
        if (!p.empty() && (v - p.back()).Length() < weld) continue;
        p.push_back(v);
    }
    while (p.size() > 1 && (p.front() - p.back()).Length() < weld) p.pop_back();
    if (p.size() < 3) return;
    if (std::fabs(SignedArea2(p)) * 0.5f < b2_linearSlop * b2_linearSlop) return;
    if (p.size() <= size_t(b2_maxPolygonVertices) && IsConvex(p))
        EmitConvex(p, sink);
    else
        EmitTriangulated(std::move(p), sink);
}

void Collider2D::EmitEdge(Vec2 a, Vec2 b, ShapeSink& sink) {
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
    if ((b - a).Length() < b2_linearSlop) return;
    b2EdgeShape edge;
    edge.SetTwoSided(B2(a), B2(b));
    sink.Add(edge);
}

// ---- shapes ----

void BoxCollider2D::SetSize(Vec2 size) {
    // Clamped before the comparison, so a negative size on a box already at zero causes no
    // rebuild.
    size = {std::max(0.0f, size.x), std::max(0.0f, size.y)};
    if (size == size_) return;
    size_ = size;
    MarkShapeDirty();
}

void BoxCollider2D::BuildShapes(const Affine2& toBody, ShapeSink& sink) const {
    // Each corner is mapped on its own, so scale, turn and skew end up in the polygon. Size (2, 1)
    // without offset starts from corners at (±1, ±0.5).
    Vec2 h = size_ * 0.5f, o = Offset();
    Vec2 pts[4] = {toBody.Apply(o + Vec2{-h.x, -h.y}), toBody.Apply(o + Vec2{h.x, -h.y}),
                   toBody.Apply(o + Vec2{h.x, h.y}), toBody.Apply(o + Vec2{-h.x, h.y})};
    EmitPolygon(pts, 4, sink);
}

void CircleCollider2D::SetRadius(float radius) {
    radius = std::max(0.0f, radius);
    if (radius == radius_) return;
    radius_ = radius;
    MarkShapeDirty();
}

void CircleCollider2D::BuildShapes(const Affine2& toBody, ShapeSink& sink) const {
    // Box2D has no ellipses, so one scale must serve: axis lengths 2 and 3 turn a radius of 0.5
    // into 1.5.
    float scale = std::max(std::hypot(toBody.a, toBody.b), std::hypot(toBody.c, toBody.d));
    float r = radius_ * scale;
    // Written as a negated comparison so that a NaN radius is rejected too.
    if (!(r >= b2_linearSlop) || !std::isfinite(r)) return;
    b2CircleShape circle;
    circle.m_p = B2(toBody.Apply(Offset()));
    circle.m_radius = r;
    sink.Add(circle);
}

void PolygonCollider2D::SetPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    MarkShapeDirty();
}

void PolygonCollider2D::BuildShapes(const Affine2& toBody, ShapeSink& sink) const {
    std::vector<Vec2> pts(points_.size());
    // The offset is added before the transform, so it scales and turns with the node.
    for (size_t i = 0; i < points_.size(); ++i) pts[i] = toBody.Apply(points_[i] + Offset());
    EmitPolygon(pts.data(), int(pts.size()), sink);
}

void EdgeCollider2D::SetPoints(const std::vector<Vec2>& points) {
    SetPoints(points.data(), points.size());
}

void EdgeCollider2D::SetPoints(const Vec2* points, size_t count) {
    // Setting the same points again costs no rebuild, which helps callers that write them each
    // frame.
    if (count == points_.size() && std::equal(points, points + count, points_.begin())) return;
    points_.assign(points, points + count);
    MarkShapeDirty();
}

void EdgeCollider2D::BuildShapes(const Affine2& toBody, ShapeSink& sink) const {
    // Writing i + 1 < size keeps an empty list from wrapping below zero. Four points give three
    // segments; a closed loop must repeat its first point at the end.
    for (size_t i = 0; i + 1 < points_.size(); ++i)
        EmitEdge(toBody.Apply(points_[i] + Offset()), toBody.Apply(points_[i + 1] + Offset()), sink);
}

}  // namespace eng
