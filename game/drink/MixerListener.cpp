/*
 * Sums frame time until the immune period has passed; contacts during it are dropped, not kept.
 */
#include "game/drink/MixerListener.h"

#include "engine/core/Engine.h"

void MixerListener::Update() {
    if (eng::Engine* e = eng::Engine::Current()) secAlive += e->GetClock().DeltaTime();
}

void MixerListener::OnTriggerEnter2D(eng::Collider2D& other) {
    if (secAlive < ImmuneTime) return;
    if (OnTrigger) OnTrigger(other);
}
