#pragma once
// Keeps a screen's bottom row clear of the banner ad: the rectangle this sits on (stretched over
// its parent) starts above the banner, whose height in screen pixels the advertising reports.
#include "engine/core/Component.h"
#include "engine/core/Signal.h"

class AboveBanner : public eng::Component {
public:
    // Takes the banner's height now and each time it changes.
    void Listen(eng::Signal<float>& onBannerHeight, float current);
    // The banner's height in screen pixels (a bad value counts as no banner).
    void SetBannerHeight(float pixels);
    float BannerHeight() const { return bannerHeight_; }

protected:
    void LateUpdate() override;

private:
    void Fit();
    float bannerHeight_ = 0;
    float fittedScreen_ = -1, fittedCanvas_ = -1, fittedBanner_ = -1;
};
