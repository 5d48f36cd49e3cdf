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
    auto* rt = GetComponent<eng::RectTransform>();
    if (!rt) return;
    rt->SetSizeWithCurrentAnchors(0, 0.9f * CanvasRatio() * rt->Size().y);
    if (auto* box = GetComponent<eng::BoxCollider2D>()) box->SetSize(rt->Size());
}
