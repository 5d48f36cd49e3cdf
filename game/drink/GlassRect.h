#pragma once
// The glass's rectangle on the play screen: its width follows the screen's shape, its floor
// rises above the advertising banner (the scene hands it the banner-height notification to listen
// to: ListenToBannerHeight), it lists the glass's colliders (on its direct children)
// and tells where its lowest corner is, where the liquid is anchored.
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "game/layout/SizeByCanvas.h"

namespace eng {
class Collider2D;
class RectTransform;
}  // namespace eng

class GlassRect : public SizeByCanvas {
public:
    // The glass floor; its rectangle is moved by the banner fit.
    eng::Ref<eng::Collider2D> floorCollider;
    // The floor's anchored position before the first banner fit.
    std::optional<eng::Vec2> initialFloorAnchorPos;
    // The banner-height notification is subscribed.
    bool subscribedToBannerHeight = false;

    // The component's own rectangle (looked up once).
    eng::RectTransform* Rt();
    // The colliders on the rectangle's direct children, in child order (built on first use).
    const std::vector<eng::Collider2D*>& Colliders();
    // The world position of the rectangle's lowest corner (bottom-left, top-left, top-right,
    // bottom-right of the unturned rectangle; the first of equals wins), at the node's depth.
    eng::Vec3 LowestPoint();

    // Follows a banner-height notification (the advertising controller's, wired by the scene):
    // `current` is the height now, each one raised later lifts the floor again. The link ends with
    // the glass.
    void ListenToBannerHeight(eng::Signal<float>& onBannerHeight, float current);
    // The banner's height in screen pixels, as last handed over (0: no banner). Once the glass
    // has fitted itself, each new height lifts the floor at once.
    float BannerHeight() const { return bannerHeight_; }
    void SetBannerHeight(float pixels);

    // Lifts the floor by the share of the screen a banner of that many pixels covers, from the
    // floor's first position each time.
    void FitFloorByBanner(float bannerHeight);

protected:
    void FitByRatio() override;

private:
    eng::Ref<eng::RectTransform> rt_;
    std::vector<eng::Ref<eng::Collider2D>> colliderRefs_;
    std::vector<eng::Collider2D*> colliders_;
    bool collidersBuilt_ = false;
    bool warnedNoScreen_ = false;
    bool fitted_ = false;
    float bannerHeight_ = 0;
};
