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

Mat4 Camera::ViewProjection() const {
    float hh = orthographicSize, hw = orthographicSize * Aspect();
    return Mat4::Ortho(-hw, hw, -hh, hh) * Mat4::FromAffine(node().WorldToLocal());
}

Rect Camera::ViewRect() const {
    float hh = orthographicSize, hw = orthographicSize * Aspect();
    Affine2 m = node().LocalToWorld();
    Vec2 c[4] = {m.Apply({-hw, -hh}), m.Apply({-hw, hh}), m.Apply({hw, hh}), m.Apply({hw, -hh})};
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
    float hh = orthographicSize, hw = orthographicSize * Aspect();
    Vec2 local{((screen.x - ox) / w * 2 - 1) * hw, ((screen.y - oy) / h * 2 - 1) * hh};
    return node().LocalToWorld().Apply(local);
}

void Camera::Render() {
    if (Renderer* r = Renderer::Current()) r->RenderCamera(*this);
}

}  // namespace eng
