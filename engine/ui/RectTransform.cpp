#include "engine/ui/RectTransform.h"

#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

namespace eng {
namespace {
Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}
}  // namespace

Rect RectTransform::ParentRect() const {
    Node* n = GetNode();
    Node* p = n ? n->Parent() : nullptr;
    if (!p) return {};
    RectTransform* pr = p->GetComponent<RectTransform>();
    return pr ? pr->GetRect() : Rect{};
}

Rect RectTransform::GetRect() const {
    Rect pr = ParentRect();
    Vec2 size{pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
              pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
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
    Rect pr = ParentRect();
    if (axis == 0)
        sizeDelta_.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    else
        sizeDelta_.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
    Changed();
}

void RectTransform::ApplyLocal() {
    Node* n = GetNode();
    if (!n) return;
    AnchoredPosition();  // folds a direct move of the node
    Rect pr = ParentRect();
    Vec2 ref{pr.x + pr.width * (anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x),
             pr.y + pr.height * (anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y)};
    Vec2 pos = ref + anchoredPosition_;
    Vec3 cur = n->LocalPosition();
    if (!(cur.xy() == pos)) n->SetLocalPosition({pos, cur.z});
    written_ = pos;
    placed_ = true;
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
    for (int i = count - 1; i >= 0; --i) chain[i]->ApplyLocal();
}

}  // namespace eng
