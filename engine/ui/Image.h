#pragma once
// Images: a sprite (or plain colour without one) drawn over the rectangle, simple, nine-sliced
// by the sprite's border, or filled (horizontally, vertically or radially, from an origin, by an
// amount). RawImage draws a texture through a UV rectangle. RaycastBlocker draws nothing and
// catches touches.
#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace eng {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right,
    // 2 top, 3 left.
    enum Origin { OriginLeft = 0, OriginRight = 1, OriginBottom = 0, OriginTop = 1 };

    Image() = default;
    explicit Image(std::shared_ptr<eng::Sprite> s) : sprite_(std::move(s)) {}

    const std::shared_ptr<eng::Sprite>& GetSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<eng::Sprite> s) {
        sprite_ = std::move(s);
        SetVerticesDirty();
    }
    Type GetType() const { return type_; }
    void SetType(Type t) {
        type_ = t;
        SetVerticesDirty();
    }
    FillMethod GetFillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) {
        fillMethod_ = m;
        SetVerticesDirty();
    }
    int FillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int o) {
        fillOrigin_ = o;
        SetVerticesDirty();
    }
    float FillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float a);
    bool FillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool c) {
        fillClockwise_ = c;
        SetVerticesDirty();
    }
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool p) {
        preserveAspect_ = p;
        SetVerticesDirty();
    }
    // Draws the sprite's border regions at this many canvas units per sprite pixel (sliced).
    float pixelsPerUnitMultiplier = 1;
    // Resizes the rectangle to the sprite's pixel size.
    void SetNativeSize();

    Texture* MainTexture() const override;
    bool DrawsSomething() const override;

protected:
    void OnPopulateMesh(VertexHelper& vh, float canvasScale) override;

private:
    void Simple(VertexHelper& vh, Rect r, Rect uv, uint32_t c);
    void Sliced(VertexHelper& vh, Rect r, uint32_t c);
    void Filled(VertexHelper& vh, Rect r, Rect uv, uint32_t c);
    std::shared_ptr<eng::Sprite> sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    int fillOrigin_ = 0;
    float fillAmount_ = 1;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
};

class RawImage : public Graphic {
public:
    RawImage() = default;
    explicit RawImage(std::shared_ptr<eng::Texture> t) : texture_(std::move(t)) {}
    const std::shared_ptr<eng::Texture>& GetTexture() const { return texture_; }
    void SetTexture(std::shared_ptr<eng::Texture> t) {
        texture_ = std::move(t);
        SetVerticesDirty();
    }
    Rect UvRect() const { return uvRect_; }
    void SetUvRect(Rect r) {
        uvRect_ = r;
        SetVerticesDirty();
    }

    Texture* MainTexture() const override { return texture_.get(); }
    bool DrawsSomething() const override;

protected:
    void OnPopulateMesh(VertexHelper& vh, float canvasScale) override;

private:
    std::shared_ptr<eng::Texture> texture_;
    Rect uvRect_{0, 0, 1, 1};
};

// Draws nothing; catches pointer events over its rectangle (a full-screen touch blocker).
class RaycastBlocker : public Graphic {
public:
    bool DrawsSomething() const override { return false; }

protected:
    void OnPopulateMesh(VertexHelper& vh, float) override { vh.Clear(); }
};

}  // namespace eng
