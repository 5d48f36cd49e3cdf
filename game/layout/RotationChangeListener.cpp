/*
 * Start records the side of 180 degrees without a callback; LateUpdate compares each frame's side
 * with the recorded one.
 */
#include "game/layout/RotationChangeListener.h"

#include <cmath>

#include "engine/core/Node.h"

float RotationChangeListener::Normalize(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    float z = std::fmod(degrees, 360.0f);
    if (z < 0) z += 360.0f;
    if (z >= 360.0f) z = 0;  // fmod of a value just under 0 can round up to 360
    return z;
}

void RotationChangeListener::Start() {
    rotationZ = Normalize(node().LocalRotation());
    signZ = rotationZ < 180;
}

void RotationChangeListener::LateUpdate() {
    rotationZ = Normalize(node().LocalRotation());
    bool below = rotationZ < 180;
    if (below != signZ) {
        // The callback runs before signZ is updated, so it sees the new angle in rotationZ but
        // still the old side.
        if (callback) callback();
        signZ = below;
    }
}
