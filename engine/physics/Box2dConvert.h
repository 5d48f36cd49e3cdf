#pragma once
// Vectors to and from Box2D's and the collider of a fixture, for the physics sources only (the
// public headers never show Box2D).
#include <box2d/box2d.h>

#include "engine/core/Math.h"

namespace eng {

class Collider2D;

// The Box2D vector of v.
inline b2Vec2 B2(Vec2 v) {
    return {v.x, v.y};
}
// The engine vector of a Box2D one.
inline Vec2 V2(b2Vec2 v) {
    return {v.x, v.y};
}

// The collider a fixture was made for (kept in its user data); null for fixtures of others.
inline Collider2D* ColliderOf(const b2Fixture* f) {
    // Box2D keeps user data as an integer; the pointer was stored there when the fixture was made.
    return reinterpret_cast<Collider2D*>(  // NOLINT(performance-no-int-to-ptr)
        const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

}  // namespace eng
