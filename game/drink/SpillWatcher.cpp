/*
 * Checks the direct children of its node at each physics step against the surface height from the
 * buoyancy area, and lets go of those that have left the glass. Nothing here turns a trigger back
 * into a solid collider, so a spill is final.
 */
#include "game/drink/SpillWatcher.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/physics/Collider2D.h"
#include "game/drink/Floater.h"
#include "game/drink/GlassRect.h"
#include "game/liquid/RippleSurface.h"

void SpillWatcher::FixedUpdate() {
    GlassRect* glass = def_.glass.Get();
    RippleSurfaceKit::RippleSurface* liquid = def_.liquid.Get();
    auto* buoyancy = liquid ? liquid->GetComponent<eng::BuoyancyEffector2D>() : nullptr;
    if (!glass || !buoyancy) return;
    float surface = buoyancy->SurfaceWorldY();
    for (size_t i = 0; i < node().ChildCount(); ++i) {
        eng::Node* child = node().Child(i);
        Floater* f = child ? child->GetComponent<Floater>() : nullptr;
        eng::Collider2D* c = f ? f->ThisCollider() : nullptr;
        // Floaters already let go are triggers, so each spill is counted and logged once.
        if (!c || c->IsTrigger()) continue;
        eng::Vec3 p = child->Position();
        if (p.y >= surface) continue;  // above the liquid nothing holds it up anyway
        if (glass->Holds(p.xy(), def_.margin)) continue;
        c->SetIsTrigger(true);
        ++spilled_;
        eng::Log::Info("PLAY: {} spilled out of the glass", child->Name());
    }
}
