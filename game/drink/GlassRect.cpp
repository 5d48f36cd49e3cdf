/*
 * Keeps a glass's rectangle, walls and floor in step with the outline of its inside, the screen's
 * shape and the banner, and answers where the liquid, the rim and the inside are. SetCavity moves
 * the rectangle, builds the walls relative to it, then resets the base position from which
 * FitFloorByBanner lifts the floor. Until FitByRatio has run, a new banner height is only stored.
 * The outline stays in the parent's space, so queries convert through the parent; LowestPoint, Rim
 * and Holds fall back to the rectangle while there is no outline.
 */
#include "game/drink/GlassRect.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"

eng::RectTransform* GlassRect::Rt() {
    if (!rt_) rt_ = GetComponent<eng::RectTransform>();
    return rt_.Get();
}

// The reference is to one member that each call refills, so a list kept from an earlier call
// changes under its holder. The children are searched once, until SetCavity clears that result.
const std::vector<eng::Collider2D*>& GlassRect::Colliders() {
    if (!collidersBuilt_) {
        collidersBuilt_ = true;
        for (size_t i = 0; i < node().ChildCount(); ++i)
            if (auto* c = node().Child(i)->GetComponent<eng::Collider2D>()) colliderRefs_.emplace_back(c);
    }
    // Handed out as pointers for the call; a collider destroyed since is left out.
    colliders_.clear();
    for (auto& r : colliderRefs_)
        if (eng::Collider2D* c = r.Get()) colliders_.push_back(c);
    return colliders_;
}

eng::Vec2 GlassRect::LiquidPosition(float level, float sin, float bodySize) {
    eng::Vec3 lowest = LowestPoint();
    eng::RectTransform* rt = Rt();
    float depth = rt && rt->Size().y > 0 ? rt->Size().y : bodySize * 0.5f;
    // At level 0.01 the body's top edge lies exactly on the lowest point. With depth 2, level 0.51
    // and an upright glass the rise is 1.0; at sine 1 and a canvas ratio of 0.5 the factor 0.75
    // makes it 0.75.
    float rise = (1.0f - 0.5f * sin * sin * (1.0f - CanvasRatio())) * (level - 0.01f) * depth;
    return {lowest.x, lowest.y - bodySize * 0.5f + rise};
}

eng::Vec3 GlassRect::LowestPoint() {
    eng::RectTransform* rt = Rt();
    float z = node().Position().z;
    if (!cavity_.empty()) {
        eng::Node* parent = node().Parent();
        eng::Vec2 lowest = parent ? parent->TransformPoint(cavity_[0]) : cavity_[0];
        // The points are compared in world space, since a turn of the parent changes which of them
        // is lowest.
        for (size_t i = 1; i < cavity_.size(); ++i) {
            eng::Vec2 p = parent ? parent->TransformPoint(cavity_[i]) : cavity_[i];
            if (p.y < lowest.y) lowest = p;
        }
        return {lowest, z};
    }
    if (!rt) return node().Position();
    auto corners = rt->GetWorldCorners();
    eng::Vec2 lowest = corners[0];
    for (size_t i = 1; i < corners.size(); ++i)
        if (corners[i].y < lowest.y) lowest = corners[i];
    return {lowest, z};
}

void GlassRect::FitByRatio() {
    if (eng::RectTransform* rt = Rt()) rt->SetSizeWithCurrentAnchors(0, CanvasRatio() * rt->Size().y);
    fitted_ = true;
    FitFloorByBanner(bannerHeight_);
}

void GlassRect::ListenToBannerHeight(eng::Signal<float>& onBannerHeight, float current) {
    // Taken before the subscription check, so a repeated call still brings the height up to date
    // without connecting twice.
    SetBannerHeight(current);
    if (subscribedToBannerHeight) return;
    onBannerHeight.Connect(this, [this](float h) { SetBannerHeight(h); });
    subscribedToBannerHeight = true;
}

void GlassRect::SetBannerHeight(float pixels) {
    bannerHeight_ = std::isfinite(pixels) && pixels > 0 ? pixels : 0.0f;
    if (fitted_) FitFloorByBanner(bannerHeight_);
}

void GlassRect::FitFloorByBanner(float bannerHeight) {
    eng::Collider2D* floor = floorCollider.Get();
    eng::RectTransform* floorRect = floor ? floor->GetComponent<eng::RectTransform>() : nullptr;
    eng::RectTransform* rt = Rt();
    if (!floorRect || !rt) return;
    // Captured once and used as the base of each lift, so repeated fits do not add up.
    if (!initialFloorAnchorPos) initialFloorAnchorPos = floorRect->AnchoredPosition();
    eng::Renderer* renderer = eng::Renderer::Current();
    float screenHeight = renderer ? float(renderer->ScreenHeight()) : 0.0f;
    if (!(screenHeight > 1)) {
        // No screen (a minimised window, whose drawable the renderer reports as one pixel):
        // nothing to measure the banner against.
        if (!warnedNoScreen_) eng::Log::Warning("GLASS: the screen has no height yet; the floor stays");
        warnedNoScreen_ = true;
        return;
    }
    if (!std::isfinite(bannerHeight) || bannerHeight < 0) bannerHeight = 0;
    // Pixels become the same share of the rectangle's height: a banner of 100 on a screen 2000
    // high lifts the floor of a rectangle 3 tall by 0.15.
    floorRect->SetAnchoredPosition(*initialFloorAnchorPos +
                                   eng::Vec2{0, bannerHeight * rt->Size().y / screenHeight});
}

