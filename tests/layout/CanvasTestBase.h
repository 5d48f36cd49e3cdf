#pragma once
// A headless engine on the null device at a phone's drawable size, for tests of components that
// fit themselves to a canvas.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace testutil {

class CanvasTestBase : public ::testing::Test {
protected:
    CanvasTestBase() {
        auto& r = engine.GetSystem<eng::Renderer>();
        r.SetDevice(std::make_shared<eng::NullDevice>());
        r.SetDrawableSize(1080, 1920);
    }
    eng::Node* MakeCanvas(eng::Vec2 reference) {
        eng::Node* n = engine.CreateNode("Canvas");
        n->AddComponent<eng::Canvas>();
        n->AddComponent<eng::CanvasScaler>()->referenceResolution = reference;
        return n;
    }
    void Frame(float dt = 1.0f / 60) { engine.Frame(dt); }
    eng::Engine engine;
};

}  // namespace testutil
