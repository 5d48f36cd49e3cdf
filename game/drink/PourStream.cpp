/*
 * Places both effects at the glass's rim and switches them once a frame, from the fill state, the
 * detector and the liquid level. Pouring out needs the fill to be over, so the two flags are never
 * both true.
 */
#include "game/drink/PourStream.h"

#include <array>

#include "engine/core/Node.h"
#include "engine/render/ParticleSystem.h"
#include "game/drink/GlassRect.h"
#include "game/drink/LiquidManager.h"
#include "game/drink/WaterPouringDetector.h"

void PourStream::Switch(eng::ParticleSystem* ps, bool on) {
    // Called each frame, so Play and Stop run only when the state changes.
    if (!ps || ps->IsEmitting() == on) return;
    // Drops already out fall on by themselves; only the emission stops.
    if (on)
        ps->Play();
    else
        ps->Stop(true, eng::ParticleSystem::StopBehavior::StopEmitting);
}

void PourStream::LateUpdate() {
    LiquidManager* lm = def_.liquid.Get();
    GlassRect* glass = def_.glass.Get();
    if (!lm || !glass) return;
    std::array<eng::Vec2, 2> rim = glass->Rim();
    WaterPouringDetector* detector = def_.detector.Get();
    // Without a detector no drops leave the glass, whatever its tilt.
    pouringOut_ = !lm->IsFilling() && lm->IsWaterVisible() && detector && detector->IsPouring();
    if (eng::ParticleSystem* out = def_.pourOut.Get()) {
        // The drops leave over the lower corner of the mouth.
        eng::Vec2 lip = rim[0].y < rim[1].y ? rim[0] : rim[1];
        eng::Node& n = out->node();
        n.SetPosition({lip.x, lip.y, n.Position().z});
        Switch(out, pouringOut_);
    }
    // With pourInUntil at 0.93, a level at 0.95 of the base ends the stream although the glass is
    // still filling.
    float progress = lm->LiquidLevel() / LiquidManager::BASE_LIQUID_LEVEL;
    pouringIn_ = lm->IsFilling() && progress < def_.pourInUntil;
    if (eng::ParticleSystem* in = def_.pourIn.Get()) {
        eng::Vec2 mouth = (rim[0] + rim[1]) * 0.5f;
        eng::Node& n = in->node();
        n.SetPosition({mouth.x, mouth.y + def_.pourInHeight, n.Position().z});
        Switch(in, pouringIn_);
    }
}
