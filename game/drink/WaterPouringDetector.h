#pragma once
// A trigger area that turns with the glass. While it overlaps the liquid body's collider the
// glass is pouring. The answer comes from the physics world's overlap at the last step, so it
// drops as soon as either collider is switched off or destroyed.
#include "engine/core/Math.h"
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

    // Puts the detector over a glass's mouth, given the rim's two ends in the units of its
    // parent: its lower edge on the rim's middle and, since its width is 0.9 x the screen's
    // ratio x its height, as high as makes it 0.9 of the rim's width. Before the detector has
    // fitted itself the height waits for the screen's ratio.
    void FitMouth(eng::Vec2 rimLeft, eng::Vec2 rimRight);

protected:
    void FitByRatio() override;

private:
    void PlaceOnMouth();

    eng::Vec2 rimMiddle_{0, 0};
    float rimWidth_ = 0;  // 0: no mouth given, the scene's size and place stand
    bool fitted_ = false;
    mutable eng::Ref<eng::Collider2D> collider_;  // its own, found once: asked every frame
};
