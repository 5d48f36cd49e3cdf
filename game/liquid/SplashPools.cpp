/*
 * Keeps finished particle effects for reuse in two rings under one root node. Build drops the old
 * copies and makes new inactive ones, Spawn starts the copy at `last`, and Update takes back the
 * one at `first`. The `count` slots from `first` onwards, wrapping at the end, are those in use,
 * so a finished copy waits while an older one still plays.
 */
#include "game/liquid/SplashPools.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/ParticleSystem.h"

namespace RippleSurfaceKit {

void SplashPools::Destroy() {
    eng::Engine* e = eng::Engine::Current();
    if (eng::Node* old = root_.Get(); old && e) e->Destroy(old);
    root_.Reset();
    contact_ = {};
    constant_ = {};
}

void SplashPools::Build(const PoolDef& onCollision, const PoolDef& constant, const std::string& rootName) {
    Destroy();
    contact_.inUse = onCollision.effect && *onCollision.effect && onCollision.activate;
    constant_.inUse = constant.effect && *constant.effect && constant.activate;
    eng::Engine* e = eng::Engine::Current();
    if ((!contact_.inUse && !constant_.inUse) || !e) return;
    root_ = e->CreateNode(rootName);
    if (contact_.inUse) Fill(contact_, *onCollision.effect, onCollision.size, "OnCollisionSplash");
    if (constant_.inUse) Fill(constant_, *constant.effect, constant.size, "ConstantSplash");
}

void SplashPools::Fill(Ring& ring, const ParticleEffectTemplate& make, int size, const char* name) {
    eng::Node* holder = root_->CreateChild(name);
    for (int i = 0; i < size; ++i) {
        eng::ParticleSystem* ps = make(*holder);
        if (!ps) {
            eng::Log::Warning("LIQUID: a splash template made no particle effect; the pool is smaller");
            continue;
        }
        ps->node().SetActive(false);
        ring.copies.emplace_back(ps);
    }
}

void SplashPools::Spawn(bool onCollision, eng::Vec3 position) {
    Ring& ring = Pool(onCollision);
    int size = int(ring.copies.size());
    // An empty ring also stops here (0 >= 0), before the modulo by `size` below.
    if (!ring.inUse || ring.count >= size) return;  // every copy is out: the splash is dropped
    eng::ParticleSystem* ps = ring.copies[size_t(ring.last)].Get();
    ring.last = (ring.last + 1) % size;
    ++ring.count;
    // A copy destroyed elsewhere still uses up its slot, which keeps `first`, `last` and `count`
    // in step.
    if (!ps) return;
    ps->node().SetPosition(position);
    ps->node().SetActive(true);
    ps->Play(true);
}

void SplashPools::Update() {
    for (Ring* ring : {&contact_, &constant_}) {
        if (!ring->inUse || ring->count == 0) continue;
        int size = int(ring->copies.size());
        eng::ParticleSystem* ps = ring->copies[size_t(ring->first)].Get();
        // Only a living copy that still plays holds its slot; a destroyed one is released like a
        // finished one, so it can't block the ring.
        if (ps && ps->IsAlive(true)) continue;
        if (ps) ps->node().SetActive(false);
        --ring->count;
        ring->first = (ring->first + 1) % size;
    }
}

}  // namespace RippleSurfaceKit
