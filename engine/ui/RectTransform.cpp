/*
 * Computes rectangles from the parent's rectangle and places nodes to match. GetRect climbs the
 * parent chain, and stamps tell a child whether the rectangle it was derived from has changed
 * since. ApplyLocal turns anchors and anchored position into the node's local position and
 * remembers what it wrote, so that a later direct move of the node can be folded back in. World
 * queries call Refresh first, which applies this from the topmost rectangle down.
 */
#include "engine/ui/RectTransform.h"

#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

namespace eng {
namespace {
Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}
// One counter stamps the rectangles of all transforms; it is raised before use, so 0 stays free
// for "no rectangle yet" and "no parent".
uint64_t g_rectClock = 0;
}  // namespace

const RectTransform* RectTransform::ParentRectTransform() const {
    uint64_t shape = Node::HierarchyVersion();
    if (parentLookedUp_ != shape) {
        // The parent may be another one, or gone: nothing derived from the old one holds.
        Node* n = GetNode();
        Node* p = n ? n->Parent() : nullptr;
        const RectTransform* pr = p ? p->GetComponent<RectTransform>() : nullptr;
        if (pr != parentRect_) {
            parentRect_ = pr;
            rectValid_ = false;
        }
        parentLookedUp_ = shape;
    }
    return parentRect_;
}

Rect RectTransform::ParentRect(uint64_t& stamp) const {
    const RectTransform* pr = ParentRectTransform();
    if (!pr) {
        stamp = 0;
        return {};
    }
    Rect r = pr->GetRect();
    stamp = pr->rectStamp_;
    return r;
}

Rect RectTransform::GetRect() const {
    // The cheap way out: nothing was laid out or reparented since the last check, so the parent
    // need not be asked.
    if (checkedAt_ == layoutEpoch_ && rectValid_ && parentLookedUp_ == Node::HierarchyVersion()) return rect_;
    uint64_t from = 0;
    Rect pr = ParentRect(from);
    // The epoch moved on, but the parent's rectangle kept its stamp, so this one still holds.
    if (rectValid_ && from == rectFrom_ && rectStamp_ != 0) {
        checkedAt_ = layoutEpoch_;
        return rect_;
    }
    // The anchors take a share of the parent and sizeDelta adds to it: stretched over a width of
    // 200 with a delta of -20, the width is 180.
    Vec2 size{pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
              pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    // The node's origin is the pivot: a 100 x 40 rectangle with a centred pivot starts at (-50,
    // -20).
    Rect r{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    // An equal result keeps its stamp, which spares the children a recalculation.
    if (!(r == rect_) || rectStamp_ == 0) {
        rect_ = r;
        rectStamp_ = ++g_rectClock;
    }
    rectFrom_ = from;
    rectValid_ = true;
    checkedAt_ = layoutEpoch_;
    return rect_;
}

std::array<Vec2, 4> RectTransform::GetLocalCorners() const {
    Rect r = GetRect();
    return {Vec2{r.x, r.y}, Vec2{r.x, r.yMax()}, Vec2{r.xMax(), r.yMax()}, Vec2{r.xMax(), r.y}};
}

std::array<Vec2, 4> RectTransform::GetWorldCorners() {
    Refresh();
    auto c = GetLocalCorners();
    Affine2 m = node().LocalToWorld();
    for (auto& p : c) p = m.Apply(p);
    return c;
}

bool RectTransform::ContainsWorldPoint(Vec2 world) {
    Refresh();
    return GetRect().Contains(node().InverseTransformPoint(world));
}

Vec2 RectTransform::AnchoredPosition() {
    if (placed_ && GetNode()) {
        Vec2 now = node().LocalPosition().xy();
        if (!(now == written_)) {
            // If layout wrote x = 10 and the node now stands at 15, the anchored position gains 5.
            anchoredPosition_ += now - written_;
            written_ = now;
        }
    }
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    AnchoredPosition();  // fold a direct move first, so it is replaced rather than added later
    anchoredPosition_ = v;
    Changed();
}

Vec2 RectTransform::OffsetMin() {
    return AnchoredPosition() - Mul(sizeDelta_, pivot_);
}
Vec2 RectTransform::OffsetMax() {
    return AnchoredPosition() + Mul(sizeDelta_, Vec2{1, 1} - pivot_);
}

void RectTransform::SetOffsetMin(Vec2 v) {
    Vec2 offset = v - OffsetMin();
    // Moves the lower left corner and leaves the upper right in place. With a centred pivot,
    // raising the offset by 10 takes 10 off the size and adds 5 to the position, so the far edge
    // moves by 5 - 5 = 0.
    sizeDelta_ -= offset;
    anchoredPosition_ += Mul(offset, Vec2{1, 1} - pivot_);
    Changed();
}

void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 offset = v - OffsetMax();
    sizeDelta_ += offset;
    anchoredPosition_ += Mul(offset, pivot_);
    Changed();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    uint64_t from = 0;
    Rect pr = ParentRect(from);
    if (axis == 0)
        sizeDelta_.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    else
        sizeDelta_.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
    Changed();
}

void RectTransform::ApplyLocal() {
    Node* n = GetNode();
    if (!n) return;
    uint64_t from = 0;
    Rect pr = ParentRect(from);
    if (placed_ && !layoutChanged_ && from == placedFrom_ && n->LocalPosition().xy() == written_) return;
    AnchoredPosition();  // folds a direct move of the node
    // The point between the anchors that the pivot is measured from, in the parent's space.
    Vec2 ref{pr.x + pr.width * (anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x),
             pr.y + pr.height * (anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y)};
    Vec2 pos = ref + anchoredPosition_;
    Vec3 cur = n->LocalPosition();
    // Only x and y belong to the layout; z is passed through.
    if (!(cur.xy() == pos)) n->SetLocalPosition({pos, cur.z});
    written_ = pos;
    placed_ = true;
    layoutChanged_ = false;
    placedFrom_ = from;
}

void RectTransform::Refresh() {
    Node* n = GetNode();
    if (!n) return;
    RectTransform* chain[64];
    int count = 0;
    for (Node* p = n; p && count < 64; p = p->Parent())
        if (auto* rt = p->GetComponent<RectTransform>()) chain[count++] = rt;
    // A canvas at the top places itself from the screen first.
    if (count > 0)
        if (auto* canvas = chain[count - 1]->GetComponent<Canvas>()) canvas->FitToScreen();
    // The chain was gathered from the node upwards, so it is walked backwards to place ancestors
    // before their descendants.
    for (int i = count - 1; i >= 0; --i) chain[i]->ApplyLocal();
}

}  // namespace eng
