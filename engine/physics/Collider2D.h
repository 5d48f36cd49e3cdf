#pragma once
// Colliders: the shapes of a body. A collider belongs to the nearest Rigidbody2D on its node or
// above it; without one it gets a static body of its own that jumps to the node when it moves.
// Shapes are given in the node's local space (the node's scale and its offset from the body's
// node apply). Changing a shape rebuilds its Box2D fixtures outside the step; contacts that
// continue across a rebuild raise no leave and enter.
//
// Shapes smaller than Box2D's linear slop (a box of zero width, an edge of zero length) are
// skipped: they would make degenerate polygons or edges with no normal.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

class b2Body;
class b2Fixture;
class b2Shape;

namespace eng {

class PhysicsWorld;
class Rigidbody2D;

class Collider2D : public Component {
public:
    ~Collider2D() override;

    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // Marks the collider as the area of an effector (buoyancy) on the same node.
    bool UsedByEffector() const { return usedByEffector_; }
    void SetUsedByEffector(bool used) { usedByEffector_ = used; }
    Vec2 Offset() const { return offset_; }
    void SetOffset(Vec2 offset);
    float Density() const { return density_; }
    void SetDensity(float density);
    float Friction() const { return friction_; }
    void SetFriction(float friction);
    float Bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);
    // Colliders that share a negative group never touch each other (they still touch the rest);
    // 0, the default, is no group.
    int CollisionGroup() const { return collisionGroup_; }
    void SetCollisionGroup(int group);

    // The body component this collider is attached to (null for a body-less collider).
    Rigidbody2D* AttachedRigidbody() const { return rigidbody_; }
    // True while the collider has fixtures in the world.
    bool IsInWorld() const { return !fixtures_.empty(); }
    size_t FixtureCount() const { return fixtures_.size(); }
    // Counts every Box2D fixture rebuild; tests check resizes with it.
    uint64_t RebuildCount() const { return rebuilds_; }

    // The point lies inside one of the collider's shapes (edges contain nothing).
    bool OverlapPoint(Vec2 worldPoint) const;
    // Area of the collider's shapes in world units (edges have none).
    float ShapeArea() const;
    // World-space bounding box of the fixtures (empty rect when not in the world).
    Rect WorldBounds() const;

    const std::vector<b2Fixture*>& Fixtures() const { return fixtures_; }

    // Receives the Box2D shapes a collider is made of.
    struct ShapeSink {
        virtual void Add(const b2Shape& shape) = 0;

    protected:
        ~ShapeSink() = default;
    };

protected:
    Collider2D() = default;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Asks for the fixtures to be made again with the current settings.
    void MarkShapeDirty();

    // Appends this collider's Box2D shapes in body space, given the transform from the node's
    // local space to the body's frame. Shapes too small for Box2D are left out.
    virtual void BuildShapes(const Affine2& toBody, ShapeSink& sink) const = 0;

    // Helpers for subclasses: add a convex polygon (any winding, up to eight points; larger or
    // concave outlines are split into triangles) or a two-sided edge, in body space.
    static void EmitPolygon(const Vec2* bodyPoints, int count, ShapeSink& sink);
    static void EmitEdge(Vec2 a, Vec2 b, ShapeSink& sink);

private:
    friend class PhysicsWorld;
    friend class Rigidbody2D;
    friend class BuoyancySolver;
    friend class TriggerOverlaps;

    PhysicsWorld* world_ = nullptr;
    Rigidbody2D* rigidbody_ = nullptr;
    b2Body* body_ = nullptr;  // the body the fixtures hang on
    bool ownsBody_ = false;   // a static body made for a body-less collider
    std::vector<b2Fixture*> fixtures_;
    Affine2 toBody_;              // node-local to body frame, as last built
    uint64_t syncedVersion_ = 0;  // node transform version when toBody_ was last checked
    uint64_t rebuilds_ = 0;
    bool shapeDirty_ = false;
    bool registered_ = false;
    bool isTrigger_ = false;
    bool usedByEffector_ = false;
    Vec2 offset_;
    float density_ = 1;
    float friction_ = 0.4f;
    float bounciness_ = 0;
    int collisionGroup_ = 0;
};

// An axis-aligned box in node space, centred on the offset.
class BoxCollider2D : public Collider2D {
public:
    BoxCollider2D() = default;
    explicit BoxCollider2D(Vec2 size) : size_(size) {}
    Vec2 Size() const { return size_; }
    void SetSize(Vec2 size);

protected:
    void BuildShapes(const Affine2& toBody, ShapeSink& sink) const override;

private:
    Vec2 size_{1, 1};
};

// A circle; a non-uniform node scale takes the larger axis.
class CircleCollider2D : public Collider2D {
public:
    CircleCollider2D() = default;
    explicit CircleCollider2D(float radius) : radius_(radius) {}
    float Radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    void BuildShapes(const Affine2& toBody, ShapeSink& sink) const override;

private:
    float radius_ = 0.5f;
};

// A closed outline in node space. Convex outlines of up to eight points are one Box2D polygon;
// others are split into triangles.
class PolygonCollider2D : public Collider2D {
public:
    PolygonCollider2D() = default;
    explicit PolygonCollider2D(std::vector<Vec2> points) : points_(std::move(points)) {}
    const std::vector<Vec2>& Points() const { return points_; }
    void SetPoints(std::vector<Vec2> points);

protected:
    void BuildShapes(const Affine2& toBody, ShapeSink& sink) const override;

private:
    std::vector<Vec2> points_;
};

// An open polyline of two-sided segments (things collide from either side).
class EdgeCollider2D : public Collider2D {
public:
    EdgeCollider2D() = default;
    explicit EdgeCollider2D(std::vector<Vec2> points) : points_(std::move(points)) {}
    const std::vector<Vec2>& Points() const { return points_; }
    void SetPoints(const std::vector<Vec2>& points);
    // Writes the points without reallocating when the count is unchanged.
    void SetPoints(const Vec2* points, size_t count);

protected:
    void BuildShapes(const Affine2& toBody, ShapeSink& sink) const override;

private:
    std::vector<Vec2> points_;
};

}  // namespace eng
