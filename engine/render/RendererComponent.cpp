/*
 * Keeps a renderer's material, shared until GetMaterial clones it, and registers the renderer for
 * drawing when it is enabled.
 */
#include "engine/render/RendererComponent.h"

#include "engine/render/Renderer.h"

namespace eng {

RendererComponent::~RendererComponent() = default;

void RendererComponent::SetSharedMaterial(std::shared_ptr<Material> m) {
    material_ = std::move(m);
    ownMaterial_ = false;
}

Material& RendererComponent::GetMaterial() {
    // Later calls return the same clone; SetSharedMaterial clears the flag, so the next call
    // copies the new material.
    if (!ownMaterial_) {
        material_ = (material_ ? material_ : Material::DefaultSprite())->Clone();
        ownMaterial_ = true;
    }
    return *material_;
}

Material* RendererComponent::DrawMaterial() const {
    return material_ ? material_.get() : Material::DefaultSprite().get();
}

void RendererComponent::OnEnable() {
    if (Renderer* r = Renderer::Current()) r->AddRenderer(this);
}

}  // namespace eng
