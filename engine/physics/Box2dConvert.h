#pragma once
// Vectors to and from Box2D's, for the physics sources only (the public headers never show Box2D).
#include <box2d/box2d.h>

#include "engine/core/Math.h"

namespace eng {

// The Box2D vector of v.
inline b2Vec2 B2(Vec2 v) {
    return {v.x, v.y};
}
// The engine vector of a Box2D one.
inline Vec2 V2(b2Vec2 v) {
    return {v.x, v.y};
}

}  // namespace eng
