#pragma once
// A screen-space canvas: the root of a UI tree, drawn after the cameras. Its rectangle covers the
// game area; with a CanvasScaler on the same node it measures the reference resolution's units
// (scaled to match the width, the height or between), otherwise one unit per pixel. World space
// below a canvas is game-area pixels from the bottom left, so world corners and pointer positions
// compare directly.
//
// Drawing walks the tree in order (children after their parent, later siblings on top): every
// graphic adds its geometry, masks clip what is below them through the stencil buffer, and
// groups multiply their alpha into what is below them.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class Graphic;
class CanvasGroup;
class Mask;

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080, 1920};
    // 0 matches the width, 1 the height, between blends them (logarithmically).
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1;  // ConstantPixelSize

    Vec2 ReferenceResolution() const { return referenceResolution; }
    // The scale for a screen of that size in pixels.
    float ScaleFor(float screenW, float screenH) const;
};

class Canvas : public Component, public ScreenOverlay {
public:
    int sortingOrder = 0;

    // The canvas' scale (pixels per canvas unit).
    float ScaleFactor() const { return scale_; }
    // Fits the canvas to the current game area and lays out the tree below it; runs before
    // drawing and before pointer routing.
    void UpdateLayout();
    // Only the canvas' own scale, size and place (what reading a world corner needs).
    void FitToScreen();
    // The rectangle of the canvas (its size in canvas units).
    RectTransform* Rect();

    // The graphics in draw order as last laid out (for pointer routing).
    struct Entry {
        Graphic* graphic;
        Affine2 world;
        float alpha;
        bool blocksRaycasts;
        bool interactable;
        int clip;  // innermost mask clip around it, into Clips(); -1 for none
    };
    const std::vector<Entry>& DrawOrder() const { return order_; }
    struct Clip {
        Graphic* graphic;  // the mask's graphic (its Raycast shape is the clip)
        Affine2 world;
        int parent;  // the clip around this one, -1 for none
    };
    // Is a screen point inside clip `index` and all around it.
    bool InsideClips(int index, Vec2 screen) const;
    const std::vector<Clip>& Clips() const { return clips_; }

    // Canvases draw in sorting order, lowest first.
    int OverlayOrder() const override { return sortingOrder; }
    void DrawOverlay(DrawList& list) override;

    // The first active canvas of the current engine.
    static Canvas* Main();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // The tree below the canvas is walked (and its components looked at) only when some tree
    // changed shape; each layout then goes down this flat list, parents before children.
    struct Planned {
        Node* node;
        RectTransform* rect;  // null: none, or the canvas's own (placed by FitToScreen)
        CanvasGroup* group;   // enabled, or null
        int parent;           // into plan_; -1 for the canvas
        int entry;            // into order_; -1 when it draws nothing
        int clip;             // the clip it opens, into clips_; -1 for none
    };
    void Plan(Node* node, int parent, int depth, int clip);
    struct Op {
        enum Kind { Graphic, PushMask, PopMask } kind;
        int entry;   // into order_ (Graphic) or the mask's graphic entry
        int depth;   // stencil depth the graphic is drawn under
        Mask* mask;  // the mask pushed or popped
    };
    float scale_ = 1;
    std::vector<Planned> plan_;
    uint64_t plannedAt_ = 0;  // Node::HierarchyVersion() of plan_
    struct Inherited {
        float alpha;
        bool blocks, interactable;
    };
    std::vector<Inherited> inherited_;  // per plan_ entry, this layout
    std::vector<Entry> order_;
    std::vector<Clip> clips_;
    std::vector<Op> ops_;
    CanvasScaler* scaler_ = nullptr;  // as found at plannedAt_
    RectTransform* ownRect_ = nullptr;
};

}  // namespace eng
