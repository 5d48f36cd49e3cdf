#pragma once
// A liquid area of our own. Its area is every collider on the same node marked UsedByEffector;
// before each Box2D step it acts on every dynamic body with a solid shape touching that area:
//   - the part of each shape below the surface line (a horizontal world line through the
//     node's point (0, SurfaceLevel)) is found: polygons clipped by the line, circles as a
//     circle segment;
//   - buoyancy density × submerged area × |gravity| pushes up at that part's centroid;
//   - linear and angular drag (rates in 1/s, relative to the area's own body) are scaled by the
//     submerged share of the body's area;
//   - a flow force of (FlowMagnitude ± FlowVariation) × submerged area points FlowAngle
//     degrees counter-clockwise from world +x.
// A body of half the liquid's density floats with half of it under the surface.
//
// Bodies that come to rest in the liquid may sleep; they wake when the area changes what they
// feel (the surface line moves, the node moves or turns, density, drag or flow are set anew, or
// gravity changes), on a new contact, or when something moving pushes them.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class PhysicsWorld;

class BuoyancyEffector2D : public Component {
public:
    ~BuoyancyEffector2D() override;

    // Height of the surface above the node's origin, in the node's local units.
    float SurfaceLevel() const { return surfaceLevel_; }
    void SetSurfaceLevel(float level) { surfaceLevel_ = level; }
    float Density() const { return density_; }
    void SetDensity(float density) { density_ = std::max(0.0f, density); }
    float LinearDrag() const { return linearDrag_; }
    void SetLinearDrag(float drag) { linearDrag_ = std::max(0.0f, drag); }
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag) { angularDrag_ = std::max(0.0f, drag); }
    float FlowAngle() const { return flowAngle_; }
    void SetFlowAngle(float degrees) { flowAngle_ = degrees; }
    float FlowMagnitude() const { return flowMagnitude_; }
    void SetFlowMagnitude(float magnitude) { flowMagnitude_ = magnitude; }
    float FlowVariation() const { return flowVariation_; }
    void SetFlowVariation(float variation) { flowVariation_ = std::max(0.0f, variation); }

    // World y of the surface line.
    float SurfaceWorldY() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class BuoyancySolver;
    // What the bodies in the area feel. Comparisons allow for float noise in a node that is put
    // back at the same place every frame.
    struct Conditions {
        bool valid = false;
        float surfaceY = 0, x = 0, y = 0, rotation = 0;
        float density = 0, linearDrag = 0, angularDrag = 0;
        float flowAngle = 0, flowMagnitude = 0, flowVariation = 0;
        Vec2 gravity;
        bool SameAs(const Conditions& o) const;
    };
    Conditions CurrentConditions(float surfaceWorldY, Vec2 gravity) const;

    PhysicsWorld* world_ = nullptr;
    Conditions felt_;  // when the bodies in the area were last woken
    float surfaceLevel_ = 0;
    float density_ = 2;
    float linearDrag_ = 1;
    float angularDrag_ = 1;
    float flowAngle_ = 0;
    float flowMagnitude_ = 0;
    float flowVariation_ = 0;
};

}  // namespace eng
