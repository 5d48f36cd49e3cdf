#pragma once
// Drops an ingredient into the glass as an addition of the drink controller (which counts it,
// wires it and refuses an eleventh). For developers (dropOnTap) a tap on the screen drops a random
// one; the game's additions come from the bar. A tap on something that catches touches (an ad, a
// cover, a button) or on an empty glass drops nothing.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "game/content/IngredientData.h"

class DrinkController;
class Floater;
class LiquidManager;

struct IngredientDropperDef {
    eng::Ref<DrinkController> drink;
    // The drink whose liquid must be showing for a drop; unset, the scene's LiquidManager.
    eng::Ref<LiquidManager> liquid;
    // A developer's shortcut: a tap drops a random ingredient. Off in the game.
    bool dropOnTap = false;
};

class IngredientDropper : public eng::Component {
public:
    explicit IngredientDropper(IngredientDropperDef def) : def_(def) {}

    // Drops a random ingredient now, as a tap does; the floater, or null when nothing could drop.
    Floater* Drop();
    // Drops this ingredient, under the same conditions.
    Floater* Drop(const IngredientData::Unit& unit);

    // A floater of this ingredient was dropped.
    eng::Signal<const IngredientData::Unit&> OnDropped;

protected:
    void Start() override;
    void Update() override;

private:
    bool CanDrop();
    Floater* Spawn(const IngredientData::Unit& unit);

    IngredientDropperDef def_;
    bool dropPending_ = false;  // a press on the glass since the last frame
};
