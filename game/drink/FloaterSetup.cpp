#include "game/drink/FloaterSetup.h"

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
    body->SetMass(mass);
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