// ---- The glass's shape ----

namespace {

// x at height y along a side whose points fall (or rise) steadily in y; beyond its ends the
// nearest end's x.
float SideX(const eng::Vec2* p, size_t n, float y) {
    if (n == 1) return p[0].x;
    bool falls = p[n - 1].y < p[0].y;
    for (size_t i = 0; i + 1 < n; ++i) {
        // Whichever way the side runs, the walk goes from its lowest point upwards, so the first
        // stretch whose upper end reaches y is the one that holds it.
        eng::Vec2 a = falls ? p[n - 1 - i] : p[i], b = falls ? p[n - 2 - i] : p[i + 1];  // a below b
        if (y <= a.y) return a.x;
        // A nearly level stretch would divide by almost nothing, so its upper end's x stands for
        // it.
        if (y <= b.y) return b.y - a.y > 1e-6f ? eng::Lerp(a.x, b.x, (y - a.y) / (b.y - a.y)) : b.x;
    }
    return falls ? p[0].x : p[n - 1].x;
}

}  // namespace

// Splits the outline at its lowest point, the first of equals, which belongs to both sides. For
// (-1, 2), (0, 0), (1, 2) at y 1 the sides give -0.5 and 0.5. The outline must not be empty.
std::array<float, 2> GlassRect::SpanAt(float y) const {
    size_t lowest = 0;
    for (size_t i = 1; i < cavity_.size(); ++i)
        if (cavity_[i].y < cavity_[lowest].y) lowest = i;
    return {SideX(cavity_.data(), lowest + 1, y), SideX(cavity_.data() + lowest, cavity_.size() - lowest, y)};
}

void GlassRect::SetCavity(std::vector<eng::Vec2> outline) {
    if (outline.size() < 3) {
        eng::Log::Warning("GLASS: a cavity of {} points is no glass; the walls stay", outline.size());
        return;
    }
    cavity_ = std::move(outline);
    eng::Vec2 lo = cavity_[0], hi = cavity_[0];
    for (eng::Vec2 p : cavity_) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    eng::Vec2 centre = (lo + hi) * 0.5f;
    float height = hi.y - lo.y;
    // The rectangle moves before the walls are built because BuildWalls subtracts its anchored
    // position from the outline.
    if (eng::RectTransform* rt = Rt()) {
        rt->SetAnchoredPosition(centre);
        rt->SetSizeDelta({fitted_ ? CanvasRatio() * height : hi.x - lo.x, height});
    }
    BuildWalls();

    // The floor under the bottom, as wide as the glass just above it; the banner lifts it from here.
    eng::Collider2D* floor = floorCollider.Get();
    eng::RectTransform* floorRect = floor ? floor->GetComponent<eng::RectTransform>() : nullptr;
    if (floorRect) {
        auto* box = dynamic_cast<eng::BoxCollider2D*>(floor);
        float thickness = box ? box->Size().y : floorRect->Size().y;
        if (!(thickness > 0)) thickness = 0.1f;
        std::array<float, 2> span = SpanAt(lo.y + thickness * 0.5f);
        float width = std::max(0.05f, span[1] - span[0]);
        floorRect->SetSizeDelta({width, thickness});
        if (box) box->SetSize({width, thickness});
        // The floor goes half its thickness under the outline's lowest height: with that at -1,
        // the centre at 0 and a thickness of 0.1, its y is -1.05. Replacing the base makes later
        // banner lifts start from the new glass.
        initialFloorAnchorPos =
            eng::Vec2{(span[0] + span[1]) * 0.5f - centre.x, lo.y - thickness * 0.5f - centre.y};
        // Set even when a banner fit follows, because that fit returns without moving the floor
        // while the screen has no height.
        floorRect->SetAnchoredPosition(*initialFloorAnchorPos);
        if (fitted_) FitFloorByBanner(bannerHeight_);
    }
    // The list is built again from the children on its next use.
    collidersBuilt_ = false;
    // Colliders() appends to this list, so leftovers would be doubled when it is built again.
    colliderRefs_.clear();
}

