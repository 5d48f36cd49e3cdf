#pragma once
// The buoyancy pass of the physics world (internal to engine/physics): before each Box2D step,
// every enabled BuoyancyEffector2D pushes on the dynamic bodies whose solid shapes touch its area
// (the model is described in BuoyancyEffector2D.h).
//
// A floater that has come to rest is left to sleep: the pass never wakes a body by itself, it
// skips sleeping ones, and it wakes everything in an area only when what the area makes them
// feel changes (its surface line, its node's place or turn, its density, drag or flow, or the
// world's gravity). Box2D itself wakes a sleeper on a new contact or when a moving body that
// touches it pushes it.
#include <vector>

#include "engine/core/Random.h"

class b2Fixture;
class b2World;

namespace eng {

class BuoyancyEffector2D;

class BuoyancySolver {
public:
    void Apply(b2World& world, const std::vector<BuoyancyEffector2D*>& effectors);

private:
    std::vector<b2Fixture*> scratch_;
    RandomStream flowRandom_{0x5EEDF10Eu};
};

}  // namespace eng
