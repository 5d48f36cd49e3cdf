#include "game/audio/AmbientSound.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"

void AmbientSound::Awake() {
    thisAudio = GetComponent<AudioComponent>();
}

void AmbientSound::OnEnable() {
    StartRoutine(PlayLoop());
}

void AmbientSound::OnDisable() {
    StopAllRoutines();
}

eng::Routine AmbientSound::PlayLoop() {
    for (;;) {
        // Range swaps a reversed pair, so a scene's slip never reaches the distribution.
        double wait = eng::Random::Looks().Range(minInterval, maxInterval);
        eng::WaitResult waited = co_await eng::WaitSeconds(wait);
        if (waited == eng::WaitResult::Cancelled) co_return;
        if (!thisAudio) thisAudio = GetComponent<AudioComponent>();  // added after this one
        if (AudioComponent* audio = thisAudio.Get()) audio->Execute();
    }
}
