#include "game/drink/IngredientDropper.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "game/drink/DrinkController.h"
#include "game/drink/LiquidManager.h"

void IngredientDropper::Start() {
    if (!def_.dropOnTap) return;
    // Judged when the press arrives, before the frame's clicks have run: a tool's button hides
    // the screen's buttons on its click, which would leave the same press over nothing.
    eng::Input::Get().OnPointer.Connect(this, [this](const eng::PointerEvent& e) {
        if (e.phase != eng::PointerEvent::Phase::Down) return;
        eng::EventSystem* ui = eng::EventSystem::Current();
        eng::Renderer* renderer = eng::Renderer::Current();
        // A press that lands on something catching touches (an ad, the switch's cover, a button)
        // is not meant for the glass.
        if (ui && renderer && ui->IsPointerOverUI(renderer->DrawableToScreen(e.position))) return;
        dropPending_ = true;
    });
}

void IngredientDropper::Update() {
    if (!dropPending_) return;
    dropPending_ = false;
    Drop();
}

bool IngredientDropper::CanDrop() {
    if (!def_.drink) return false;
    LiquidManager* lm = def_.liquid ? def_.liquid.Get() : LiquidManager::Instance();
    return !lm || lm->IsWaterVisible();  // nothing to float in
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
    Floater* f = def_.drink.Get()->MakeAddition(unit);
    if (!f) return nullptr;
    eng::Log::Info("PLAY: dropped {}", unit.alias);
    OnDropped.Emit(unit);
    return f;
}
