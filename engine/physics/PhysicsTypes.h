#pragma once
// Values the physics layer hands to game code: contact reports, ray hits, query filters, and the
// mix-in through which a component on a collider's node (or its body's node) hears about contacts.
#include <cstdint>
#include <limits>

#include "engine/core/Math.h"

namespace eng {

class Collider2D;
class Rigidbody2D;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };

// A solid contact as one side sees it. Pointers are valid for the call only.
struct Collision2D {
    Collider2D* self = nullptr;       // the collider on the receiving side
    Collider2D* other = nullptr;      // the collider it touched
    Rigidbody2D* selfBody = nullptr;  // null for a collider without a body of its own
    Rigidbody2D* otherBody = nullptr;
    // Velocity of the other side relative to this one at the contact point, measured when the
    // contact began (before the solver changed anything).
    Vec2 relativeVelocity;
    Vec2 point;   // world contact point (mean of the manifold points)
    Vec2 normal;  // world normal pointing from self towards other
};

// Components that want contact reports derive from this as well as from eng::Component. The
// physics world calls them after the step, never inside Box2D's callbacks.
class PhysicsEventHandler {
public:
    virtual ~PhysicsEventHandler() = default;
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
};

// Which colliders a query sees: node layer in the mask, node depth (world z) within the range.
struct QueryFilter {
    uint32_t layerMask = 0xFFFFFFFFu;
    float minDepth = -std::numeric_limits<float>::infinity();
    float maxDepth = std::numeric_limits<float>::infinity();
    bool hitTriggers = true;
    // A trigger the query sees even when hitTriggers is false (the one a probe looks for).
    const Collider2D* alsoTrigger = nullptr;
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;  // the collider's body component, null for body-less colliders
    Vec2 point;
    Vec2 normal;
    float distance = 0;  // along the ray; 0 when the collider contains the ray's start
    float fraction = 0;  // distance / ray length
    explicit operator bool() const { return collider != nullptr; }
};

}  // namespace eng
