#pragma once
// Plays the AudioComponent on its node again and again at random intervals (the bar's
// background noises): wait a uniform time from minInterval to maxInterval, play, repeat. The
// first sound comes after the first wait. Switched off, it stops; switched on, it starts over
// from a fresh wait.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/audio/AudioComponent.h"

class AmbientSound : public eng::Component {
public:
    // Seconds, both included.
    float minInterval = 0;
    float maxInterval = 0;
    // The AudioComponent on the same node, found when this component is created.
    eng::Ref<AudioComponent> thisAudio;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    eng::Routine PlayLoop();
};
