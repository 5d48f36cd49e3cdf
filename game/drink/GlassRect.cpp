#include "game/drink/GlassRect.h"

#include <cmath>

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

eng::Vec3 GlassRect::LowestPoint() {
    eng::RectTransform* rt = Rt();
    float z = node().Position().z;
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
    floorRect->SetAnchoredPosition(*initialFloorAnchorPos +
                                   eng::Vec2{0, bannerHeight * rt->Size().y / screenHeight});
}
