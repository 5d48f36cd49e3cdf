#pragma once
// CanvasGroup: alpha, interactable and touch blocking for everything below its node. Mask: clips
// what is below its node to the shape of the graphic on the same node (rotations included),
// through the stencil buffer; the mask's own graphic is drawn or not.
#include "engine/core/Component.h"

namespace eng {

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Start afresh instead of multiplying with the groups above.
    bool ignoreParentGroups = false;

    float Alpha() const { return alpha; }
    void SetAlpha(float a) { alpha = a < 0 ? 0 : (a > 1 ? 1 : a); }
};

class Mask : public Component {
public:
    bool showMaskGraphic = true;
};

}  // namespace eng
