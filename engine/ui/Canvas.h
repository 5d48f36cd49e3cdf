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
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class Graphic;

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
    void Collect(Node* node, const Affine2& parentWorld, float alpha, bool blocks, bool interactable,
                 int depth, int clip);
    struct Op {
        enum Kind { Graphic, PushMask, PopMask } kind;
        int entry;  // into order_ (Graphic) or the mask's graphic entry
        int depth;  // stencil depth the graphic is drawn under
        bool showMaskGraphic;
    };
    float scale_ = 1;
    std::vector<Entry> order_;
    std::vector<Clip> clips_;
    std::vector<Op> ops_;
};

}  // namespace eng
