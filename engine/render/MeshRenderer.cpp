#include "engine/render/MeshRenderer.h"

#include "engine/core/Node.h"
#include "engine/render/Camera.h"

namespace eng {

Rect MeshRenderer::WorldBounds() const {
    if (!mesh_ || mesh_->VertexCount() == 0) return {};
    Rect r = mesh_->Bounds();
    Affine2 m = node().LocalToWorld();
    Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x, r.yMax()}), m.Apply({r.xMax(), r.yMax()}),
                 m.Apply({r.xMax(), r.y})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void MeshRenderer::Draw(DrawList& list, const Camera&) {
    if (!mesh_) return;
    Mat4 model = Mat4::FromAffine(node().LocalToWorld(), node().Position().z);
    list.AddMesh(*mesh_, DrawMaterial(), DrawProperties(), model, {}, node().Name().c_str());
}

}  // namespace eng
