/*
 * Turns a banner height in screen pixels into a bottom offset in canvas units. The signal, the
 * setter and the per-frame check all end in Fit, which returns early when none of its three inputs
 * has changed.
 */
#include "game/layout/AboveBanner.h"

#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

void AboveBanner::Listen(eng::Signal<float>& onBannerHeight, float current) {
    SetBannerHeight(current);
    onBannerHeight.Connect(this, [this](float h) { SetBannerHeight(h); });
}

void AboveBanner::SetBannerHeight(float pixels) {
    bannerHeight_ = std::isfinite(pixels) && pixels > 0 ? pixels : 0.0f;
    Fit();
}

void AboveBanner::LateUpdate() {
    Fit();  // the screen may have changed shape
}

void AboveBanner::Fit() {
    auto* rt = GetComponent<eng::RectTransform>();
    auto* canvas = node().GetComponentInParent<eng::Canvas>();
    auto* canvasRect = canvas ? canvas->GetComponent<eng::RectTransform>() : nullptr;
    eng::Renderer* renderer = eng::Renderer::Current();
    const float screen = renderer ? float(renderer->ScreenHeight()) : 0.0f;
    const float height = canvasRect ? canvasRect->Size().y : 0.0f;
    if (!rt || !(screen > 1) || !(height > 0)) return;
    if (screen == fittedScreen_ && height == fittedCanvas_ && bannerHeight_ == fittedBanner_) return;
    fittedScreen_ = screen;
    fittedCanvas_ = height;
    fittedBanner_ = bannerHeight_;
    // The ratio of the two heights turns pixels into canvas units: a 150 pixel banner on a 2400
    // pixel screen with a canvas 1920 high lifts the bottom edge by 120.
    rt->SetOffsetMin({rt->OffsetMin().x, bannerHeight_ * height / screen});
}
