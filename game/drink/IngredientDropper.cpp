#include "game/drink/IngredientDropper.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/platform/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/audio/AudioComponent.h"
#include "game/drink/Floater.h"
#include "game/drink/FloaterSetup.h"
#include "game/drink/GlassRect.h"
#include "game/drink/LiquidManager.h"

namespace {

// The ingredient kinds as the analytics events name them.
const char* AnalyticsType(IngredientData::Class c) {
    switch (c) {
        case IngredientData::Class::Ice:
            return "Ice";
        case IngredientData::Class::Straw:
            return "Straw";
        case IngredientData::Class::Canape:
            return "Canape";
        default:
            return "Fruit";
    }
}

}  // namespace

void IngredientDropper::Update() {
    bool drop = false;
    eng::EventSystem* ui = eng::EventSystem::Current();
    eng::Renderer* renderer = eng::Renderer::Current();
    for (const eng::PointerEvent& e : eng::Input::Get().PointerEventsThisFrame()) {
        if (e.phase != eng::PointerEvent::Phase::Down) continue;
        // A press that lands on something catching touches (an ad, the switch's cover) is not
        // meant for the glass.
        if (ui && renderer && ui->IsPointerOverUI(renderer->DrawableToScreen(e.position))) continue;
        drop = true;
    }
    if (drop) Drop();
}

size_t IngredientDropper::LiveFloaters() {
    std::erase_if(floaters_, [](const eng::Ref<Floater>& f) { return !f.Get(); });
    return floaters_.size();
}

bool IngredientDropper::CanDrop() {
    if (!def_.setup) return false;
    LiquidManager* lm = def_.liquid ? def_.liquid.Get() : LiquidManager::Instance();
    if (lm && !lm->IsWaterVisible()) return false;  // nothing to float in
    return LiveFloaters() < def_.maxFloaters;
}

Floater* IngredientDropper::Drop() {
    IngredientData* data = IngredientData::Instance();
    // Checked before the pick, so a refused tap draws nothing from the gameplay stream.
    if (!data || data->units.empty() || !CanDrop()) return nullptr;
    const auto& unit = *data->units[size_t(eng::Random::Gameplay().RangeInt(0, int(data->units.size())))];
    return Spawn(unit);
}

Floater* IngredientDropper::Drop(const IngredientData::Unit& unit) {
    return CanDrop() ? Spawn(unit) : nullptr;
}

Floater* IngredientDropper::Spawn(const IngredientData::Unit& unit) {
    Floater* f = def_.setup->CreateFloater(unit);
    if (!f) return nullptr;
    Wire(*f, unit);
    floaters_.emplace_back(f);
    eng::Log::Info("PLAY: dropped {}", unit.alias);
    AnalyticsManager::Send(AnalyticsManager::Event::AddIngredient, AnalyticsType(unit.unitClass));
    OnDropped.Emit(unit);
    return f;
}

void IngredientDropper::Wire(Floater& f, const IngredientData::Unit& unit) {
    eng::Ref<GlassRect> glassRef = def_.glass;
    f.IsGlassCollider = [glassRef](eng::Collider2D& c) {
        GlassRect* g = glassRef.Get();
        if (!g) return false;
        for (eng::Collider2D* own : g->Colliders())
            if (own == &c) return true;
        return c.GetComponent<Floater>() != nullptr;
    };
    eng::Ref<eng::Collider2D> outsideRef = def_.outside;
    f.IsOutsideCollider = [outsideRef](eng::Collider2D& c) { return outsideRef.Get() == &c; };
    f.IsMixerCollider = [](eng::Collider2D&) { return false; };  // no mixer yet
    eng::Ref<AudioComponent> sound = def_.glassContactSound;
    float minSpeedSquared = def_.glassContactMinSpeedSquared;
    f.OnDryGlassContact = [sound, minSpeedSquared](float speedSquared) {
        if (AudioComponent* a = sound.Get(); a && speedSquared > minSpeedSquared) a->Execute();
    };
    // The floater dies with its scene, the dropper too: the link is held by a handle.
    eng::Ref<IngredientDropper> self = this;
    std::string alias = unit.alias;
    f.OnPoured = [self, alias] {
        eng::Log::Info("PLAY: {} left the drink", alias);
        if (IngredientDropper* d = self.Get()) d->OnFloaterPoured.Emit(alias);
    };
}
