#pragma once
// Keeps the drink in the glass alive: it puts the liquid's constant ripples inside the glass
// (their sources follow the glass as it turns) and makes the surface slosh when the glass turns,
// with a push at its low side in proportion to the turn. The liquid's own settings decide how
// strong and how often the ripples are; LiquidManager sets their strength from the level.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace RippleSurfaceKit {
class RippleSurface;
}
class GlassRect;

struct LiquidMotionDef {
    eng::Ref<RippleSurfaceKit::RippleSurface> liquid;
    eng::Ref<GlassRect> glass;
    // Where the constant ripples start, as shares of the glass's width from its left side.
    std::vector<float> sources = {0.22f, 0.5f, 0.78f};
    // Downward speed given to the surface at the glass's low side per degree the glass turns
    // (units per second); 0 turns the slosh off.
    float turnDisturbance = 0.006f;
    // The most one frame's turn may give, as a speed (units per second).
    float maxTurnDisturbance = 0.6f;
    // Columns of the surface either side of the low side's one that share the push.
    int turnSpread = 2;
};

class LiquidMotion : public eng::Component {
public:
    explicit LiquidMotion(LiquidMotionDef def) : def_(std::move(def)) {}

    // After the liquid is placed for the frame (LiquidManager runs first).
    int ExecutionOrder() const override { return 100; }

    const LiquidMotionDef& Def() const { return def_; }
    // The world x positions the ripple sources were last given.
    const std::vector<float>& SourcePositions() const { return placed_; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void PlaceSources();
    void Slosh();

    LiquidMotionDef def_;
    std::vector<float> placed_;
    float lastRotation_ = 0;
    bool haveRotation_ = false;
};
