#pragma once
// The liquid's two splash pools: copies of a particle effect made up front, handed out in ring
// order and taken back one per frame as they finish. One pool is for contact and manual
// splashes, the other for constant ripples. A pool with every copy out drops the splash.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {
class Node;
class ParticleSystem;
}  // namespace eng

namespace RippleSurfaceKit {

// Builds one copy of a particle effect under `parent` and returns its particle system (the
// template of a splash pool).
using ParticleEffectTemplate = std::function<eng::ParticleSystem*(eng::Node& parent)>;

class SplashPools {
public:
    struct PoolDef {
        const ParticleEffectTemplate* effect = nullptr;
        bool activate = false;
        int size = 0;
    };

    SplashPools() = default;
    SplashPools(const SplashPools&) = delete;
    SplashPools& operator=(const SplashPools&) = delete;

    // Drops both pools and makes them again under a new root named `rootName` (none when neither
    // pool is in use). A pool is in use when its effect is set and activated.
    void Build(const PoolDef& onCollision, const PoolDef& constant, const std::string& rootName);
    // Destroys the root with every copy under it (the owner calls it when it is destroyed).
    void Destroy();

    bool InUse(bool onCollision) const { return Pool(onCollision).inUse; }
    bool AnyInUse() const { return contact_.inUse || constant_.inUse; }
    // Shows the next free copy of a pool at `position`, or drops the splash when none is free.
    void Spawn(bool onCollision, eng::Vec3 position);
    // Takes back the oldest copy of each pool once it has finished, at most one per pool.
    void Update();
    int ActiveCount(bool onCollision) const { return Pool(onCollision).count; }
    eng::Node* Root() const { return root_.Get(); }

private:
    struct Ring {
        std::vector<eng::Ref<eng::ParticleSystem>> copies;
        int first = 0, last = 0, count = 0;
        bool inUse = false;
    };
    const Ring& Pool(bool onCollision) const { return onCollision ? contact_ : constant_; }
    Ring& Pool(bool onCollision) { return onCollision ? contact_ : constant_; }
    void Fill(Ring& ring, const ParticleEffectTemplate& make, int size, const char* name);

    Ring contact_;
    Ring constant_;
    eng::Ref<eng::Node> root_;
};

}  // namespace RippleSurfaceKit
