/*
 * Tells whether the detector's own collider touches the liquid's, and fits the detector to the
 * glass's mouth. FitMouth stores the rim and FitByRatio marks the detector as fitted; they can
 * come in either order, and the later one puts it in place.
 */
#include "game/drink/WaterPouringDetector.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/RectTransform.h"

bool WaterPouringDetector::IsPouring() const {
    eng::Collider2D* water = waterCollider.Get();
    if (!collider_) collider_ = GetComponent<eng::Collider2D>();
    eng::Collider2D* mine = collider_.Get();
    eng::Engine* e = eng::Engine::Current();
    eng::PhysicsWorld* world = e ? e->FindSystem<eng::PhysicsWorld>() : nullptr;
    return water && mine && world && world->IsTouching(*mine, *water);
}

void WaterPouringDetector::FitByRatio() {
    fitted_ = true;
    PlaceOnMouth();
    auto* rt = GetComponent<eng::RectTransform>();
    if (!rt) return;
    // Axis 0 is the width, taken from the height PlaceOnMouth has just set, so the order matters:
    // a rim of 100 at ratio 0.5 gives height 200, then width 0.9 * 0.5 * 200 = 90.
    rt->SetSizeWithCurrentAnchors(0, 0.9f * CanvasRatio() * rt->Size().y);
    if (auto* box = GetComponent<eng::BoxCollider2D>()) box->SetSize(rt->Size());
}

void WaterPouringDetector::FitMouth(eng::Vec2 rimLeft, eng::Vec2 rimRight) {
    rimMiddle_ = (rimLeft + rimRight) * 0.5f;
    rimWidth_ = (rimRight - rimLeft).Length();
    if (!fitted_) return;
    PlaceOnMouth();
    if (auto* rt = GetComponent<eng::RectTransform>()) {
        rt->SetSizeWithCurrentAnchors(0, 0.9f * CanvasRatio() * rt->Size().y);
        if (auto* box = GetComponent<eng::BoxCollider2D>()) box->SetSize(rt->Size());
    }
}

void WaterPouringDetector::PlaceOnMouth() {
    auto* rt = GetComponent<eng::RectTransform>();
    if (!rt || !(rimWidth_ > 0) || !(CanvasRatio() > 0)) return;
    float height = rimWidth_ / CanvasRatio();
    rt->SetSizeWithCurrentAnchors(1, height);
    // Lifting by the pivot's share of the height puts the lower edge on the rim: height 200 with
    // pivot 0.5 moves it up 100.
    rt->SetAnchoredPosition(rimMiddle_ + eng::Vec2{0, height * rt->Pivot().y});
}
