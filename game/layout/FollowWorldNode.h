#pragma once
// Keeps a UI element on something in the world: each frame, after the world has moved, the
// element's node is put at the point of the screen where the world node shows, turned as that
// node is turned, and sized so that it keeps its size against the world as the screen changes
// shape. What hangs under the element (a sticker on the glass) then moves and turns with it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Camera;
class Canvas;
class Node;
}  // namespace eng

class FollowWorldNode : public eng::Component {
public:
    // The world node followed; nothing moves while it is gone.
    eng::Ref<eng::Node> target;
    // The camera that draws it; unset, the main camera.
    eng::Ref<eng::Camera> camera;
    // UI units (of the reference resolution) the element is laid out with per world unit, at
    // which its scale is 1; 0 leaves the scale alone.
    float uiUnitsPerWorldUnit = 0;

    // After the world's own late steps (the glass's turn), before drawing.
    int ExecutionOrder() const override { return 200; }

protected:
    void LateUpdate() override;

private:
    eng::Ref<eng::Canvas> canvas_;  // the one it lies on, found once
};
