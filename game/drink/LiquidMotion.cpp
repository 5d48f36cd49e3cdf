#include "game/drink/LiquidMotion.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"
#include "game/drink/GlassRect.h"
#include "game/liquid/RippleSurface.h"

namespace {
// Degrees from a to b the shorter way round.
float TurnBetween(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}
}  // namespace

void LiquidMotion::Start() {
    PlaceSources();
}

void LiquidMotion::LateUpdate() {
    PlaceSources();
    Slosh();
}

void LiquidMotion::PlaceSources() {
    RippleSurfaceKit::RippleSurface* body = def_.liquid.Get();
    GlassRect* glass = def_.glass.Get();
    eng::RectTransform* rt = glass ? glass->Rt() : nullptr;
    if (!body || !rt || def_.sources.empty()) return;
    auto corners = rt->GetWorldCorners();
    float lo = corners[0].x, hi = corners[0].x;
    for (const eng::Vec2& c : corners) {
        lo = std::min(lo, c.x);
        hi = std::max(hi, c.x);
    }
    // Moved by less than half a column, the sources stay on the vertices they have.
    int perUnit = std::max(1, body->SubdivisionsCountPerUnit());
    float slack = 0.5f / float(perUnit);
    bool moved = placed_.size() != def_.sources.size();
    for (size_t i = 0; i < def_.sources.size() && !moved; ++i)
        moved = std::fabs(placed_[i] - eng::Lerp(lo, hi, def_.sources[i])) > slack;
    if (!moved) return;
    placed_.resize(def_.sources.size());
    for (size_t i = 0; i < def_.sources.size(); ++i) placed_[i] = eng::Lerp(lo, hi, def_.sources[i]);
    body->SetConstantRipplesSourcePositions(std::make_shared<std::vector<float>>(placed_));
}

void LiquidMotion::Slosh() {
    GlassRect* glass = def_.glass.Get();
    RippleSurfaceKit::RippleSurface* body = def_.liquid.Get();
    if (!glass || !body) return;
    float rotation = glass->node().Rotation();
    float turn = haveRotation_ ? TurnBetween(lastRotation_, rotation) : 0.0f;
    lastRotation_ = rotation;
    haveRotation_ = true;
    // A push per degree turned, not per second, so the slosh is the same at any frame rate.
    float push = std::min(std::fabs(turn) * def_.turnDisturbance, def_.maxTurnDisturbance);
    if (push <= 0) return;
    // The low side: the glass's lowest corner, a little in from the wall.
    eng::Vec3 lowest = glass->LowestPoint();
    eng::Vec3 centre = glass->node().Position();
    float x = lowest.x + std::clamp(centre.x - lowest.x, -0.1f, 0.1f);
    int vertex = body->SurfaceVertexAt(x);
    if (vertex < 0) return;
    for (int k = -def_.turnSpread; k <= def_.turnSpread; ++k) {
        float share = 1.0f - float(std::abs(k)) / float(def_.turnSpread + 1);
        body->AddSurfaceVelocity(vertex + k, -push * share);
    }
}
