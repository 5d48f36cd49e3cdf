#pragma once
// A dynamic mesh: positions, uvs, colours and triangle indices, changed as often as every frame.
// The device copy is uploaded when the mesh is drawn after a change, not on every draw.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Types.h"

namespace eng {

class GfxDevice;

class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Setting any array marks the mesh changed. Arrays shorter than the positions read as
    // (0, 0) uvs and white.
    void SetPositions(std::vector<Vec3> positions);
    void SetUvs(std::vector<Vec2> uvs);
    void SetColors(std::vector<Color> colors);
    void SetIndices(std::vector<uint32_t> triangles);
    // Edit in place, then call MarkChanged().
    std::vector<Vec3>& Positions() { return positions_; }
    std::vector<Vec2>& Uvs() { return uvs_; }
    std::vector<Color>& Colors() { return colors_; }
    std::vector<uint32_t>& Indices() { return indices_; }
    const std::vector<Vec3>& Positions() const { return positions_; }
    const std::vector<Vec2>& Uvs() const { return uvs_; }
    const std::vector<Color>& Colors() const { return colors_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    void MarkChanged() { ++version_; }
    void Clear();

    size_t VertexCount() const { return positions_.size(); }
    uint64_t Version() const { return version_; }
    // Local bounds of the positions (x, y).
    Rect Bounds() const;

    // Renderer side: uploads if changed since the last upload; returns false for an empty or
    // broken mesh (an index past the last vertex), which is then not drawn.
    bool Upload(const std::shared_ptr<GfxDevice>& device);
    DeviceHandle VertexBuffer() const { return vbo_; }
    DeviceHandle IndexBuffer() const { return ibo_; }
    uint32_t UploadedIndexCount() const { return uploadedIndices_; }
    // The interleaved vertices as last built (for tests and the null device).
    const std::vector<Vertex>& BuiltVertices() const { return built_; }

private:
    void Free();
    std::vector<Vec3> positions_;
    std::vector<Vec2> uvs_;
    std::vector<Color> colors_;
    std::vector<uint32_t> indices_;
    std::vector<Vertex> built_;
    uint64_t version_ = 1;
    uint64_t uploadedVersion_ = 0;
    bool uploadedValid_ = false;
    uint32_t uploadedIndices_ = 0;
    std::weak_ptr<GfxDevice> device_;
    DeviceHandle vbo_ = 0, ibo_ = 0;
};

}  // namespace eng
