/*
 * Places a mesh in the world: the node's transform turns its local bounds into the rectangle used
 * for culling and, with the node's z, forms the model matrix.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Node.h"
#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"

namespace eng {

Rect MeshRenderer::WorldBounds() const {
    if (!mesh_ || mesh_->VertexCount() == 0) return {};
    return TransformedBounds(node().LocalToWorld(), mesh_->Bounds());
}

void MeshRenderer::Draw(DrawList& list, const Camera&) {
    if (!mesh_) return;
    Mat4 model = Mat4::FromAffine(node().LocalToWorld(), node().Position().z);
    list.AddMesh(*mesh_, DrawMaterial(), DrawProperties(), model, {}, node().Name().c_str(), clip_);
}

}  // namespace eng
