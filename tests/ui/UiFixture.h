#pragma once
// A canvas on the null device: 540 x 960 pixels, a scaler with the game's 1080 x 1920 reference
// (so one canvas unit is half a pixel), and helpers to place elements in canvas units.
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/resources/Resources.h"
#include "engine/ui/UI.h"

namespace testui {

class UiFixture : public ::testing::Test {
protected:
    UiFixture() : renderer(engine.GetSystem<eng::Renderer>()) {
        renderer.SetDevice(std::make_shared<eng::NullDevice>());
        renderer.SetDrawableSize(540, 960);
        root = engine.CreateNode("Canvas");
        canvas = root->AddComponent<eng::Canvas>();
        scaler = root->AddComponent<eng::CanvasScaler>();
        scaler->referenceResolution = {1080, 1920};
        scaler->matchWidthOrHeight = 0.5f;
        events = eng::EventSystem::Current();
    }

    // A node with a rectangle centred at `centre` (canvas units from the canvas centre).
    eng::Node* Element(eng::Node* parent, const char* name, eng::Vec2 centre, eng::Vec2 size) {
        eng::Node* n = parent->CreateChild(name);
        auto* rt = n->AddComponent<eng::RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(centre);
        return n;
    }
    eng::Image* Box(eng::Node* parent, const char* name, eng::Vec2 centre, eng::Vec2 size) {
        return Element(parent, name, centre, size)->AddComponent<eng::Image>();
    }
    // A canvas-unit point (from the canvas centre) in screen pixels.
    eng::Vec2 Screen(eng::Vec2 canvasPoint) const {
        return {270 + canvasPoint.x * 0.5f, 480 + canvasPoint.y * 0.5f};
    }
    void Click(eng::Vec2 canvasPoint) {
        events->Press(Screen(canvasPoint));
        events->Release(Screen(canvasPoint));
    }
    void Frame() { engine.Frame(1.0f / 60); }
    eng::NullDevice& Device() { return *renderer.GetNullDevice(); }

    eng::Engine engine;
    eng::Renderer& renderer;
    eng::Node* root;
    eng::Canvas* canvas;
    eng::CanvasScaler* scaler;
    eng::EventSystem* events;
};

// Fonts come from the build's asset tree.
inline bool UseAssetFonts() {
    eng::Resources::SetRoot(BAR_TEST_ASSET_ROOT);
    eng::FontLibrary::Get().Reset();
    return eng::FontLibrary::Get().LoadDefaults();
}

}  // namespace testui
