#pragma once
// Draws a mesh (in the node's local space) with the renderer's material; the mesh may change
// every frame and is uploaded when drawn after a change.
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/RendererComponent.h"

namespace eng {

class MeshRenderer : public RendererComponent {
public:
    MeshRenderer() : mesh_(std::make_shared<eng::Mesh>()) {}
    explicit MeshRenderer(std::shared_ptr<eng::Mesh> mesh) : mesh_(std::move(mesh)) {}

    // The mesh (the renderer starts with an empty one of its own).
    const std::shared_ptr<eng::Mesh>& GetMesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<eng::Mesh> m) { mesh_ = std::move(m); }

    Rect WorldBounds() const override;
    void Draw(DrawList& list, const Camera& camera) override;

private:
    std::shared_ptr<eng::Mesh> mesh_;
};

}  // namespace eng
