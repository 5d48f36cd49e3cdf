/*
 * Draws a sprite as one textured quad: LocalBounds sizes it around the pivot, WorldBounds carries
 * that through the node's transform, and Draw submits the local corners with the matrix.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Node.h"
#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"

namespace eng {

Rect SpriteRenderer::LocalBounds() const {
    if (!sprite_) return {};
    Vec2 size = sprite_->Size();
    Vec2 pivot = sprite_->Pivot();
    // A 2 x 1 sprite with pivot (0.5, 0) spans x -1 to 1 and y 0 to 1.
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect SpriteRenderer::WorldBounds() const {
    if (!sprite_) return {};
    return TransformedBounds(node().LocalToWorld(), LocalBounds());
}

void SpriteRenderer::Draw(DrawList& list, const Camera&) {
    if (!sprite_ || !sprite_->Drawable()) return;
    Rect r = LocalBounds();
    Rect uv = sprite_->UvRect();
    float u0 = uv.x, u1 = uv.xMax(), v0 = uv.y, v1 = uv.yMax();
    // Swapping UVs mirrors the picture within the same rectangle, so the bounds don't change.
    if (flipX_) std::swap(u0, u1);
    if (flipY_) std::swap(v0, v1);
    uint32_t c = PackColor(color_);
    quad_[0] = {{r.x, r.y, 0}, {u0, v0}, c};
    quad_[1] = {{r.x, r.yMax(), 0}, {u0, v1}, c};
    quad_[2] = {{r.xMax(), r.yMax(), 0}, {u1, v1}, c};
    quad_[3] = {{r.xMax(), r.y, 0}, {u1, v0}, c};
    world_ = node().LocalToWorld();
    DrawItem item;
    item.material = DrawMaterial();
    item.properties = DrawProperties();
    item.texture = sprite_->GetTexture().get();
    // The item points at members, since locals would be gone once Draw returns.
    item.vertices = quad_;
    item.vertexCount = 4;
    item.transform = &world_;
    item.z = node().Position().z;
    item.label = node().Name().c_str();
    list.Add(item);
}

}  // namespace eng
