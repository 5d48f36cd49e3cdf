/*
 * Lays out a tree of UI nodes for the screen and turns it into draw items. Plan walks the tree
 * once per hierarchy version and flattens it into nodes, drawable entries, clips and drawing
 * steps; UpdateLayout then refreshes transforms and group values over those flat lists without
 * walking the tree again. DrawOverlay runs UpdateLayout first and replays the steps in order,
 * using the stencil buffer for masks. InsideClips answers the same masking question for a screen
 * point, from the clip transforms the last UpdateLayout stored.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Groups.h"

namespace eng {

// Blends the two ratios as logarithms, so that doubling one side and halving the other cancel out.
// With a screen twice the reference width and equal in height, the logs are 1 and 0: a match of 0
// gives 2, a match of 1 gives 1, and 0.5 gives about 1.41. Sizes that are not positive fall back
// to 1, as they have no usable logarithm.
float CanvasScaler::ScaleFor(float screenW, float screenH) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || screenW <= 0 || screenH <= 0)
        return 1;
    float lw = std::log2(screenW / referenceResolution.x), lh = std::log2(screenH / referenceResolution.y);
    return std::exp2(Lerp(lw, lh, Clamp01(matchWidthOrHeight)));
}

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) node().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    EventSystem::Current();  // pointer routing exists wherever a canvas does
    Node* parent = node().Parent();
    if (parent && parent->GetComponentInParent<Canvas>()) return;  // drawn with the canvas above
    if (Renderer* r = Renderer::Current()) r->AddOverlay(this, this);
}

void Canvas::OnDisable() {
    if (Renderer* r = Renderer::Current()) r->RemoveOverlay(this);
}

void Canvas::OnDestroy() {
    if (Renderer* r = Renderer::Current()) r->RemoveOverlay(this);
}

RectTransform* Canvas::Rect() {
    return GetComponent<RectTransform>();
}

// Only a canvas with no canvas above it qualifies; among several, the first one the engine lists
// wins.
Canvas* Canvas::Main() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    for (Canvas* c : e->FindObjectsOfType<Canvas>())
        if (c->IsActiveAndEnabled() &&
            !(c->node().Parent() && c->node().Parent()->GetComponentInParent<Canvas>()))
            return c;
    return nullptr;
}

void Canvas::UpdateLayout() {
    FitToScreen();
    // The plan keeps raw pointers to nodes and components, so it is used only for the hierarchy
    // version it was built at. Anything Plan reads, such as a component's Enabled(), takes effect
    // here only once that version changes.
    if (plannedAt_ != Node::HierarchyVersion()) {
        scaler_ = GetComponent<CanvasScaler>();
        ownRect_ = Rect();
        plan_.clear();
        order_.clear();
        clips_.clear();
        ops_.clear();
        Plan(&node(), -1, 0, -1);
        plannedAt_ = Node::HierarchyVersion();
    }
    inherited_.resize(plan_.size());
    for (size_t i = 0; i < plan_.size(); ++i) {
        const Planned& p = plan_[i];
        if (p.rect) p.rect->ApplyLocal();  // returns at once when nothing it depends on moved
        // Plan stores a node before its children, so the parent's values are already filled in for
        // this pass. A group of alpha 0.5 inside another of 0.5 gives 0.25; with
        // ignoreParentGroups it starts again at 0.5.
        Inherited in = p.parent >= 0 ? inherited_[size_t(p.parent)] : Inherited{1, true, true};
        if (const CanvasGroup* group = p.group) {
            if (group->ignoreParentGroups) {
                in = {group->alpha, group->blocksRaycasts, group->interactable};
            } else {
                in.alpha *= Clamp01(group->alpha);
                in.blocks = in.blocks && group->blocksRaycasts;
                in.interactable = in.interactable && group->interactable;
            }
        }
        inherited_[i] = in;
        if (p.entry < 0) continue;
        Entry& e = order_[size_t(p.entry)];
        e.world = p.node->LocalToWorld();
        e.alpha = in.alpha;
        e.blocksRaycasts = in.blocks;
        e.interactable = in.interactable;
        // Set only on the masking node itself, so the clip gets the transform of the graphic that
        // shapes it.
        if (p.clip >= 0) clips_[size_t(p.clip)].world = e.world;
    }
}

void Canvas::FitToScreen() {
    Renderer* r = Renderer::Current();
    // Without a renderer the layout assumes a screen of 540 by 960.
    float sw = r ? float(r->ScreenWidth()) : 540.0f, sh = r ? float(r->ScreenHeight()) : 960.0f;
    // The cached scaler_ and ownRect_ may be used only while the plan is current; otherwise both
    // are looked up again, since this runs before the replan.
    bool planned = plannedAt_ == Node::HierarchyVersion();
    CanvasScaler* scaler = planned ? scaler_ : GetComponent<CanvasScaler>();
    float s = scaler && scaler->Enabled() ? scaler->ScaleFor(sw, sh) : 1.0f;
    if (!(s > 0) || !std::isfinite(s)) s = 1;
    scale_ = s;
    RectTransform* rt = planned ? ownRect_ : Rect();
    if (!rt) rt = node().AddComponent<RectTransform>();
    if (!(node().LocalScale() == Vec2{s, s})) node().SetLocalScale({s, s});
    if (!(node().LocalRotation() == 0)) node().SetLocalRotation(0);
    // Size times scale covers the screen: 1080 by 1920 at scale 2 gives a canvas of 540 by 960
    // units. The values here are written only when they differ, so a steady canvas is not modified
    // every frame.
    Vec2 size{sw / s, sh / s};
    if (!(rt->SizeDelta() == size)) rt->SetSizeDelta(size);
    if (!(rt->Pivot() == Vec2{0.5f, 0.5f})) rt->SetPivot({0.5f, 0.5f});
    if (!(rt->AnchorMin() == Vec2{0.5f, 0.5f}) || !(rt->AnchorMax() == Vec2{0.5f, 0.5f}))
        rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // The canvas' world space is game-area pixels: its centre sits at the screen's centre.
    Vec2 centre{sw / 2, sh / 2};
    if (Node* p = node().Parent()) centre = p->InverseTransformPoint(centre);
    if (!(rt->AnchoredPosition() == centre)) rt->SetAnchoredPosition(centre);
    // Applied here because Plan stores no rect for the canvas' own node, so the loop in
    // UpdateLayout passes it over.
    rt->ApplyLocal();
}

// Appends a node and then its active children, depth first, so the order of ops_ is the drawing
// order. The depth is the number of masks around the node, and clip is the index of the innermost
// one, or -1.
void Canvas::Plan(Node* n, int parent, int depth, int clip) {
    RectTransform* rt = nullptr;
    Graphic* graphic = nullptr;
    CanvasGroup* group = nullptr;
    Mask* mask = nullptr;
    for (size_t i = 0, nc = n->ComponentCount(); i < nc; ++i) {
        Component* c = n->ComponentAt(i);
        if (c->IsDestroyRequested()) continue;
        if (!rt)
            if (auto* x = dynamic_cast<RectTransform*>(c)) {
                rt = x;
                continue;
            }
        if (!graphic)
            if (auto* x = dynamic_cast<Graphic*>(c)) {
                // A disabled graphic is passed over, and a later enabled one on the same node can
                // still be taken; groups and masks work alike.
                if (x->Enabled()) graphic = x;
                continue;
            }
        if (!group)
            if (auto* x = dynamic_cast<CanvasGroup*>(c)) {
                if (x->Enabled()) group = x;
                continue;
            }
        if (!mask)
            if (auto* x = dynamic_cast<Mask*>(c)) {
                if (x->Enabled()) mask = x;
                continue;
            }
    }
    // An index rather than a pointer, because the recursion below grows plan_ and may move its
    // elements.
    int self = int(plan_.size());
    plan_.push_back({n, n != GetNode() ? rt : nullptr, group, parent, -1, -1});
    int childDepth = depth, childClip = clip;
    int entry = -1;
    if (graphic) {
        entry = int(order_.size());
        plan_.back().entry = entry;
        // A mask's own graphic gets the outer clip, so it is not clipped by itself.
        order_.push_back({graphic, {}, 1, true, true, clip});
        // Depths must fit the 8-bit stencil value: the deepest mask sits at 253 and its content at
        // 254. Beyond that a mask is drawn as a plain graphic and does not clip.
        if (mask && depth < 254) {
            ops_.push_back({Op::PushMask, entry, depth, mask});
            childDepth = depth + 1;
            childClip = int(clips_.size());
            plan_.back().clip = childClip;
            clips_.push_back({graphic, {}, clip});
        } else {
            ops_.push_back({Op::Graphic, entry, depth, nullptr});
            mask = nullptr;
        }
    } else {
        mask = nullptr;  // a mask needs a graphic for its shape
    }
    for (size_t i = 0, cc = n->ChildCount(); i < cc; ++i) {
        Node* child = n->Child(i);
        if (child->ActiveSelf() && !child->IsDestroyRequested()) Plan(child, self, childDepth, childClip);
    }
    // Comes after all children, so each push and its pop enclose exactly the masked subtree.
    if (mask) ops_.push_back({Op::PopMask, entry, depth, mask});
}

// Walks from the innermost mask outwards, and the point must hit every graphic on the way. The
// inverse transform takes the screen point into that graphic's own space. An index of -1 means no
// mask, so the answer is true.
bool Canvas::InsideClips(int index, Vec2 screen) const {
    for (int i = index; i >= 0; i = clips_[size_t(i)].parent) {
        const Clip& c = clips_[size_t(i)];
        if (!c.graphic->Raycast(c.world.Inverse().Apply(screen))) return false;
    }
    return true;
}

void Canvas::DrawOverlay(DrawList& list) {
    UpdateLayout();
    const auto& defaultMaterial = Material::DefaultUI();
    // Every text's new glyphs are rasterized before any text asks for an atlas page's texture,
    // so a page is brought up to date once per canvas and frame, not once per text.
    for (const Op& op : ops_) {
        Graphic* g = order_[size_t(op.entry)].graphic;
        // Only plain graphics can be skipped as invisible; a mask's shape is needed for the
        // stencil even when it shows nothing.
        if (op.kind == Op::Graphic &&
            (!g->DrawsSomething() || g->Tint().a * order_[size_t(op.entry)].alpha <= 0 ||
             g->GetColor().a <= 0))
            continue;
        g->Geometry(scale_);
    }
    for (const Op& op : ops_) {
        const Entry& e = order_[size_t(op.entry)];
        Graphic* g = e.graphic;
        DrawItem item;
        item.material = g->GetMaterial() ? g->GetMaterial().get() : defaultMaterial.get();
        // Points into order_, so order_ must not be resized or rebuilt while the item is in use.
        item.transform = &e.world;
        item.tint = g->Tint();
        item.tint.a *= e.alpha;
        item.label = g->node().Name().c_str();
        switch (op.kind) {
            case Op::Graphic:
                if (!g->DrawsSomething() || item.tint.a <= 0 || g->GetColor().a <= 0) continue;
                if (op.depth > 0)
                    item.stencil = {true, CompareFunc::Equal, uint8_t(op.depth), 0xff, 0x00, StencilOp::Keep};
                break;
            case Op::PushMask:
                // For an outermost mask, the push raises stencil 0 to 1 inside its shape, children
                // draw only where it equals 1, and the pop lowers 1 back to 0. Comparing with the
                // outer depth keeps a nested mask within the one around it.
                item.stencil = {true, CompareFunc::Equal,  uint8_t(op.depth), 0xff,
                                0xff, StencilOp::Increment};
                item.colorWrite = op.mask->showMaskGraphic && g->DrawsSomething();
                break;
            case Op::PopMask:
                item.stencil = {true, CompareFunc::Equal,  uint8_t(op.depth + 1), 0xff,
                                0xff, StencilOp::Decrement};
                // The pop draws the same shape again just to restore the stencil, so it must not
                // touch the colours.
                item.colorWrite = false;
                break;
        }
        const VertexHelper& vh = g->Geometry(scale_);  // built above; a graphic rebuilds only once
        // An empty mask shape skips both its push and its pop, which keeps the stencil balanced;
        // its children then find no pixels at their depth.
        if (vh.vertices.empty()) continue;
        if (!vh.parts.empty()) {
            for (const VertexHelper::Part& part : vh.parts) {
                item.texture = g->PartTexture(part.texture);
                if (!item.texture) continue;
                // The vertex pointer is moved to the part's start, so the part's indices must
                // count from its own first vertex.
                item.vertices = vh.vertices.data() + part.firstVertex;
                item.vertexCount = part.vertexCount;
                item.indices = vh.indices.data() + part.firstIndex;
                item.indexCount = part.indexCount;
                list.Add(item);
            }
            continue;
        }
        item.texture = g->MainTexture();
        item.vertices = vh.vertices.data();
        item.vertexCount = uint32_t(vh.vertices.size());
        item.indices = vh.indices.data();
        item.indexCount = uint32_t(vh.indices.size());
        list.Add(item);
    }
}

}  // namespace eng
