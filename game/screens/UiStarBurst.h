#pragma once
// A burst of little stars on the UI: each one flies out from the node's centre, turns, shrinks
// and fades, then is gone. The particle systems draw in the world under a camera; this is the
// same effect for a button on a canvas.
#include <memory>

#include "engine/core/Core.h"
#include "engine/render/Sprite.h"

class UiStarBurst : public eng::Component {
public:
    std::shared_ptr<eng::Sprite> sprite;
    float size = 44;
    // How far (canvas units) and how long a star flies.
    float distanceMin = 70, distanceMax = 150;
    float lifetime = 0.6f;
    // The directions the stars take: around straight up, this many degrees either side.
    float spreadDeg = 75;

    // Throws `count` stars (the looks' random stream: no gameplay draws).
    void Emit(int count);
    // Stars in flight.
    int Alive() const;

private:
    eng::Node* Holder();
    eng::Ref<eng::Node> holder_;
};
