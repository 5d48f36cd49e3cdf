#pragma once
// Cuts an object showing a sprite into convex textured fragments that fly apart. The object's
// outline is its polygon collider (else its box collider, else its sprite's rectangle); each
// fragment is a new node beside it with the piece of the picture (a mesh), a dynamic body pushed
// away from the cut's centre and a polygon collider of at most eight vertices. The cut object
// may be destroyed; a fragment removes itself once it has fallen below a height, running its
// before-destroy callback just before (only then: not when it is cut again, not at teardown).
//
// All or nothing: an object that cannot be cut (no sprite, no outline, a cut that leaves one
// piece) is left as it was and yields no record.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {

class Node;

struct ExplodeDef {
    // Cutting lines per object.
    int cuts = 2;
    // The outward push: each fragment's speed grows by force x 10 units a second, away from the
    // cut object's centre.
    float force = 0.1f;
    // The cut object is switched off at once and destroyed at the end of the frame.
    bool destroyCut = true;
    // Depth 1 cuts the object; each further level cuts the fragments of the level before again.
    int depth = 1;
    // A fragment whose world height falls below this removes itself.
    float removeBelowY = -11.5f;
    // The fragments' collision group: negative, they pass through each other (a heap of small
    // pieces pressed together costs the physics far more than it shows); 0, they touch.
    int collisionGroup = 0;
};

// One object that was cut and the fragments made of it.
struct SliceRecord {
    Ref<Node> cut;
    std::vector<Ref<Node>> fragments;
};

// On every fragment: its removal below the floor and the callback run just before it.
class SpriteFragment : public Component {
public:
    explicit SpriteFragment(float removeBelowY = -11.5f) : removeBelowY(removeBelowY) {}

    float removeBelowY;
    // Run once, when the fragment removes itself below removeBelowY.
    std::function<void()> OnBeforeDestroy;

    // Whether the fragment has removed itself (its callback has run).
    bool Removed() const { return removed_; }

protected:
    void Update() override;

private:
    bool removed_ = false;
};

class SpriteSlicer {
public:
    // Cuts `target` (and, deeper than 1, its fragments); one record per object cut.
    static std::vector<SliceRecord> Explode(Node& target, const ExplodeDef& def = {});
};

}  // namespace eng
