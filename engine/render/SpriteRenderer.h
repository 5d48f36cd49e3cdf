#pragma once
// Draws a sprite at its node: the sprite's size in world units, placed by its pivot, tinted.
#include <memory>

#include "engine/render/RendererComponent.h"
#include "engine/render/Sprite.h"

namespace eng {

class SpriteRenderer : public RendererComponent {
public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(std::shared_ptr<eng::Sprite> sprite) : sprite_(std::move(sprite)) {}

    const std::shared_ptr<eng::Sprite>& GetSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<eng::Sprite> s) { sprite_ = std::move(s); }
    Color GetColor() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool FlipX() const { return flipX_; }
    void SetFlipX(bool f) { flipX_ = f; }
    bool FlipY() const { return flipY_; }
    void SetFlipY(bool f) { flipY_ = f; }
    // Local rectangle the sprite covers (pivot at the origin); empty without a sprite.
    Rect LocalBounds() const;

    Rect WorldBounds() const override;
    void Draw(DrawList& list, const Camera& camera) override;

private:
    std::shared_ptr<eng::Sprite> sprite_;
    Color color_ = Color::White();
    bool flipX_ = false, flipY_ = false;
    Vertex quad_[4];
    Affine2 world_;
};

}  // namespace eng
