#pragma once
// The trigger overlap pass of the physics world (internal to engine/physics). Box2D makes no
// contacts between two non-dynamic bodies, so after each step every trigger on a kinematic or
// static body is tested by shape overlap against the kinematic and static shapes around it (two
// static ones, as with Box2D, never meet); what overlaps goes to the contact recorder.
#include <vector>

class b2Fixture;
class b2World;

namespace eng {

class Collider2D;
class ContactRecorder;

class TriggerOverlaps {
public:
    void Update(b2World& world, const std::vector<Collider2D*>& colliders, ContactRecorder& contacts);

private:
    std::vector<b2Fixture*> scratch_;
};

}  // namespace eng
