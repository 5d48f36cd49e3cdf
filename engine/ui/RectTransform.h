#pragma once
// Rect layout. A RectTransform places its node inside the parent's rectangle: anchors (min and
// max, 0..1 of the parent's rectangle), a pivot (0..1 of its own rectangle), the anchored
// position (the pivot's offset from the anchor point) and the size delta (the size beyond the
// anchors' span). The node's local position is derived from these; a node moved directly (a
// tween on its position) moves its anchored position by the same amount.
//
// Under a canvas the world space is game-area pixels; elsewhere (a rectangle on a glass) it is
// the scene's world units. A RectTransform whose parent has none lays out in an empty parent
// rectangle at the parent's origin.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class RectTransform : public Component {
public:
    RectTransform() = default;

    Vec2 AnchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vec2 v) {
        anchorMin_ = v;
        Changed();
    }
    Vec2 AnchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vec2 v) {
        anchorMax_ = v;
        Changed();
    }
    void SetAnchors(Vec2 min, Vec2 max) {
        anchorMin_ = min;
        anchorMax_ = max;
        Changed();
    }
    Vec2 Pivot() const { return pivot_; }
    void SetPivot(Vec2 v) {
        pivot_ = v;
        Changed();
    }
    Vec2 AnchoredPosition();
    void SetAnchoredPosition(Vec2 v);
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 v) {
        sizeDelta_ = v;
        Changed();
    }
    // Stretched anchors: the edges' offsets from the anchors.
    Vec2 OffsetMin();
    Vec2 OffsetMax();
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Sets the size along an axis (0 x, 1 y) whatever the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The rectangle in local space (pivot at the origin); kept until a layout value of it or of
    // an ancestor changes.
    Rect GetRect() const;
    Vec2 Size() const {
        Rect r = GetRect();
        return {r.width, r.height};
    }
    // Corners in world space: bottom left, top left, top right, bottom right.
    std::array<Vec2, 4> GetWorldCorners();
    std::array<Vec2, 4> GetLocalCorners() const;
    // Is a world point inside the (possibly rotated) rectangle.
    bool ContainsWorldPoint(Vec2 world);

    // Places the node from the layout values (and the ancestors' first), folding a direct move of
    // the node into the anchored position. The canvas does it for all before drawing.
    void Refresh();
    // Places this node from its parent's current rectangle (the parent assumed placed). Does
    // nothing when neither its values, nor the parent's rectangle, nor the node's position moved
    // since it last placed it.
    void ApplyLocal();

    // Grows when a layout value changes (graphics rebuild their geometry on changes).
    uint64_t Version() const { return version_; }

private:
    void Changed() {
        ++version_;
        ++layoutEpoch_;
        rectValid_ = false;
        layoutChanged_ = true;
        ApplyLocal();
    }
    // The parent node's RectTransform, looked up again only after some tree changed shape.
    const RectTransform* ParentRectTransform() const;
    // The parent's rectangle and the stamp of that rectangle.
    Rect ParentRect(uint64_t& stamp) const;
    Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0, 0}, sizeDelta_{100, 100};
    Vec2 written_{0, 0};  // the local position last derived
    bool placed_ = false;
    bool layoutChanged_ = true;  // a value changed since the node was last placed
    uint64_t placedFrom_ = 0;    // the parent rectangle's stamp when last placed
    uint64_t version_ = 1;
    mutable const RectTransform* parentRect_ = nullptr;
    mutable uint64_t parentLookedUp_ = 0;  // Node::HierarchyVersion() of parentRect_
    mutable Rect rect_{};
    // Taken from one clock for all rectangles whenever rect_ takes another value, so an equal
    // stamp means the very same rectangle; 0 for none (no parent rectangle).
    mutable uint64_t rectStamp_ = 0;
    mutable uint64_t rectFrom_ = 0;  // the parent rectangle's stamp rect_ was made from
    mutable bool rectValid_ = false;
    // Grows with every change of any rectangle's values; a rectangle checked since (and no tree
    // changed shape) is known to hold without asking its parents.
    inline static uint64_t layoutEpoch_ = 1;
    mutable uint64_t checkedAt_ = 0;
};

}  // namespace eng
