#pragma once
// A liquid body on a kinematic node with every part the game gives it: mesh renderer, box
// trigger, edge walls, buoyancy area and audio source.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/liquid/RippleSurface.h"

namespace liquid_test {

using RippleSurfaceKit::RippleSurface;

class LiquidTest : public ::testing::Test {
protected:
    eng::Engine engine;
    float dt = 0.02f;
    eng::Node* node = nullptr;
    RippleSurface* liquid = nullptr;

    LiquidTest() { engine.GetClock().fixedDeltaTime = dt; }

    // Builds the body inside a batch, so `configure` can set fields before it wakes.
    RippleSurface* MakeLiquid(eng::Vec2 size = {3.2f, 3.2f},
                              const std::function<void(RippleSurface&)>& configure = {}) {
        engine.BeginBatch();
        node = engine.CreateNode("liquid");
        node->AddComponent<eng::MeshRenderer>();
        node->AddComponent<eng::Rigidbody2D>(eng::RigidbodyType2D::Kinematic);
        node->AddComponent<eng::BoxCollider2D>();
        node->AddComponent<eng::EdgeCollider2D>();
        node->AddComponent<eng::BuoyancyEffector2D>();
        node->AddComponent<eng::AudioSource>();
        liquid = node->AddComponent<RippleSurface>();
        liquid->waterSize = size;
        if (configure) configure(*liquid);
        engine.EndBatch();
        return liquid;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    float Top(int k) const { return liquid->Vertices()[size_t(2 * k)].y; }
    float Rest() const { return liquid->WaterPositionOfRest(); }
    int Count() const { return liquid->SurfaceVerticesCount(); }
    // Steps until the surface sleeps; the steps taken, or -1 after `limit`.
    int StepsUntilAsleep(int limit) {
        for (int i = 0; i < limit; ++i) {
            if (!liquid->IsSimulating()) return i;
            Steps(1);
        }
        return liquid->IsSimulating() ? -1 : limit;
    }
};

}  // namespace liquid_test
