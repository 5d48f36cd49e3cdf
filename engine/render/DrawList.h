#pragma once
// Collects the geometry of one pass and hands it to the device in as few draws as it can:
// consecutive items with the same material, texture, property block and stencil state are
// merged into one draw. Meshes with their own device buffers are drawn on their own.
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/Device.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace eng {

struct DrawItem {
    Material* material = nullptr;               // null: the default sprite material
    const PropertySheet* properties = nullptr;  // a renderer's block, or null
    Texture* texture = nullptr;                 // overrides _MainTex when set; a released one draws nothing
    const Vertex* vertices = nullptr;
    uint32_t vertexCount = 0;
    const uint32_t* indices = nullptr;  // relative to `vertices`; null: quads (0 1 2, 2 3 0 per 4)
    uint32_t indexCount = 0;
    // Applied to positions while copying (x, y through the matrix; z added); null: as given.
    const Affine2* transform = nullptr;
    float z = 0;
    Color tint = Color::White();  // multiplies the vertices' colours while copying (group fades, tints)
    StencilState stencil;
    bool colorWrite = true;
    const char* label = nullptr;
};

class DrawList {
public:
    // Starts collecting for one pass; the device must be inside that pass.
    void Begin(std::shared_ptr<GfxDevice> device, const Mat4& viewProjection, float time);
    void Add(const DrawItem& item);
    // A mesh with its own buffers, drawn with `model` as eng_MatrixM; with `worldClip`, only
    // what falls inside that world rectangle is drawn.
    void AddMesh(Mesh& mesh, Material* material, const PropertySheet* properties, const Mat4& model,
                 const StencilState& stencil = {}, const char* label = nullptr,
                 const std::optional<Rect>& worldClip = std::nullopt);
    // Sends what was collected to the device.
    void Flush();
    // Flushes, then continues with another view-projection (same pass).
    void SetViewProjection(const Mat4& viewProjection);

    int DrawCount() const { return draws_; }
    int MergedItems() const { return merged_; }
    void ResetCounters() { draws_ = merged_ = 0; }

private:
    struct BatchKey {
        Material* material = nullptr;
        const PropertySheet* properties = nullptr;
        Texture* texture = nullptr;
        StencilState stencil;
        bool colorWrite = true;
        bool operator==(const BatchKey&) const = default;
    };
    void Submit(const BatchKey& key, const Vertex* v, uint32_t vc, const uint32_t* idx, uint32_t ic,
                DeviceHandle vbo, DeviceHandle ibo, const Mat4& model, const char* label,
                const std::optional<Rect>& clip = std::nullopt);
    // A world rectangle as the part of the pass it covers (0..1 from the bottom left).
    Rect PassShare(const Rect& world) const;

    std::shared_ptr<GfxDevice> device_;
    Mat4 viewProjection_;
    float time_ = 0;
    BatchKey key_;
    bool open_ = false;
    const char* label_ = nullptr;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<UniformValue> uniforms_;
    std::vector<TextureBinding> textures_;
    int draws_ = 0, merged_ = 0;
};

}  // namespace eng
