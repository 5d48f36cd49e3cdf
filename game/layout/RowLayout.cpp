/*
 * Places the active children along x, then sizes its own rectangle to them. LateUpdate hashes the
 * child count and active flags and calls Layout when the hash differs; a new child width alone
 * does not trigger it.
 */
#include "game/layout/RowLayout.h"

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

void RowLayout::LateUpdate() {
    // A cheap fingerprint of which children are shown, so a still row costs no layout.
    uint64_t sig = node().ChildCount();
    for (size_t i = 0; i < node().ChildCount(); ++i)
        sig = sig * 1099511628211ull + (node().Child(i)->ActiveSelf() ? 2 : 1) + uint64_t(i) * 31;
    if (sig == signature_) return;
    signature_ = sig;
    Layout();
}

void RowLayout::Layout() {
    float x = padding;
    for (size_t i = 0; i < node().ChildCount(); ++i) {
        eng::Node* child = node().Child(i);
        if (!child->ActiveSelf()) continue;
        auto* rt = child->GetComponent<eng::RectTransform>();
        if (!rt) continue;
        const float w = rt->SizeDelta().x;
        rt->SetAnchors({0, 0.5f}, {0, 0.5f});
        rt->SetPivot({0.5f, 0.5f});
        rt->SetAnchoredPosition({x + w / 2, 0});
        x += w + spacing;
    }
    if (auto* own = GetComponent<eng::RectTransform>()) {
        // The loop adds one spacing too many after the last child: widths 100 and 50 with spacing
        // 16 and padding 10 leave x at 192, so the width is 186.
        const float width = x - spacing + padding;
        own->SetSizeDelta({width > 0 ? width : 0, own->SizeDelta().y});
    }
}
