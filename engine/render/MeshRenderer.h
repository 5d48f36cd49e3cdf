#pragma once
// Draws a mesh (in the node's local space) with the renderer's material; the mesh may change
// every frame and is uploaded when drawn after a change.
#include <memory>
#include <optional>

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

    // Draws only what falls inside a world rectangle (unset: everything): for a large mesh of
    // which the shader keeps a small part, the rest would be shaded only to be thrown away.
    // The bounds stay the mesh's.
    const std::optional<Rect>& ClipRect() const { return clip_; }
    void SetClipRect(std::optional<Rect> worldRect) { clip_ = worldRect; }

    Rect WorldBounds() const override;
    void Draw(DrawList& list, const Camera& camera) override;

private:
    std::shared_ptr<eng::Mesh> mesh_;
    std::optional<Rect> clip_;
};

}  // namespace eng
