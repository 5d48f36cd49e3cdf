#pragma once
// A sprite is a sub-rectangle of a texture with a pivot and a pixels-per-unit scale. Texture
// coordinates have v = 0 at the bottom of the image; sprite rectangles are in texture pixels
// from the bottom-left corner. A sprite whose texture was released draws nothing.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/render/Texture.h"

namespace eng {

class Sprite {
public:
    // rect: pixels from the bottom left; pivot: 0..1 within the rect; border: left, bottom,
    // right, top in pixels (for sliced drawing).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect,
                                          Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100,
                                          Vec4 border = {}, std::string name = {});
    // The whole texture.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100);

    const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
    const std::string& Name() const { return name_; }
    Rect TextureRect() const { return rect_; }
    Vec2 Pivot() const { return pivot_; }
    float PixelsPerUnit() const { return pixelsPerUnit_; }
    Vec4 Border() const { return border_; }
    // Size in world units (rect size / pixels per unit).
    Vec2 Size() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }
    // UV rectangle of the sprite in its texture (x, y lower left).
    Rect UvRect() const;
    // Can it draw: it has a texture that was not released.
    bool Drawable() const { return texture_ && !texture_->IsReleased(); }

private:
    Sprite() = default;
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vec2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100;
    Vec4 border_;
    std::string name_;
};

// Loads a picture under the asset root as a sprite of the whole texture.
Result<std::shared_ptr<Sprite>> LoadSprite(std::string_view path, float pixelsPerUnit = 100);

}  // namespace eng
