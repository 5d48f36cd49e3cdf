/*
 * Relates a camera's pixels to the world. The target texture or screen, scaled by the viewport,
 * gives the pixel size; that and orthographicSize, or an explicit projection, give LocalViewBox,
 * from which the matrices, the visible rectangle and the point conversions follow. The node's
 * transform places that box in the world.
 */
#include "engine/render/Camera.h"

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

namespace eng {

Camera* Camera::Main() {
    Renderer* r = Renderer::Current();
    if (!r) return nullptr;
    for (Camera* c : r->Cameras())
        if (!c->targetTexture) return c;
    return nullptr;
}

void Camera::OnEnable() {
    if (Renderer* r = Renderer::Current()) r->AddCamera(this);
}

// A released target texture counts as none. Without a renderer the screen is taken as 540 x 960,
// and the minimum of 1 keeps Aspect from dividing by zero.
int Camera::PixelWidth() const {
    if (targetTexture && !targetTexture->IsReleased())
        return std::max(1, int(targetTexture->Width() * viewport.width));
    Renderer* r = Renderer::Current();
    return std::max(1, int((r ? r->ScreenWidth() : 540) * viewport.width));
}

int Camera::PixelHeight() const {
    if (targetTexture && !targetTexture->IsReleased())
        return std::max(1, int(targetTexture->Height() * viewport.height));
    Renderer* r = Renderer::Current();
    return std::max(1, int((r ? r->ScreenHeight() : 960) * viewport.height));
}

float Camera::Aspect() const {
    return float(PixelWidth()) / float(PixelHeight());
}

// From this call on, orthographicSize and the aspect no longer shape the view.
void Camera::SetOrthographicProjection(float left, float right, float bottom, float top) {
    hasProjection_ = true;
    projectionBox_ = {left, bottom, right - left, top - bottom};
}

Rect Camera::LocalViewBox() const {
    if (hasProjection_) return projectionBox_;
    // orthographicSize is half the height: 5 on 540 x 960 gives {-2.8125, -5, 5.625, 10}.
    float hh = orthographicSize, hw = orthographicSize * Aspect();
    return {-hw, -hh, 2 * hw, 2 * hh};
}

Mat4 Camera::ProjectionMatrix() const {
    Rect b = LocalViewBox();
    return Mat4::Ortho(b.x, b.xMax(), b.y, b.yMax());
}

Mat4 Camera::ViewProjection() const {
    return ProjectionMatrix() * Mat4::FromAffine(node().WorldToLocal());
}

// For a turned camera this is larger than the view: a 2 x 2 box at 45 degrees gives about 2.83 x
// 2.83.
Rect Camera::ViewRect() const {
    Rect b = LocalViewBox();
    Affine2 m = node().LocalToWorld();
    Vec2 c[4] = {m.Apply({b.x, b.y}), m.Apply({b.x, b.yMax()}), m.Apply({b.xMax(), b.yMax()}),
                 m.Apply({b.xMax(), b.y})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 Camera::WorldToScreenPoint(Vec2 world) const {
    Vec3 clip = ViewProjection().TransformPoint({world, 0});
    float w = float(PixelWidth()), h = float(PixelHeight());
    Renderer* r = Renderer::Current();
    float sw = r ? float(r->ScreenWidth()) : w, sh = r ? float(r->ScreenHeight()) : h;
    // The viewport offset applies only on the screen; with a target texture, pixels count from the
    // view's own corner.
    bool toScreen = !targetTexture;
    float ox = toScreen ? viewport.x * sw : 0, oy = toScreen ? viewport.y * sh : 0;
    return {ox + (clip.x * 0.5f + 0.5f) * w, oy + (clip.y * 0.5f + 0.5f) * h};
}

Vec2 Camera::ScreenToWorldPoint(Vec2 screen) const {
    float w = float(PixelWidth()), h = float(PixelHeight());
    Renderer* r = Renderer::Current();
    float sw = r ? float(r->ScreenWidth()) : w, sh = r ? float(r->ScreenHeight()) : h;
    bool toScreen = !targetTexture;
    float ox = toScreen ? viewport.x * sw : 0, oy = toScreen ? viewport.y * sh : 0;
    Rect b = LocalViewBox();
    // With w = 540 and no offset, x = 135 is a quarter across: -2.8125 + 0.25 * 5.625 = -1.40625.
    // A y equal to oy is the box's bottom edge, so y counts upwards, unlike
    // PointerEvent::position.
    Vec2 local{b.x + (screen.x - ox) / w * b.width, b.y + (screen.y - oy) / h * b.height};
    return node().LocalToWorld().Apply(local);
}

void Camera::Render() {
    if (Renderer* r = Renderer::Current()) r->RenderCamera(*this);
}

}  // namespace eng
