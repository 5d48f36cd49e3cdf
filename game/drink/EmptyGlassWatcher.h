#pragma once
// Until the drink controller pays for drinks and the minigames exist, an emptied glass goes
// straight on to the shake hint after the balance table's finishing delay (1 s without one).
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

class LiquidManager;

struct EmptyGlassWatcherDef {
    eng::Ref<LiquidManager> liquid;
    // Used when there is no balance table.
    float defaultDelay = 1.0f;
};

class EmptyGlassWatcher : public eng::Component {
public:
    explicit EmptyGlassWatcher(EmptyGlassWatcherDef def) : def_(def) {}

    // True while the finishing delay of an emptied glass runs.
    bool IsWaiting() const { return waiting_; }

protected:
    void Update() override;

private:
    eng::Routine Finish();
    EmptyGlassWatcherDef def_;
    bool waiting_ = false;
};
