/*
 * Keeps the strip's vertex, uv and index lists and hands them to an engine mesh. Build sizes the
 * lists and Fill sends all of them. After that, CopyHeights, SetColumnX and LowerBottom edit only
 * vertices_, and the mesh sees those edits once UploadPositions or another Fill runs.
 */
#include "game/liquid/SurfaceMesh.h"

#include <algorithm>

#include "engine/render/Mesh.h"

namespace RippleSurfaceKit {

using eng::Vec2;
using eng::Vec3;

void SurfaceMesh::Build(const ColumnLayout& layout, float w, float h) {
    int count = layout.count;
    std::vector<Vec3> vertices;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> triangles;
    vertices.reserve(2 * size_t(count));
    uvs.reserve(2 * size_t(count));
    // An empty layout gives 6 * 0 - 6 = -6, which max keeps from turning into a huge size_t.
    triangles.reserve(size_t(std::max(0, 6 * count - 6)));
    for (int k = 0; k < count; ++k) {
        float x = layout.X(k, w);
        // A zero width puts all columns at one x, so u comes from the column's index instead of a
        // division by zero.
        float u = w > 0 ? (x + w * 0.5f) / w : (count > 1 ? float(k) / float(count - 1) : 0.0f);
        vertices.push_back({x, h * 0.5f, 0});
        vertices.push_back({x, -h * 0.5f, 0});
        uvs.push_back({u, 1});
        uvs.push_back({u, 0});
        if (k > 0) {
            uint32_t a = uint32_t(2 * (k - 1));
            triangles.insert(triangles.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
        }
    }
    // Fresh lists rather than cleared ones: a rebuild is the one place the liquid allocates.
    vertices_ = std::move(vertices);
    uvs_ = std::move(uvs);
    triangles_ = std::move(triangles);
}

void SurfaceMesh::Fill(eng::Mesh& mesh) const {
    mesh.Clear();
    mesh.SetPositions(vertices_);
    mesh.SetUvs(uvs_);
    mesh.SetIndices(triangles_);
}

void SurfaceMesh::CopyHeights(const SpringSurface& surface) {
    // The smaller count wins, so a surface reset to more columns than the last Build cannot write
    // past the list.
    size_t count = std::min(size_t(surface.Count()), vertices_.size() / 2);
    const float* y = surface.Heights().data();
    for (size_t k = 0; k < count; ++k) vertices_[2 * k].y = y[k];
}

void SurfaceMesh::SetColumnX(int k, float x) {
    vertices_[2 * size_t(k)].x = x;
    vertices_[2 * size_t(k) + 1].x = x;
}

void SurfaceMesh::LowerBottom(float dy) {
    for (size_t k = 1; k < vertices_.size(); k += 2) vertices_[k].y -= dy;
}

void SurfaceMesh::UploadPositions(eng::Mesh& mesh) const {
    auto& positions = mesh.Positions();
    if (positions.size() == vertices_.size())
        std::copy(vertices_.begin(), vertices_.end(), positions.begin());
    else
        positions.assign(vertices_.begin(), vertices_.end());
    mesh.MarkChanged();
}

}  // namespace RippleSurfaceKit
