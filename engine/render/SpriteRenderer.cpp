#include "engine/render/SpriteRenderer.h"

#include "engine/core/Node.h"
#include "engine/render/Camera.h"

namespace eng {
namespace {
Rect Aabb(const Affine2& m, Rect r) {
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
}  // namespace

Rect SpriteRenderer::LocalBounds() const {
    if (!sprite_) return {};
    Vec2 size = sprite_->Size();
    Vec2 pivot = sprite_->Pivot();
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect SpriteRenderer::WorldBounds() const {
    if (!sprite_) return {};
    return Aabb(node().LocalToWorld(), LocalBounds());
}

void SpriteRenderer::Draw(DrawList& list, const Camera&) {
    if (!sprite_ || !sprite_->Drawable()) return;
    Rect r = LocalBounds();
    Rect uv = sprite_->UvRect();
    float u0 = uv.x, u1 = uv.xMax(), v0 = uv.y, v1 = uv.yMax();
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
    item.vertices = quad_;
    item.vertexCount = 4;
    item.transform = &world_;
    item.z = node().Position().z;
    item.label = node().Name().c_str();
    list.Add(item);
}

}  // namespace eng
