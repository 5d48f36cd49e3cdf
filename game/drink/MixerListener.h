#pragma once
// Added at run time to fragments of blended items: after a short immune time it reports every
// trigger the fragment enters, so a fragment that reaches the mixer again is blended once more.
#include <functional>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

class MixerListener : public eng::Component, public eng::PhysicsEventHandler {
public:
    // Seconds after creation during which contacts are ignored.
    float ImmuneTime = 0;
    // The contact report.
    std::function<void(eng::Collider2D&)> OnTrigger;
    // Seconds since the component was added.
    float secAlive = 0;

protected:
    void Update() override;
    void OnTriggerEnter2D(eng::Collider2D& other) override;
};
