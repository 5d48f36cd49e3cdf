#pragma once
// The base of everything a camera draws (sprites, meshes, particles). Draw order within a camera:
// sorting layer order, then sorting order, then depth (larger z is farther and drawn first), then
// creation order. A camera draws a renderer when the renderer's node layer is in its culling
// mask and its bounds meet the camera's view.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/render/DrawList.h"
#include "engine/render/Layers.h"
#include "engine/render/Material.h"

namespace eng {

class Camera;

class RendererComponent : public Component {
public:
    ~RendererComponent() override;

    int SortingLayerID() const { return sortingLayer_; }
    void SetSortingLayerID(int id) { sortingLayer_ = id; }
    const std::string& SortingLayerName() const { return SortingLayers::NameOf(sortingLayer_); }
    void SetSortingLayerName(std::string_view name) { sortingLayer_ = SortingLayers::IdOf(name); }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // The shared material (null: the default sprite material).
    const std::shared_ptr<Material>& SharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own material: a copy of the shared one made on first call.
    Material& GetMaterial();

    // Copies the renderer's overrides into `out` (cleared first).
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    // Replaces the renderer's overrides with a copy of `block`.
    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    bool HasPropertyBlock() const { return !block_.IsEmpty(); }

    // Was it drawn by some camera last frame.
    bool IsVisible() const { return visibleFrame_ >= 0 && visibleFrame_ + 1 >= lastRenderedFrame_; }

    // Raised for every camera that is about to draw this renderer in the frame, before that
    // camera draws anything. A handler may render another camera (a reflection into a render
    // texture); renderers drawn by such a nested render raise no notification.
    Signal<Camera&> OnWillRenderObject;

    // World-space bounds for culling (x, y).
    virtual Rect WorldBounds() const = 0;
    // Adds this renderer's geometry for `camera`.
    virtual void Draw(DrawList& list, const Camera& camera) = 0;

protected:
    RendererComponent() = default;
    void OnEnable() override;
    // Subclasses' hook before a camera draws them (called before the notification).
    virtual void WillRender(Camera&) {}
    Material* DrawMaterial() const;
    const PropertySheet* DrawProperties() const { return block_.IsEmpty() ? nullptr : &block_; }

private:
    friend class Renderer;
    std::shared_ptr<Material> material_;
    bool ownMaterial_ = false;
    MaterialPropertyBlock block_;
    int sortingLayer_ = 0;
    int sortingOrder_ = 0;
    long long visibleFrame_ = -1;
    long long lastRenderedFrame_ = 0;
    uint64_t registrationSeq_ = 0;
};

}  // namespace eng
