/*
 * Works out which part of the liquid a viewer sees and manages the textures that part is rendered
 * into. ViewerOf and the liquid's box feed ComputeWaterRenderSetup, which clips the box to the
 * view and derives projection, sizes and camera positions. Exchange then takes textures of those
 * sizes, and RenderWaterTextures draws into them, so it has to follow Exchange in the same draw.
 * Within Exchange, textures pass from rendered_ to retiring_ and back to the pool, paced by the
 * pool's frame counters.
 */
#include "game/liquid/WaterRendering.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace RippleSurfaceKit {

using eng::Vec2;

namespace {

// Inside an edge S -> E: on its right-hand side (both polygons run clockwise).
bool Inside(Vec2 p, Vec2 s, Vec2 e) {
    // The cross product is zero on the edge's line, and points there count as inside, so a box
    // that exactly fills the view is kept whole.
    return (e.x - s.x) * (p.y - s.y) - (e.y - s.y) * (p.x - s.x) <= 0;
}

// Where A -> B crosses the line of S -> E; false when they are parallel.
bool Crossing(Vec2 a, Vec2 b, Vec2 s, Vec2 e, Vec2& out) {
    Vec2 r = b - a, q = e - s;
    double d = double(r.x) * q.y - double(r.y) * q.x;
    if (std::abs(d) <= 1e-9) return false;
    Vec2 sa = s - a;
    // Solves for the point a + t * r on the edge's line: t = (sa x q) / (r x q).
    double t = (double(sa.x) * q.y - double(q.x) * sa.y) / d;
    out = {float(a.x + t * r.x), float(a.y + t * r.y)};
    return true;
}

bool Finite(const eng::Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

}  // namespace

void FindIntersectedPolygon(const std::vector<Vec2>& subject, const std::array<Vec2, 4>& clip,
                            std::vector<Vec2>& out, std::vector<Vec2>& scratch) {
    out = subject;
    static constexpr int kEdges[4][2] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
    for (const auto& edge : kEdges) {
        // back() below needs at least one point, and a polygon already cut away stays empty.
        if (out.empty()) break;
        Vec2 s = clip[size_t(edge[0])], e = clip[size_t(edge[1])];
        scratch.swap(out);
        out.clear();
        Vec2 prev = scratch.back();
        for (Vec2 cur : scratch) {
            bool curIn = Inside(cur, s, e), prevIn = Inside(prev, s, e);
            Vec2 x;
            if (curIn) {
                // On the way in, the crossing goes before cur, which keeps the points in clockwise
                // order for the next edge.
                if (!prevIn && Crossing(prev, cur, s, e, x)) out.push_back(x);
                out.push_back(cur);
            } else if (prevIn && Crossing(prev, cur, s, e, x)) {
                out.push_back(x);
            }
            prev = cur;
        }
    }
}

WaterViewer ViewerOf(const eng::Camera& camera) {
    WaterViewer v;
    eng::Rect r = camera.ViewRect();
    v.corners = {Vec2{r.xMax(), r.yMax()}, Vec2{r.xMax(), r.y}, Vec2{r.x, r.y}, Vec2{r.x, r.yMax()}};
    v.pixelHeight = camera.PixelHeight();
    v.orthographicSize = camera.orthographicSize;
    v.background = camera.backgroundColor;
    return v;
}

WaterRenderSetup ComputeWaterRenderSetup(const WaterRenderInput& in, const WaterViewer& viewer) {
    WaterRenderSetup s;
    if (!in.refraction && !in.reflection) return s;
    // A box that is not a number or has no area, or a viewer without a scale, gives nothing to
    // render (and no division by zero).
    if (!Finite(in.bounds) || !(in.bounds.width > 0) || !(in.bounds.height > 0)) return s;
    if (viewer.pixelHeight <= 0 || !(viewer.orthographicSize > 0) || !std::isfinite(viewer.orthographicSize))
        return s;
    const float x0 = in.bounds.x, y0 = in.bounds.y, x1 = in.bounds.xMax(), y1 = in.bounds.yMax();
    std::vector<Vec2> water = {{x1, y1}, {x1, y0}, {x0, y0}, {x0, y1}}, clipped, scratch;
    FindIntersectedPolygon(water, viewer.corners, clipped, scratch);
    if (clipped.empty()) return s;  // entirely outside the view
    float l = clipped[0].x, r = l, b = clipped[0].y, t = b;
    for (Vec2 p : clipped) {
        l = std::min(l, p.x);
        r = std::max(r, p.x);
        b = std::min(b, p.y);
        t = std::max(t, p.y);
    }
    // A box that merely touches the view clips to a line or a point, and an orthographic
    // projection over that would divide by zero.
    if (!(r > l) || !(t > b)) return s;
    s.left = l, s.right = r, s.bottom = b, s.top = t;
    s.projection = eng::Mat4::Ortho(l, r, b, t);
    s.waterMVP = s.projection * eng::Mat4::FromAffine(in.localToWorld);
    // A viewer 1080 pixels high with size 5 shows 10 units, so 108 pixels per unit; a visible box
    // 2.5 units wide becomes 270 pixels.
    s.pixelsPerUnit = float(viewer.pixelHeight) / (2 * viewer.orthographicSize);
    s.width = eng::RoundToInt((r - l) * s.pixelsPerUnit);
    s.height = eng::RoundToInt((t - b) * s.pixelsPerUnit);
    auto scaled = [](int size, float factor) {
        return eng::RoundToInt(float(size) * std::clamp(factor, 0.0f, 1.0f));
    };
    if (in.refraction) {
        s.refractionWidth = scaled(s.width, in.refractionResizeFactor);
        s.refractionHeight = scaled(s.height, in.refractionResizeFactor);
        // render is still false here, so one effect scaled below a pixel cancels the whole draw,
        // the other effect included.
        if (s.refractionWidth < 1 || s.refractionHeight < 1) return s;
        s.refractionPosition = {0, 0, in.z};
    }
    if (in.reflection) {
        s.reflectionWidth = scaled(s.width, in.reflectionResizeFactor);
        s.reflectionHeight = scaled(s.height, in.reflectionResizeFactor);
        if (s.reflectionWidth < 1 || s.reflectionHeight < 1) return s;
        // Mirrors the box about the liquid's top edge (at +height / 2 of its node).
        const float m11 = in.localToWorld.d, m13 = in.localToWorld.ty;
        // The projection already holds the box's world coordinates, so this is an offset and not
        // the box's centre. With the top edge at 1 and the box from -1 to 1, y is 2 - 0 = 2 and
        // the camera sees 1 to 3, the mirror image.
        s.reflectionPosition = {0, 2 * m13 + (in.height * m11 - (t + b)), in.z + in.reflectionZOffset};
        // Takes the local point (0, height / 2) through waterMVP and maps -1..1 to 0..1, as the
        // vertex shader does for v_waterScreen, so the two can be subtracted.
        s.reflectionLowerLimit = (in.height * s.waterMVP.m[5] * 0.5f + s.waterMVP.m[13]) * 0.5f + 0.5f;
    }
    s.render = true;
    return s;
}

void WaterRenderTextures::Exchange(const WaterRenderSetup& setup, bool refraction, bool reflection,
                                   WaterTexturePool& pool) {
    // Releasing comes before Get, so finished textures can serve this draw. Looking at the front
    // is enough because renders retire in order of their frame stamps.
    const uint64_t finished = pool.FinishedFrame();
    while (!retiring_.empty() && retiring_.front().frame <= finished) {
        if (retiring_.front().refraction) pool.Release(retiring_.front().refraction);
        if (retiring_.front().reflection) pool.Release(retiring_.front().reflection);
        retiring_.pop_front();
    }
    const uint64_t current = pool.CurrentFrame();
    Render next;
    next.frame = current;
    if (refraction) next.refraction = pool.Get(setup.refractionWidth, setup.refractionHeight);
    if (reflection) next.reflection = pool.Get(setup.reflectionWidth, setup.reflectionHeight);
    rendered_.push_back(std::move(next));
    // The newest finished render, else the newest of all (the very first draws).
    size_t pick = rendered_.size() - 1;
    // With renders of frames 7, 8 and 9 listed and frame 8 finished, pick is 1: frame 7 retires
    // with stamp 9, and frame 8 becomes the front that the material samples.
    for (size_t i = rendered_.size(); i-- > 0;)
        if (rendered_[i].frame <= finished) {
            pick = i;
            break;
        }
    // Older renders are no longer sampled after this frame (which may still have read them).
    for (; pick > 0; --pick) {
        Render old = std::move(rendered_.front());
        rendered_.pop_front();
        old.frame = current;
        retiring_.push_back(std::move(old));
    }
}

void WaterRenderTextures::ReleaseAll(WaterTexturePool& pool) {
    for (auto* list : {&rendered_, &retiring_}) {
        for (Render& r : *list) {
            // Either handle is null when its effect was off for that draw.
            if (r.refraction) pool.Release(r.refraction);
            if (r.reflection) pool.Release(r.reflection);
        }
        list->clear();
    }
}

size_t WaterRenderTextures::Held() const {
    size_t n = 0;
    for (const auto* list : {&rendered_, &retiring_})
        for (const Render& r : *list) n += size_t(r.refraction != nullptr) + size_t(r.reflection != nullptr);
    return n;
}

void RenderWaterTextures(const WaterRenderSetup& setup, const WaterRenderTextures& textures,
                         WaterCamera& camera, uint32_t refractionCullingMask, uint32_t reflectionCullingMask,
                         eng::Color viewerBackground) {
    eng::Color clear = viewerBackground;
    // The shader weighs the reflection by its alpha, so places where nothing was drawn need 0 to
    // leave the water's colour alone. The refraction uses only rgb, where the background still
    // shows.
    clear.a = 0;
    if (const auto& rt = textures.DrawnRefraction())
        camera.Render(setup, setup.refractionPosition, refractionCullingMask, rt, clear);
    if (const auto& rt = textures.DrawnReflection())
        camera.Render(setup, setup.reflectionPosition, reflectionCullingMask, rt, clear);
}

std::shared_ptr<eng::RenderTexture> EngineTexturePool::Get(int w, int h) {
    return eng::RenderTexture::GetTemporary(PooledTextureSize(w), PooledTextureSize(h));
}

void EngineTexturePool::Release(const std::shared_ptr<eng::RenderTexture>& rt) {
    eng::RenderTexture::ReleaseTemporary(rt);
}

uint64_t EngineTexturePool::CurrentFrame() {
    eng::Renderer* r = eng::Renderer::Current();
    // Without a device both counters read 0, so each render counts as finished at once and
    // Exchange shows the newest.
    return r && r->Device() ? r->Device()->CurrentFrame() : 0;
}

uint64_t EngineTexturePool::FinishedFrame() {
    eng::Renderer* r = eng::Renderer::Current();
    return r && r->Device() ? r->Device()->FinishedFrame() : 0;
}

}  // namespace RippleSurfaceKit
