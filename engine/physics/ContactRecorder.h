#pragma once
// Contact recording for the physics world (internal to engine/physics).
//
// Box2D's callbacks and the trigger overlap pass only record here: per pair of colliders, how
// many Box2D contacts touch (solid and sensor apart), whether their shapes overlap (two
// non-dynamic bodies), and what the contact looked like when it began. After the step, Collect
// turns every pair whose touching state differs from what was last reported into an enter or a
// leave, and Dispatch hands those to the PhysicsEventHandler components of both sides. So a
// fixture rebuilt outside the step (a resize) raises no leave and enter, and reports naming an
// object that is gone or being destroyed are dropped.
#include <box2d/box2d.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

class Collider2D;

class ContactRecorder : public b2ContactListener {
public:
    // Box2D's callbacks.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    // The overlap pass of non-dynamic triggers: every overlapping pair found between Begin and
    // End is touching; pairs that overlapped in the last pass and were not found have separated.
    void BeginOverlapPass() { ++overlapStamp_; }
    void ReportOverlap(Collider2D* trigger, Collider2D* other);
    void EndOverlapPass();

    // Turns the step's changes into reports, then hands them to the components.
    void Collect();
    void Dispatch();

    // The two colliders touched at the end of the last step, as reported.
    bool IsTouching(const Collider2D& a, const Collider2D& b) const;
    long long EventsDispatched() const { return eventsDispatched_; }

private:
    struct PairKey {
        uint64_t a = 0, b = 0;
        bool operator==(const PairKey&) const = default;
    };
    struct PairHash {
        size_t operator()(const PairKey& k) const {
            return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b);
        }
    };
    struct Pair {
        Ref<Collider2D> a, b;  // a has the smaller key
        int solid = 0;         // touching Box2D contacts between their fixtures
        int sensor = 0;
        bool overlap = false;  // shape overlap of two non-dynamic bodies, this step
        bool solidReported = false;
        bool triggerReported = false;
        bool dirty = false;
        uint32_t overlapStamp = 0;
        Vec2 relativeVelocity;  // of b relative to a, when the contact began
        Vec2 point, normal;     // normal from a towards b
    };
    enum class EventKind { CollisionEnter, CollisionExit, TriggerEnter, TriggerExit };
    struct Event {
        EventKind kind;
        Ref<Collider2D> a, b;
        Vec2 relativeVelocity, point, normal;
    };

    static uint64_t KeyOf(const Object& o) { return (uint64_t(o.SlotIndex()) << 32) | o.Generation(); }
    static PairKey KeyFor(const Object& x, const Object& y);
    Pair& PairFor(Collider2D* x, Collider2D* y);
    void MarkDirty(const PairKey& key, Pair& p);
    void Record(b2Fixture* fa, b2Fixture* fb, bool begin, const Vec2* relVel, Vec2 point, Vec2 normal);

    std::unordered_map<PairKey, Pair, PairHash> pairs_;
    std::vector<PairKey> dirty_;
    std::vector<PairKey> overlapping_;  // pairs whose overlap flag is set
    std::vector<Event> events_;
    std::vector<Event> dispatching_;
    long long eventsDispatched_ = 0;
    uint32_t overlapStamp_ = 0;
};

}  // namespace eng
