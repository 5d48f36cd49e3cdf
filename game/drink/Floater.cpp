/*
 * Turns physics contacts into the owner's callbacks: the predicates tell which collider was met,
 * and both ways out of the drink, blending and leaving the outside trigger, meet in MarkPoured.
 */
#include "game/drink/Floater.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider2D.h"

eng::Collider2D* Floater::ThisCollider() {
    if (!collider_) collider_ = GetComponent<eng::Collider2D>();
    return collider_.Get();
}

void Floater::Update() {
    lifeTime_ += eng::Engine::Current()->GetClock().DeltaTime();
}

void Floater::OnCollisionEnter2D(const eng::Collision2D& collision) {
    if (ignoreDryGlassContact || !collision.other) return;
    if (IsGlassCollider && IsGlassCollider(*collision.other) && OnDryGlassContact)
        OnDryGlassContact(collision.relativeVelocity.SqrLength());
}

void Floater::MarkPoured() {
    // Set before the callback, so a trigger event raised while it runs cannot report the floater
    // twice.
    everPoured = true;
    if (OnPoured) OnPoured();
}

void Floater::OnTriggerEnter2D(eng::Collider2D& trigger) {
    // The blend is only asked for when the trigger is the mixer.
    if (!everPoured && IsMixerCollider && IsMixerCollider(trigger) && WasReallyMixed && WasReallyMixed())
        MarkPoured();
}

void Floater::OnTriggerExit2D(eng::Collider2D& trigger) {
    // A floater already blended stops here and is not destroyed by this method.
    if (everPoured || !IsOutsideCollider || !IsOutsideCollider(trigger)) return;
    MarkPoured();
    eng::Engine::Current()->Destroy(GetNode());
}
