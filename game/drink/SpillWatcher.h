#pragma once
// Lets an addition that has left the glass fall off the screen. The liquid's buoyancy area is
// wider than the glass (the body hangs from the glass's lowest corner whichever way it turns),
// so a floater that went over the rim would float on the unseen part of it, hanging in the air
// beside the glass. Once a floater is outside the glass and below the liquid's surface, its
// collider becomes a trigger: nothing holds it up any more, it falls out of the play area and
// leaves the drink the way every addition does. Sits on the node the floaters are spawned under.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace RippleSurfaceKit {
class RippleSurface;
}
class GlassRect;

struct SpillWatcherDef {
    eng::Ref<GlassRect> glass;
    eng::Ref<RippleSurfaceKit::RippleSurface> liquid;
    // How far outside the glass (past its walls, or its rectangle's sides without a cavity) a
    // floater's centre must be.
    float margin = 0.12f;
};

class SpillWatcher : public eng::Component {
public:
    explicit SpillWatcher(SpillWatcherDef def) : def_(def) {}
    // Floaters let fall so far.
    int Spilled() const { return spilled_; }

protected:
    void FixedUpdate() override;

private:
    SpillWatcherDef def_;
    int spilled_ = 0;
};
