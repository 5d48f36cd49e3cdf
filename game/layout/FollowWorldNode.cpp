#include "game/layout/FollowWorldNode.h"

#include <cmath>

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

void FollowWorldNode::LateUpdate() {
    eng::Node* t = target.Get();
    eng::Camera* cam = camera ? camera.Get() : eng::Camera::Main();
    if (!t || !cam) return;
    // The canvas fits itself to the screen only when it draws; fitted now, a screen that just
    // changed shape (or the first frame) does not leave the element a frame behind.
    if (!canvas_) canvas_ = node().GetComponentInParent<eng::Canvas>();
    if (eng::Canvas* c = canvas_.Get()) c->FitToScreen();
    // A canvas's world space is the screen's pixels.
    eng::Vec2 screen = cam->WorldToScreenPoint(t->Position().xy());
    eng::Vec3 p = node().Position();
    node().SetPosition({screen, p.z});
    node().SetRotation(t->Rotation());
    if (uiUnitsPerWorldUnit > 0) {
        eng::Vec2 unit = cam->WorldToScreenPoint(t->Position().xy() + eng::Vec2{0, 1}) - screen;
        eng::Node* parent = node().Parent();
        float pixelsPerUi =
            parent ? (parent->TransformPoint({0, 1}) - parent->TransformPoint({0, 0})).Length() : 1.0f;
        float s = unit.Length() / (pixelsPerUi * uiUnitsPerWorldUnit);
        if (std::isfinite(s) && s > 0) node().SetLocalScale({s, s});
    }
}
