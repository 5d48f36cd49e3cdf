#pragma once
// The base of everything a canvas draws: a colour, a texture, and geometry built in the node's
// local space from its rectangle. Geometry is rebuilt only when something it depends on changed
// (SetVerticesDirty, or the rectangle's size). A graphic with raycastTarget set takes pointer
// events over its rectangle, whatever it draws (a fully transparent one still catches touches).
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class Canvas;
class Shadow;

// Geometry of one graphic: quads or triangles in local space.
struct VertexHelper {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    // Pieces drawn with textures of their own (a text whose glyphs sit on several atlas pages),
    // each asked of the graphic by id (Graphic::PartTexture). Empty: all of it with MainTexture().
    // A part's indices count from its own first vertex.
    struct Part {
        uint32_t firstVertex, vertexCount, firstIndex, indexCount;
        int texture;
    };
    std::vector<Part> parts;
    void Clear() {
        vertices.clear();
        indices.clear();
        parts.clear();
    }
    // Corners bottom left, top left, top right, bottom right; uv rect lower left + size.
    void AddQuad(Rect r, Rect uv, uint32_t color);
    void AddQuad(const Vec2 pos[4], const Vec2 uv[4], uint32_t color);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
    uint32_t AddVertex(Vec2 p, Vec2 uv, uint32_t color) {
        vertices.push_back({{p, 0}, uv, color});
        return uint32_t(vertices.size() - 1);
    }
};

class Graphic : public Component {
public:
    Color GetColor() const { return color_; }
    void SetColor(Color c) {
        if (!(c == color_)) {
            color_ = c;
            SetVerticesDirty();
        }
    }
    // The alpha of the colour only.
    void SetAlpha(float a) {
        Color c = color_;
        c.a = a;
        SetColor(c);
    }
    // A multiplier over the colour that widgets use for their pressed and disabled looks.
    Color Tint() const { return tint_; }
    void SetTint(Color t) { tint_ = t; }
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }
    // Null: the default UI material.
    const std::shared_ptr<Material>& GetMaterial() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }

    RectTransform* GetRectTransform();
    // Marks the geometry for a rebuild before the next draw.
    void SetVerticesDirty() { dirty_ = true; }

    // The texture the geometry samples (null: white); a released one draws nothing.
    virtual Texture* MainTexture() const { return nullptr; }
    // The texture of a part of the geometry (see VertexHelper::parts).
    virtual Texture* PartTexture(int /*id*/) const { return MainTexture(); }
    // Does this graphic draw anything (a blocker or a cleared mask image does not).
    virtual bool DrawsSomething() const { return true; }
    // Hit test for pointer routing, `local` in the node's space; the rectangle by default.
    virtual bool Raycast(Vec2 local);

    // Canvas side: the geometry, rebuilt if needed for the canvas scale (pixels per unit).
    const VertexHelper& Geometry(float canvasScale);

protected:
    Graphic() = default;
    void Awake() override;
    void OnEnable() override { SetVerticesDirty(); }
    // Builds the geometry in local space; the vertex colours include the graphic's colour.
    virtual void OnPopulateMesh(VertexHelper& vh, float canvasScale) = 0;
    // Something that changes with time (a text atlas rebuilt) can ask for a rebuild here.
    virtual bool NeedsRebuild(float /*canvasScale*/) const { return false; }

    Color color_ = Color::White();
    Color tint_ = Color::White();

private:
    std::shared_ptr<Material> material_;
    bool raycastTarget_ = true;
    bool dirty_ = true;
    VertexHelper mesh_;
    Rect lastRect_{};
    float lastScale_ = 0;
    uint64_t lastEffects_ = 0;
    Ref<RectTransform> rect_;
    Shadow* shadow_ = nullptr;     // on the same node, as found at shadowLookedUp_
    uint64_t shadowLookedUp_ = 0;  // Node::HierarchyVersion() then
};

// A drop shadow behind a graphic on the same node: its geometry again, offset and recoloured.
class Shadow : public Component {
public:
    Color effectColor = Color(0, 0, 0, 0.5f);
    Vec2 effectDistance{1, -1};
    // Grows with every change (the graphic rebuilds).
    uint64_t Version() const { return version_; }
    void SetEffectColor(Color c) {
        effectColor = c;
        ++version_;
    }
    void SetEffectDistance(Vec2 d) {
        effectDistance = d;
        ++version_;
    }
    void Touch() { ++version_; }

private:
    uint64_t version_ = 1;
};

}  // namespace eng
