/*
 * Builds sprites as pixel rectangles over a shared texture and turns those rectangles into UVs.
 * LoadSprite goes through FromTexture, which goes through Create, where the rectangle and scale
 * are checked.
 */
#include "engine/render/Sprite.h"

#include "engine/core/Log.h"

namespace eng {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot,
                                       float pixelsPerUnit, Vec4 border, std::string name) {
    std::shared_ptr<Sprite> s(new Sprite());
    if (texture) {
        // A rectangle reaching outside the texture would sample its neighbours; keep it inside.
        float w = float(texture->Width()), h = float(texture->Height());
        // The origin is clamped before the size, whose limit depends on it: in a texture 100 wide,
        // x 80 with width 50 keeps width 20.
        rect.x = std::clamp(rect.x, 0.0f, w);
        rect.y = std::clamp(rect.y, 0.0f, h);
        rect.width = std::clamp(rect.width, 0.0f, w - rect.x);
        rect.height = std::clamp(rect.height, 0.0f, h - rect.y);
    }
    // Negated so that NaN is caught along with zero and negatives; Size() divides by this value.
    if (!(pixelsPerUnit > 0)) {
        Log::Warning("RENDER: sprite {} has pixels per unit {}; using 100", name, pixelsPerUnit);
        pixelsPerUnit = 100;
    }
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    s->pivot_ = pivot;
    s->pixelsPerUnit_ = pixelsPerUnit;
    s->border_ = border;
    // The parameter was moved from above, so the texture's name is read through the member.
    if (name.empty() && s->texture_) {
        s->name_ = s->texture_->Name();
    } else {
        s->name_ = std::move(name);
    }
    return s;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit) {
    if (!texture) return nullptr;
    Rect r{0, 0, float(texture->Width()), float(texture->Height())};
    return Create(std::move(texture), r, {0.5f, 0.5f}, pixelsPerUnit);
}

Rect Sprite::UvRect() const {
    if (!texture_) return {0, 0, 1, 1};
    float w = float(texture_->Width()), h = float(texture_->Height());
    // In a texture 128 wide, x 32 and width 64 give 0.25 and 0.5.
    return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

Result<std::shared_ptr<Sprite>> LoadSprite(std::string_view path, float pixelsPerUnit) {
    auto t = LoadTexture(path);
    if (!t) return Result<std::shared_ptr<Sprite>>::Fail(t.ErrorMessage());
    return Sprite::FromTexture(std::move(t).Value(), pixelsPerUnit);
}

}  // namespace eng
