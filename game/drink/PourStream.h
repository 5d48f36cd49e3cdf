#pragma once
// Shows the drink moving in and out of the glass: a stream falling into the glass while it
// fills, and drops of the drink leaving the rim at the glass's low side while it pours. The
// scene makes both effects in the drink's colour; this component places them and switches
// their emission with the drink's state.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class ParticleSystem;
}
class GlassRect;
class LiquidManager;
class WaterPouringDetector;

struct PourStreamDef {
    eng::Ref<LiquidManager> liquid;
    eng::Ref<GlassRect> glass;
    eng::Ref<WaterPouringDetector> detector;
    // Drops leaving the rim while the glass pours (may be absent).
    eng::Ref<eng::ParticleSystem> pourOut;
    // The stream falling in while the glass fills (may be absent).
    eng::Ref<eng::ParticleSystem> pourIn;
    // How far above the glass's mouth the stream starts, in world units.
    float pourInHeight = 1.2f;
    // The stream stops at this share of a full glass, before the fill's last slow rise.
    float pourInUntil = 0.93f;
};

class PourStream : public eng::Component {
public:
    explicit PourStream(PourStreamDef def) : def_(def) {}
    // After the glass and the liquid are placed for the frame.
    int ExecutionOrder() const override { return 100; }

    bool PouringOut() const { return pouringOut_; }
    bool PouringIn() const { return pouringIn_; }

protected:
    void LateUpdate() override;

private:
    static void Switch(eng::ParticleSystem* ps, bool on);
    PourStreamDef def_;
    bool pouringOut_ = false, pouringIn_ = false;
};
