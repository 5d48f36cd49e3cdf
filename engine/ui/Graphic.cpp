/*
 * Turns a graphic's rectangle into cached triangles for drawing. Geometry compares the rectangle,
 * canvas scale, shadow version and dirty flag with those of the last build; when one differs, or
 * NeedsRebuild asks, it clears the mesh and has the subclass refill it through OnPopulateMesh. An
 * enabled shadow then doubles the result. Callers get a reference to the graphic's own mesh, which
 * the next rebuild overwrites.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Node.h"

namespace eng {

void VertexHelper::AddQuad(Rect r, Rect uv, uint32_t color) {
    uint32_t b = uint32_t(vertices.size());
    vertices.push_back({{r.x, r.y, 0}, {uv.x, uv.y}, color});
    vertices.push_back({{r.x, r.yMax(), 0}, {uv.x, uv.yMax()}, color});
    vertices.push_back({{r.xMax(), r.yMax(), 0}, {uv.xMax(), uv.yMax()}, color});
    vertices.push_back({{r.xMax(), r.y, 0}, {uv.xMax(), uv.y}, color});
    // Both triangles share the diagonal between corners 0 and 2. Adding b lets quads pile up in
    // one mesh: a second quad gets 4, 5, 6, 6, 7, 4.
    indices.insert(indices.end(), {b, b + 1, b + 2, b + 2, b + 3, b});
}

void VertexHelper::AddQuad(const Vec2 pos[4], const Vec2 uv[4], uint32_t color) {
    uint32_t b = uint32_t(vertices.size());
    for (int i = 0; i < 4; ++i) vertices.push_back({{pos[i], 0}, uv[i], color});
    indices.insert(indices.end(), {b, b + 1, b + 2, b + 2, b + 3, b});
}

void Graphic::Awake() {
    if (!GetComponent<RectTransform>()) node().AddComponent<RectTransform>();
}

RectTransform* Graphic::GetRectTransform() {
    if (RectTransform* r = rect_.Get(); r && !r->IsDestroyRequested()) return r;
    rect_ = GetNode() ? node().GetComponent<RectTransform>() : nullptr;
    return rect_.Get();
}

bool Graphic::Raycast(Vec2 local) {
    RectTransform* rt = GetRectTransform();
    return rt && rt->GetRect().Contains(local);
}

const VertexHelper& Graphic::Geometry(float canvasScale) {
    RectTransform* rt = GetRectTransform();
    Rect r = rt ? rt->GetRect() : Rect{};
    if (shadowLookedUp_ != Node::HierarchyVersion()) {
        shadow_ = GetNode() ? node().GetComponent<Shadow>() : nullptr;
        shadowLookedUp_ = Node::HierarchyVersion();
    }
    Shadow* shadow = shadow_;
    // Shadow versions start at 1, which leaves 0 for a missing or disabled shadow, so switching
    // one on or off also counts as a change.
    uint64_t effects = shadow && shadow->Enabled() ? shadow->Version() : 0;
    if (dirty_ || !(r == lastRect_) || canvasScale != lastScale_ || effects != lastEffects_ ||
        NeedsRebuild(canvasScale)) {
        dirty_ = false;
        lastRect_ = r;
        lastScale_ = canvasScale;
        lastEffects_ = effects;
        mesh_.Clear();
        OnPopulateMesh(mesh_, canvasScale);
        if (effects && !mesh_.vertices.empty()) {
            // The shadow goes first so the graphic draws over it.
            size_t n = mesh_.vertices.size();
            std::vector<Vertex> all;
            all.reserve(n * 2);
            Color sc = shadow->effectColor;
            for (auto v : mesh_.vertices) {
                // The vertex's own alpha scales the shadow's, so a fading graphic fades its shadow
                // too: 0.5 on each gives about 0.25.
                float a = float(v.color >> 24) / 255.0f;
                v.position.x += shadow->effectDistance.x;
                v.position.y += shadow->effectDistance.y;
                v.color = PackColor({sc.r, sc.g, sc.b, sc.a * a});
                all.push_back(v);
            }
            all.insert(all.end(), mesh_.vertices.begin(), mesh_.vertices.end());
            size_t ic = mesh_.indices.size();
            // Parts count their indices from their own first vertex, so theirs are copied as they are.
            uint32_t shift = mesh_.parts.empty() ? uint32_t(n) : 0;
            // For a single quad the shift is 4: the old indices now reach the shadow at the front,
            // the new ones the original vertices behind it.
            for (size_t i = 0; i < ic; ++i) mesh_.indices.push_back(mesh_.indices[i] + shift);
            mesh_.vertices = std::move(all);
            size_t pc = mesh_.parts.size();
            for (size_t i = 0; i < pc; ++i) {
                VertexHelper::Part p = mesh_.parts[i];
                // The parts already listed now cover the shadow; these copies cover the graphic
                // itself.
                p.firstVertex += uint32_t(n);
                p.firstIndex += uint32_t(ic);
                mesh_.parts.push_back(p);
            }
        }
    }
    return mesh_;
}

}  // namespace eng
