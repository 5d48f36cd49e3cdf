#pragma once
// The liquid's strip mesh data: column k is vertices[2k] (top, on the surface) and
// vertices[2k + 1] (bottom). Texture u follows x from the left edge (0) to the right (1), v is 1
// on top and 0 at the bottom; neighbouring columns k, k + 1 make the triangles (2k, 2k+2, 2k+3)
// and (2k, 2k+3, 2k+1). Only the top vertices move, and only vertically, from the springs.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "game/liquid/SpringSurface.h"
#include "game/liquid/SurfaceMath.h"

namespace eng {
class Mesh;
}

namespace RippleSurfaceKit {

class SurfaceMesh {
public:
    // New lists for the columns of `layout` on a body `width` x `height`, flat at the top.
    void Build(const ColumnLayout& layout, float width, float height);
    // Gives the mesh every list (after a Build).
    void Fill(eng::Mesh& mesh) const;
    // Copies the spring heights into the top vertices.
    void CopyHeights(const SpringSurface& surface);
    // Moves column k to local x.
    void SetColumnX(int k, float x);
    // Moves every bottom vertex by dy.
    void LowerBottom(float dy);
    // Hands the vertex positions to the mesh (same count: no allocation).
    void UploadPositions(eng::Mesh& mesh) const;

    const std::vector<eng::Vec3>& Vertices() const { return vertices_; }
    const std::vector<eng::Vec2>& Uvs() const { return uvs_; }
    const std::vector<uint32_t>& Triangles() const { return triangles_; }

private:
    std::vector<eng::Vec3> vertices_;
    std::vector<eng::Vec2> uvs_;
    std::vector<uint32_t> triangles_;
};

}  // namespace RippleSurfaceKit
