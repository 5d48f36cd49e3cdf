#pragma once
// Drops an ingredient of the catalog into the glass for a tap on the screen, until the bar that
// offers them is there, and wires each floater it spawns: which colliders are the glass and the
// play area's edge, the clink on the dry glass, and the note when it leaves the drink. At most
// maxFloaters stay alive at once; a tap on something that catches touches (an ad, a cover) or on
// an empty glass drops nothing.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "game/content/IngredientData.h"

namespace eng {
class Collider2D;
}
class AudioComponent;
class Floater;
class FloaterSetup;
class GlassRect;
class LiquidManager;

struct IngredientDropperDef {
    eng::Ref<FloaterSetup> setup;
    // The glass whose colliders (and the other floaters) a floater bumps against.
    eng::Ref<GlassRect> glass;
    // The trigger around the play area; a floater that leaves it has left the drink.
    eng::Ref<eng::Collider2D> outside;
    // The drink whose liquid must be showing for a drop; unset, the scene's LiquidManager.
    eng::Ref<LiquidManager> liquid;
    // Played when a floater hits the glass faster than the threshold (may be absent).
    eng::Ref<AudioComponent> glassContactSound;
    float glassContactMinSpeedSquared = 0.2f;
    size_t maxFloaters = 10;
};

class IngredientDropper : public eng::Component {
public:
    explicit IngredientDropper(IngredientDropperDef def) : def_(def) {}

    // Drops a random ingredient now, as a tap does; the floater, or null when nothing could drop.
    Floater* Drop();
    // Drops this ingredient, under the same conditions.
    Floater* Drop(const IngredientData::Unit& unit);
    // The floaters dropped that are still alive.
    size_t LiveFloaters();

    // A floater of this ingredient was dropped.
    eng::Signal<const IngredientData::Unit&> OnDropped;
    // A dropped floater left the drink (fell out of the play area).
    eng::Signal<const std::string&> OnFloaterPoured;

protected:
    void Update() override;

private:
    bool CanDrop();
    Floater* Spawn(const IngredientData::Unit& unit);
    void Wire(Floater& f, const IngredientData::Unit& unit);

    IngredientDropperDef def_;
    std::vector<eng::Ref<Floater>> floaters_;
};
