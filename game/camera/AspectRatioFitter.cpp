/*
 * Centres a node in the camera's view and scales it so that the bounds of its picture, turned or
 * not, reach every edge. Fit feeds the view and the node's rotation to EnvelopeScale, whose 0 for
 * an unusable aspect or angle leaves the node as it was.
 */
#include "game/camera/AspectRatioFitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/render/Camera.h"

void AspectRatioFitter::SetAspectRatio(float ratio) {
    if (std::isfinite(ratio) && ratio > 0) aspectRatio = ratio;
}

float AspectRatioFitter::EnvelopeScale(float aspect, float degrees, float viewWidth, float viewHeight) {
    if (!(aspect > 0) || !std::isfinite(aspect) || !std::isfinite(degrees)) return 0;
    float rad = degrees * 3.14159265f / 180;
    float c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
    // Turned by a right angle the cosine is a rounding error, not a share of the width.
    if (c < 1e-5f) c = 0;
    if (s < 1e-5f) s = 0;
    float across = aspect * c + s, up = aspect * s + c;  // the turned picture's bounds at scale 1
    if (across <= 0 || up <= 0) return 0;
    // The larger ratio covers both directions. Aspect 2 turned by 90 degrees has bounds 1 x 2, so
    // a 6 x 10 view gives max(6, 5) = 6.
    return std::max(viewWidth / across, viewHeight / up);
}

void AspectRatioFitter::Fit() {
    eng::Camera* cam = viewCamera.Get();
    if (!cam) cam = eng::Camera::Main();
    if (!cam || !(aspectRatio > 0)) return;
    eng::Rect view = cam->ViewRect();
    float scale = EnvelopeScale(aspectRatio, node().LocalRotation(), view.width, view.height);
    if (!(scale > 0) || !std::isfinite(scale)) return;
    eng::Vec3 p = node().Position();
    node().SetPosition({view.x + view.width * 0.5f, view.y + view.height * 0.5f, p.z});
    node().SetLocalScale({scale, scale});
}
