#pragma once
// One addition in the drink (an ice cube, a fruit slice, a straw, a canape): a small body that
// falls into the glass, floats, bumps and reports its contacts to whoever spawned it, through
// the callbacks below. It knows nothing of the drink's bookkeeping.
#include <functional>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace eng {
class Collider2D;
}

class Floater : public eng::Component, public eng::PhysicsEventHandler {
public:
    std::function<bool(eng::Collider2D&)> IsGlassCollider;
    std::function<bool(eng::Collider2D&)> IsOutsideCollider;
    std::function<bool(eng::Collider2D&)> IsMixerCollider;
    // A contact with the glass, with the squared relative speed.
    std::function<void(float)> OnDryGlassContact;
    bool ignoreDryGlassContact = false;
    // The floater left the drink (fell out or was blended); raised at most once.
    std::function<void()> OnPoured;
    bool everPoured = false;
    // Asks the owner to blend this floater now; true if it was.
    std::function<bool()> WasReallyMixed;

    // The floater's own collider, looked up once.
    eng::Collider2D* ThisCollider();
    // Seconds since the floater was created.
    float LifeTime() const { return lifeTime_; }

    void OnCollisionEnter2D(const eng::Collision2D& collision) override;
    void OnTriggerEnter2D(eng::Collider2D& trigger) override;
    void OnTriggerExit2D(eng::Collider2D& trigger) override;

protected:
    void Update() override;

private:
    void MarkPoured();
    eng::Ref<eng::Collider2D> collider_;
    float lifeTime_ = 0;
};
