/*
 * Gives each object a slot in a global table and a generation number, so a weak reference can be
 * resolved without touching freed memory. Slots are reused, and the generation tells their
 * successive occupants apart. The table has no lock.
 */
#include "engine/core/Object.h"

#include <cassert>
#include <vector>

namespace eng {
namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
};
struct Registry {
    std::vector<Slot> slots;
    std::vector<uint32_t> free;
    size_t live = 0;
};
Registry& Reg() {
    static Registry r;
    return r;
}
}  // namespace

Object::Object() {
    auto& r = Reg();
    if (!r.free.empty()) {
        slot_ = r.free.back();
        r.free.pop_back();
    } else {
        slot_ = uint32_t(r.slots.size());
        r.slots.push_back({});
    }
    Slot& s = r.slots[slot_];
    // Skips 0 on wraparound, so no live object has generation 0. In a new slot the first object
    // gets 1, its destruction makes that 2, and the next occupant gets 3.
    s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    s.object = this;
    generation_ = s.generation;
    ++r.live;
}

Object::~Object() {
    auto& r = Reg();
    Slot& s = r.slots[slot_];
    assert(s.object == this);
    s.object = nullptr;
    ++s.generation;  // every Ref to this object now reads null
    if (s.generation == 0) s.generation = 1;
    r.free.push_back(slot_);
    --r.live;
}

Object* Object::Resolve(uint32_t slot, uint32_t generation) {
    auto& r = Reg();
    if (slot >= r.slots.size()) return nullptr;
    const Slot& s = r.slots[slot];
    return s.generation == generation ? s.object : nullptr;
}

size_t Object::LiveCount() {
    return Reg().live;
}

}  // namespace eng
