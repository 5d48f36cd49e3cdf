#pragma once
// A trigger area that turns with the glass. While it overlaps the liquid body's collider the
// glass is pouring. The answer comes from the physics world's overlap at the last step, so it
// drops as soon as either collider is switched off or destroyed.
#include "engine/core/Object.h"
#include "game/layout/SizeByCanvas.h"

namespace eng {
class Collider2D;
}

class WaterPouringDetector : public SizeByCanvas {
public:
    // The liquid body's collider.
    eng::Ref<eng::Collider2D> waterCollider;

    // The detector overlaps waterCollider.
    bool IsPouring() const;

protected:
    void FitByRatio() override;

private:
    mutable eng::Ref<eng::Collider2D> collider_;  // its own, found once: asked every frame
};
