#pragma once
// An orthographic camera looking at the xy plane from its node's position. It draws the
// renderers whose node layer is in its culling mask, into the screen's game area (through its
// normalized viewport) or into a render texture. Cameras draw in order of depth, lowest first;
// a disabled camera draws only when Render() is called on it.
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/render/Texture.h"
#include "engine/render/Types.h"

namespace eng {

class Camera : public Component {
public:
    enum class ClearFlags { SolidColor, Nothing };

    float orthographicSize = 5;  // half the view height in world units
    float depth = 0;
    uint32_t cullingMask = 0xffffffffu;
    ClearFlags clearFlags = ClearFlags::SolidColor;
    Color backgroundColor = Color::Hex(0x1a1f33);
    Rect viewport{0, 0, 1, 1};  // normalized, within the target
    std::shared_ptr<RenderTexture> targetTexture;

    // An orthographic projection of the camera's own view box (left, right, bottom, top in its
    // local units) in place of the one made from orthographicSize and the aspect; for cameras
    // that render a chosen part of the world into a texture.
    void SetOrthographicProjection(float left, float right, float bottom, float top);
    void ResetProjectionMatrix() { hasProjection_ = false; }
    bool HasCustomProjection() const { return hasProjection_; }
    Mat4 ProjectionMatrix() const;

    // The first enabled camera that draws to the screen, lowest depth first.
    static Camera* Main();

    // Width / height of what it draws into.
    float Aspect() const;
    // The world rectangle it sees.
    Rect ViewRect() const;
    Mat4 ViewProjection() const;
    // Pixel size of what it draws into (the target texture, or its share of the game area).
    int PixelWidth() const;
    int PixelHeight() const;
    // Screen points are game-area pixels from the bottom left.
    Vec2 WorldToScreenPoint(Vec2 world) const;
    Vec2 ScreenToWorldPoint(Vec2 screen) const;

    // Draws now (for cameras that render on demand, such as reflections).
    void Render();

    // Raised just before this camera draws.
    Signal<Camera&> OnPreRender;

protected:
    void OnEnable() override;

private:
    // The local view box: the custom one, or +-orthographicSize by the aspect.
    Rect LocalViewBox() const;
    bool hasProjection_ = false;
    Rect projectionBox_;
};

}  // namespace eng
