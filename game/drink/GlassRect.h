#pragma once
// The glass's rectangle on the play screen: its width follows the screen's shape, its floor
// rises above the advertising banner (the scene hands it the banner-height notification to listen
// to: ListenToBannerHeight), it lists the glass's colliders (on its direct children)
// and tells where its lowest corner is, where the liquid is anchored.
//
// A glass is given its shape as the outline of its inside (SetCavity): the walls are then built
// along that outline, the floor sits under its bottom and the rectangle stands around it, so
// another glass on the counter holds what floats in it by its own walls, not the last one's.
#include <array>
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
    // With a cavity it is the cavity outline's lowest point: a glass narrowing to a stem holds
    // its drink there, not at a corner of the rectangle around it.
    eng::Vec3 LowestPoint();
    // Where a liquid body `bodySize` tall is centred for a level (a share of the glass's depth, 0
    // to 1) with the glass turned by an angle whose sine is `sin`: its top edge rises from the
    // lowest point, less far while the glass lies on its side, so a shallow glass fills to its own
    // brim at any turn.
    eng::Vec2 LiquidPosition(float level, float sin, float bodySize);

    // The inside of the glass, in the units of the rectangle's parent (the node that turns with
    // the glass): an outline from the left rim down to the bottom and up to the right rim, each
    // side falling or rising steadily. Setting it places and sizes the rectangle around it (its
    // width still follows the screen's shape once fitted), rebuilds the walls along it, puts the
    // floor under its bottom (the banner lifts it from there) and lists the new colliders. An
    // outline of fewer than three points is refused with a log line, and the glass stays.
    void SetCavity(std::vector<eng::Vec2> outline);
    // The outline last set, in the parent's units (empty without one).
    const std::vector<eng::Vec2>& Cavity() const { return cavity_; }
    // The rim's two ends in world space, left then right of the upright glass; without a cavity,
    // the rectangle's top corners.
    std::array<eng::Vec2, 2> Rim();
    // A world point lies inside the glass, below its rim, or within `margin` of it.
    bool Holds(eng::Vec2 world, float margin);
    // The point inside the cavity nearest to `world` that keeps `inset` from its walls, floor and
    // rim (the middle where the glass is narrower than that), in world space. A point already
    // there comes back as it is.
    eng::Vec2 PlaceInside(eng::Vec2 world, float inset);
    // Thickness of the walls built along a cavity, and how far they rise above its rim.
    static constexpr float WALL_THICKNESS = 0.07f;
    static constexpr float WALL_ABOVE_RIM = 0.12f;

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
    // The cavity's x range at height y of the parent's space (clamped into its height).
    std::array<float, 2> SpanAt(float y) const;
    void BuildWalls();

    std::vector<eng::Vec2> cavity_;
    std::vector<eng::Ref<eng::Node>> walls_;
    eng::Ref<eng::RectTransform> rt_;
    std::vector<eng::Ref<eng::Collider2D>> colliderRefs_;
    std::vector<eng::Collider2D*> colliders_;
    bool collidersBuilt_ = false;
    bool warnedNoScreen_ = false;
    bool fitted_ = false;
    float bannerHeight_ = 0;
};
