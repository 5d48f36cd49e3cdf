#pragma once
// Reports when an object's rotation swings across its upright position or upside down: after
// every frame's updates it compares the local rotation (0 <= z < 360) with the last one and runs
// `callback` each time it went from below 180 degrees to above or back (through 0 or 180).
#include <functional>

#include "engine/core/Component.h"

class RotationChangeListener : public eng::Component {
public:
    std::function<void()> callback;
    // The last local rotation about the screen axis, 0 <= z < 360.
    float rotationZ = 0;
    // The last rotation was below 180 degrees.
    bool signZ = true;

    // A rotation in degrees brought into 0 <= z < 360.
    static float Normalize(float degrees);

protected:
    void Start() override;
    void LateUpdate() override;
};