void GlassRect::BuildWalls() {
    eng::Engine* engine = eng::Engine::Current();
    for (auto& w : walls_)
        if (eng::Node* n = w.Get()) {
            // Out of the physics at once: the new walls may stand where the old ones did.
            if (auto* c = n->GetComponent<eng::Collider2D>()) c->SetEnabled(false);
            if (engine) engine->Destroy(n);
        }
    walls_.clear();
    eng::RectTransform* rt = Rt();
    // The walls are children of this node while the outline is in the parent's units, so the
    // rectangle's anchored position is taken off each point.
    eng::Vec2 origin = rt ? rt->AnchoredPosition() : eng::Vec2{};
    // One box along each stretch of the outline, on its outer side; the first and the last go
    // on above the rim, so what bobs at the brim is not thrown over it by a ripple.
    for (size_t i = 0; i + 1 < cavity_.size(); ++i) {
        eng::Vec2 a = cavity_[i] - origin, b = cavity_[i + 1] - origin;
        eng::Vec2 d = b - a;
        float length = d.Length();
        // Skipping very short stretches also keeps the division below away from zero.
        if (length < 0.01f) continue;
        eng::Vec2 along = d * (1.0f / length);
        if (i == 0) a = a - along * WALL_ABOVE_RIM;
        if (i + 2 == cavity_.size()) b = b + along * WALL_ABOVE_RIM;
        // The inside lies to the left going down the left side and up the right: out is right.
        eng::Vec2 out{along.y, -along.x};
        // A stretch going straight down has along (0, -1) and out (-1, 0), away from the inside.
        // The box grows only that way, so the inside keeps the outline's full width.
        eng::Node* wall = node().CreateChild("Wall " + std::to_string(i));
        wall->AddComponent<eng::PolygonCollider2D>(
                std::vector<eng::Vec2>{a, a + out * WALL_THICKNESS, b + out * WALL_THICKNESS, b})
            ->SetFriction(0.2f);
        walls_.emplace_back(wall);
    }
}

std::array<eng::Vec2, 2> GlassRect::Rim() {
    eng::Node* parent = node().Parent();
    if (!cavity_.empty()) {
        eng::Vec2 l = cavity_.front(), r = cavity_.back();
        return parent ? std::array<eng::Vec2, 2>{parent->TransformPoint(l), parent->TransformPoint(r)}
                      : std::array<eng::Vec2, 2>{l, r};
    }
    eng::RectTransform* rt = Rt();
    if (!rt) return {node().Position().xy(), node().Position().xy()};
    auto corners = rt->GetWorldCorners();
    return {corners[1], corners[2]};
}

bool GlassRect::Holds(eng::Vec2 world, float margin) {
    if (cavity_.empty()) {
        eng::RectTransform* rt = Rt();
        if (!rt) return false;
        eng::Rect rect = rt->GetRect();
        eng::Vec2 local = node().InverseTransformPoint(world);
        return local.x > rect.x - margin && local.x < rect.xMax() + margin && local.y > rect.y - margin &&
               local.y < rect.yMax() + margin;
    }
    eng::Node* parent = node().Parent();
    eng::Vec2 p = parent ? parent->InverseTransformPoint(world) : world;
    float bottom = cavity_[0].y, top = std::max(cavity_.front().y, cavity_.back().y);
    for (eng::Vec2 c : cavity_) bottom = std::min(bottom, c.y);
    // Height is tested first because SpanAt clamps y: a point far above the rim would otherwise be
    // measured against the rim's width and could pass.
    if (p.y < bottom - margin || p.y > top + margin) return false;
    std::array<float, 2> span = SpanAt(p.y);
    return p.x > span[0] - margin && p.x < span[1] + margin;
}

eng::Vec2 GlassRect::PlaceInside(eng::Vec2 world, float inset) {
    if (cavity_.empty()) return world;
    eng::Node* parent = node().Parent();
    eng::Vec2 p = parent ? parent->InverseTransformPoint(world) : world;
    float bottom = cavity_[0].y, top = std::max(cavity_.front().y, cavity_.back().y);
    for (eng::Vec2 c : cavity_) bottom = std::min(bottom, c.y);
    // std::clamp needs a low bound no higher than its high one, hence the comparison. With bottom
    // 0 and top 2, an inset of 0.3 allows 0.3 to 1.7, while 1.5 leaves no room and gives the
    // middle, 1.
    float y =
        bottom + inset < top - inset ? std::clamp(p.y, bottom + inset, top - inset) : (bottom + top) * 0.5f;
    // The room at that height and an inset above and below it, so a sloping wall keeps its
    // distance too.
    std::array<float, 2> span = SpanAt(y);
    for (float dy : {-inset, inset}) {
        std::array<float, 2> s = SpanAt(std::clamp(y + dy, bottom, top));
        span = {std::max(span[0], s[0]), std::min(span[1], s[1])};
    }
    float x = span[0] + inset < span[1] - inset ? std::clamp(p.x, span[0] + inset, span[1] - inset)
                                                : (span[0] + span[1]) * 0.5f;
    eng::Vec2 placed{x, y};
    return parent ? parent->TransformPoint(placed) : placed;
}
