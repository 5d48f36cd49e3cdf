/*
 * Builds the quads and triangles of images from their rectangle and UVs. OnPopulateMesh first
 * shrinks the rectangle if the aspect is to be kept, then hands it to the simple, sliced or filled
 * builder. Sliced falls back to Simple when there is no border to keep, and Filled crops the
 * picture to the fill amount, using a triangle fan for the radial case. RawImage needs one quad
 * only.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Node.h"

namespace eng {
namespace {
// Where a ray from the centre of `r` at `angle` (radians) leaves the rectangle.
Vec2 RayToEdge(Rect r, float angle) {
    Vec2 c = r.Center();
    float dx = std::cos(angle), dy = std::sin(angle);
    float hw = r.width / 2, hh = r.height / 2;
    // The distance to each pair of edges along the ray; the nearer one is where it leaves. A ray
    // parallel to a pair gets a huge distance so that the other wins: in a 100 x 50 rectangle at
    // angle 0, tx is 50 and ty 1e30, which gives the middle of the right edge.
    float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
    float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
    float t = std::min(tx, ty);
    return {c.x + dx * t, c.y + dy * t};
}
Vec2 MapUv(Rect r, Rect uv, Vec2 p) {
    // A side of zero length maps to the start of the UV range instead of dividing by zero.
    float fx = r.width != 0 ? (p.x - r.x) / r.width : 0, fy = r.height != 0 ? (p.y - r.y) / r.height : 0;
    return {uv.x + fx * uv.width, uv.y + fy * uv.height};
}
}  // namespace

void Image::SetFillAmount(float a) {
    // NaN and infinities become 0. A stored NaN would differ from every later value, itself
    // included, and dirty the geometry on each call.
    a = std::isfinite(a) ? Clamp01(a) : 0;
    if (a != fillAmount_) {
        fillAmount_ = a;
        SetVerticesDirty();
    }
}

Texture* Image::MainTexture() const {
    return sprite_ ? sprite_->GetTexture().get() : nullptr;
}

bool Image::DrawsSomething() const {
    // Without a sprite the image is still drawn, as plain colour.
    return !sprite_ || sprite_->Drawable();
}

void Image::SetNativeSize() {
    RectTransform* rt = GetRectTransform();
    if (!rt || !sprite_) return;
    // At 100 pixels per unit one sprite pixel is one canvas unit; at 200 a 64 pixel sprite becomes
    // 32 units wide.
    float ppu = sprite_->PixelsPerUnit() / 100.0f;
    Rect tr = sprite_->TextureRect();
    rt->SetSizeWithCurrentAnchors(0, tr.width / ppu);
    rt->SetSizeWithCurrentAnchors(1, tr.height / ppu);
}

void Image::OnPopulateMesh(VertexHelper& vh, float) {
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    Rect r = rt->GetRect();
    uint32_t c = PackColor(color_);
    Rect uv = sprite_ ? sprite_->UvRect() : Rect{0, 0, 1, 1};
    if (preserveAspect_ && sprite_ && type_ != Type::Sliced) {
        Rect tr = sprite_->TextureRect();
        if (tr.width > 0 && tr.height > 0 && r.width > 0 && r.height > 0) {
            float spriteRatio = tr.width / tr.height, rectRatio = r.width / r.height;
            Vec2 pivot = rt->Pivot();
            // The side with room to spare is shortened and the pivot shares out the gap. A 2:1
            // sprite in a 100 x 100 rectangle gets a height of 50, and with pivot.y at 0.5 it
            // moves up by 25.
            if (spriteRatio > rectRatio) {
                float h = r.width / spriteRatio;
                r.y += (r.height - h) * pivot.y;
                r.height = h;
            } else {
                float w = r.height * spriteRatio;
                r.x += (r.width - w) * pivot.x;
                r.width = w;
            }
        }
    }
    switch (type_) {
        case Type::Simple:
            Simple(vh, r, uv, c);
            break;
        case Type::Sliced:
            Sliced(vh, r, c);
            break;
        case Type::Filled:
            Filled(vh, r, uv, c);
            break;
    }
}

void Image::Simple(VertexHelper& vh, Rect r, Rect uv, uint32_t c) {
    vh.AddQuad(r, uv, c);
}

void Image::Sliced(VertexHelper& vh, Rect r, uint32_t c) {
    Vec4 b = sprite_ ? sprite_->Border() : Vec4{};
    if (!sprite_ || (b.x <= 0 && b.y <= 0 && b.z <= 0 && b.w <= 0)) {
        Simple(vh, r, sprite_ ? sprite_->UvRect() : Rect{0, 0, 1, 1}, c);
        return;
    }
    Rect tr = sprite_->TextureRect();
    float tw = float(sprite_->GetTexture()->Width()), th = float(sprite_->GetTexture()->Height());
    float ppu =
        sprite_->PixelsPerUnit() / 100.0f * (pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1);
    // Border sizes in rectangle units, shrunk together when the rectangle is smaller than them.
    float l = b.x / ppu, bo = b.y / ppu, rr = b.z / ppu, t = b.w / ppu;
    // Borders of 20 and 20 in a width of 30 give k = 0.75, so each becomes 15 and the middle
    // column vanishes.
    if (l + rr > r.width && l + rr > 0) {
        float k = r.width / (l + rr);
        l *= k;
        rr *= k;
    }
    if (bo + t > r.height && bo + t > 0) {
        float k = r.height / (bo + t);
        bo *= k;
        t *= k;
    }
    float xs[4] = {r.x, r.x + l, r.xMax() - rr, r.xMax()};
    float ys[4] = {r.y, r.y + bo, r.yMax() - t, r.yMax()};
    // The texture cuts use the full border in pixels even when the drawn border was shrunk, so
    // corners are squeezed rather than cropped.
    float us[4] = {tr.x / tw, (tr.x + b.x) / tw, (tr.xMax() - b.z) / tw, tr.xMax() / tw};
    float vs[4] = {tr.y / th, (tr.y + b.y) / th, (tr.yMax() - b.w) / th, tr.yMax() / th};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // Columns and rows without any extent add no quad.
            if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
            vh.AddQuad(Rect{xs[x], ys[y], xs[x + 1] - xs[x], ys[y + 1] - ys[y]},
                       Rect{us[x], vs[y], us[x + 1] - us[x], vs[y + 1] - vs[y]}, c);
        }
}

void Image::Filled(VertexHelper& vh, Rect r, Rect uv, uint32_t c) {
    float a = fillAmount_;
    // Besides drawing nothing, this keeps the radial sweep, a divisor below, from being zero.
    if (a <= 0) return;
    if (fillMethod_ == FillMethod::Horizontal) {
        // The quad and its UVs are cut by the same share, so the picture is cropped, not squashed:
        // 0.25 of a width of 200 from the right covers the last 50 units and the last quarter of
        // the UVs.
        float w = r.width * a, uw = uv.width * a;
        if (fillOrigin_ == 1)
            vh.AddQuad(Rect{r.xMax() - w, r.y, w, r.height}, Rect{uv.xMax() - uw, uv.y, uw, uv.height}, c);
        else
            vh.AddQuad(Rect{r.x, r.y, w, r.height}, Rect{uv.x, uv.y, uw, uv.height}, c);
        return;
    }
    if (fillMethod_ == FillMethod::Vertical) {
        float h = r.height * a, uh = uv.height * a;
        if (fillOrigin_ == 1)
            vh.AddQuad(Rect{r.x, r.yMax() - h, r.width, h}, Rect{uv.x, uv.yMax() - uh, uv.width, uh}, c);
        else
            vh.AddQuad(Rect{r.x, r.y, r.width, h}, Rect{uv.x, uv.y, uv.width, uh}, c);
        return;
    }
    if (a >= 1) {
        vh.AddQuad(r, uv, c);
        return;
    }
    // Radial: a fan from the centre, starting at the origin's side and sweeping a * 360 degrees.
    static const float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    float start = kStart[std::clamp(fillOrigin_, 0, 3)] * kDeg2Rad;
    // Angles grow counterclockwise with y up, so a clockwise fill sweeps by a negative angle.
    float sweep = a * 2 * kPi * (fillClockwise_ ? -1.0f : 1.0f);
    // The fan's rim runs along the rectangle's edges: a vertex at both ends and at every corner
    // the sweep passes.
    std::vector<float> angles{0.0f, 1.0f};
    float hw = r.width / 2, hh = r.height / 2;
    float cornerAngles[4] = {std::atan2(hh, hw), std::atan2(hh, -hw), std::atan2(-hh, -hw),
                             std::atan2(-hh, hw)};
    for (float ca : cornerAngles)
        for (int k = -2; k <= 2; ++k) {
            // Where the corner falls within the sweep, 0 at its start and 1 at its end; whole
            // turns are tried because atan2 stays within -180 to 180 degrees. For a square filled
            // clockwise by half from the bottom, the bottom left corner gives (-135 + 90) / -180 =
            // 0.25, and the top left one, a turn back, 0.75.
            float f = (ca + float(k) * 2 * kPi - start) / sweep;
            if (f > 0 && f < 1) angles.push_back(f);
        }
    // Corners were found in a fixed order, but each triangle joins neighbouring rim points, so
    // they must follow the sweep.
    std::sort(angles.begin(), angles.end());
    Vec2 centre = r.Center();
    uint32_t ci = vh.AddVertex(centre, MapUv(r, uv, centre), c);
    uint32_t prev = 0;
    for (size_t i = 0; i < angles.size(); ++i) {
        Vec2 p = RayToEdge(r, start + sweep * angles[i]);
        uint32_t vi = vh.AddVertex(p, MapUv(r, uv, p), c);
        // The first rim point has no predecessor, so four points make three triangles.
        if (i > 0) vh.AddTriangle(ci, prev, vi);
        prev = vi;
    }
}

bool RawImage::DrawsSomething() const {
    return !texture_ || !texture_->IsReleased();
}

void RawImage::OnPopulateMesh(VertexHelper& vh, float) {
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    vh.AddQuad(rt->GetRect(), uvRect_, PackColor(color_));
}

}  // namespace eng
