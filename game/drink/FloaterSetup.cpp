#include "game/drink/FloaterSetup.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "game/drink/Floater.h"
#include "game/drink/GlassRect.h"

void FloaterSetup::OnDestroy() {
    // The pictures go with the screen that dropped them (the floaters still on it keep theirs).
    for (const IngredientData::FloaterTemplate* tpl : filled_) tpl->loadedSprite.reset();
    filled_.clear();
}

void FloaterSetup::FitByRatio() {
    auto* rt = GetComponent<eng::RectTransform>();
    if (!rt) return;
    eng::Vec2 size = rt->SizeDelta();
    rt->SetSizeDelta({CanvasRatio() * size.y, size.y});
}

Floater* FloaterSetup::CreateFloater(const IngredientData::Unit& unit) {
    if (unit.floaters.empty()) {
        eng::Log::Error("FLOATER: {} has no floater template", unit.alias);
        return nullptr;
    }
    auto& random = eng::Random::Gameplay();
    const auto& tpl = unit.floaters[size_t(random.RangeInt(0, int(unit.floaters.size())))];

    eng::Engine& engine = *eng::Engine::Current();
    // The values are set before the components' hooks run.
    engine.BeginBatch();
    eng::Node* n = node().CreateChild(unit.alias);
    n->SetLayer(floaterLayer);
    eng::Vec3 left = spawnLeft ? spawnLeft->Position() : node().Position();
    eng::Vec3 right = spawnRight ? spawnRight->Position() : node().Position();
    n->SetPosition(eng::Vec3::Lerp(left, right, random.Range(0.0f, 1.0f)));

    // The first floater of a template loads its picture; the rest reuse it instead of decoding
    // it again on a busy frame.
    if (!tpl.loadedSprite) {
        auto loaded = eng::LoadSprite(tpl.sprite, tpl.pixelsPerUnit);
        if (loaded) {
            tpl.loadedSprite = loaded.Value();
            filled_.push_back(&tpl);
        } else {
            eng::Log::Error("FLOATER: {}", loaded.ErrorMessage());
        }
    }
    auto sprite = tpl.loadedSprite;
    auto* renderer = n->AddComponent<eng::SpriteRenderer>(sprite);
    renderer->SetSortingLayerID(sortingLayerID);
    renderer->SetSortingOrder(sortingOrder);
    auto* body = n->AddComponent<eng::Rigidbody2D>();
    body->SetBodyType(eng::RigidbodyType2D::Dynamic);
    float mass = tpl.mass;
    if (unit.unitClass == IngredientData::Class::Ice && iceDensity > 0 && tpl.Area() > 0)
        mass = iceDensity * tpl.Area();
    bool straw = unit.unitClass == IngredientData::Class::Straw && strawDensity > 0 && tpl.Area() > 0;
    if (straw) mass = strawDensity * tpl.Area();
    body->SetMass(mass);
    if (straw)
        body->SetCenterOfMass({strawBalance.x * float(tpl.width) / tpl.pixelsPerUnit,
                               strawBalance.y * float(tpl.height) / tpl.pixelsPerUnit});
    n->AddComponent<eng::PolygonCollider2D>(tpl.ColliderLocal());
    auto* floater = n->AddComponent<Floater>();
    engine.EndBatch();
    // A spin impulse of r x 0.1 for a unit square of unit mass; scaled by the body's own inertia
    // so a small light floater turns just as gently (up to 0.6 rad/s) instead of whirling.
    constexpr float kUnitSquareInertia = 1.0f / 6.0f;
    body->AddTorque(random.Range(-1.0f, 1.0f) * 0.1f * body->Inertia() / kUnitSquareInertia,
                    eng::ForceMode2D::Impulse);
    return floater;
}

void FloaterSetup::ReshapeGlass(GlassRect& glass, std::vector<eng::Vec2> cavity) {
    struct Held {
        eng::Node* node;
        eng::Rigidbody2D* body;
        float radius;
    };
    std::vector<Held> held;
    for (size_t i = 0; i < node().ChildCount(); ++i) {
        eng::Node* child = node().Child(i);
        auto* body = child ? child->GetComponent<eng::Rigidbody2D>() : nullptr;
        auto* collider = child ? child->GetComponent<eng::Collider2D>() : nullptr;
        if (!body || !collider || body->BodyType() != eng::RigidbodyType2D::Dynamic || collider->IsTrigger())
            continue;
        if (!glass.Holds(child->Position().xy(), 0)) continue;
        eng::Rect bounds = collider->WorldBounds();
        held.push_back({child, body, 0.5f * std::min(bounds.width, bounds.height)});
    }
    glass.SetCavity(std::move(cavity));
    if (glass.Cavity().empty()) return;
    // From the bottom up, so the lowest keep their places and the rest pile on them.
    std::sort(held.begin(), held.end(),
              [](const Held& a, const Held& b) { return a.node->Position().y < b.node->Position().y; });
    std::vector<std::pair<eng::Vec2, float>> placed;
    eng::Vec2 up = glass.node().TransformPoint({0, 1}) - glass.node().TransformPoint({0, 0});
    up = up.SqrLength() > 0 ? up * (1.0f / up.Length()) : eng::Vec2{0, 1};
    for (const Held& h : held) {
        eng::Vec2 from = h.node->Position().xy();
        eng::Vec2 to = glass.PlaceInside(from, h.radius);
        // Moved ones are stacked over what they would land in, a few tries at most.
        if ((to - from).SqrLength() > 1e-8f) {
            for (int tries = 0; tries < 8; ++tries) {
                auto hit = std::find_if(placed.begin(), placed.end(), [&](const auto& p) {
                    return (p.first - to).Length() < p.second + h.radius;
                });
                if (hit == placed.end()) break;
                to = to + up * (hit->second + h.radius);
            }
            eng::Vec3 p = h.node->Position();
            h.node->SetPosition({to, p.z});
            h.body->SetVelocity({0, 0});
            h.body->SetAngularVelocity(0);
            h.body->WakeUp();
            eng::Log::Info("GLASS: {} moved inside the new glass", h.node->Name());
        }
        placed.emplace_back(to, h.radius);
    }
}
