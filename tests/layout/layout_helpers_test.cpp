// SizeByCanvas, RotationChangeListener and the iOSDisable marker.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/layout/RotationChangeListener.h"
#include "game/layout/SizeByCanvas.h"
#include "game/layout/iOSDisable.h"
#include "tests/layout/CanvasTestBase.h"

using namespace eng;

namespace {

class LayoutTest : public testutil::CanvasTestBase {};

// What a subclass sees when it is asked to fit.
struct Fitter : SizeByCanvas {
    std::function<void(Fitter&)> onFit;
    int fits = 0;
    void FitByRatio() override {
        ++fits;
        if (onFit) onFit(*this);
    }
};

TEST_F(LayoutTest, SizeByCanvasMeasuresTheCanvasOnceAtStart) {
    MakeCanvas({1080, 1920});
    Node* n = engine.CreateNode("glass");
    auto* f = n->AddComponent<Fitter>();
    float seenRatio = 0;
    f->onFit = [&](Fitter& self) { seenRatio = self.CanvasRatio(); };
    Frame();
    Frame();
    EXPECT_EQ(f->fits, 1);
    EXPECT_FLOAT_EQ(seenRatio, 0.5625f);  // measured before FitByRatio runs
    EXPECT_EQ(f->ReferenceResolution(), (Vec2{1080, 1920}));

    // A wider screen gives a wider canvas (the scaler matches between width and height).
    engine.GetSystem<Renderer>().SetDrawableSize(1440, 1920);
    auto* g = engine.CreateNode("other")->AddComponent<Fitter>();
    Frame();
    EXPECT_GT(g->CanvasRatio(), 0.5625f);
    EXPECT_NEAR(g->CanvasRatio(), 1440.0f / 1920.0f, 1e-4);
}

TEST_F(LayoutTest, SizeByCanvasWithoutACanvasFallsBackToTheReferenceRatio) {
    LogCapture log;
    auto* f = engine.CreateNode("alone")->AddComponent<Fitter>();
    Frame();
    EXPECT_EQ(f->fits, 1);
    EXPECT_FLOAT_EQ(f->CanvasRatio(), 1080.0f / 1920.0f);
    EXPECT_TRUE(log.Contains("SIZE BY CANVAS: no canvas for alone"));
}

TEST_F(LayoutTest, SizeByCanvasWithAFlatCanvasFallsBackToItsReferenceRatio) {
    MakeCanvas({800, 1000});
    auto* scaler = engine.FindObjectOfType<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 1e6f;  // a one-pixel-high screen at this scale has no height to speak of
    engine.GetSystem<Renderer>().SetDrawableSize(1200, 1);
    LogCapture log;
    auto* f = engine.CreateNode("squashed")->AddComponent<Fitter>();
    Frame();
    EXPECT_EQ(f->fits, 1);
    EXPECT_TRUE(log.Contains("SIZE BY CANVAS: the canvas has no height for squashed"));
    EXPECT_FLOAT_EQ(f->CanvasRatio(), 0.8f);
    EXPECT_EQ(f->ReferenceResolution(), (Vec2{800, 1000}));
}

TEST_F(LayoutTest, RotationChangeListenerFiresAtEachCrossing) {
    Node* n = engine.CreateNode("button");
    n->SetLocalRotation(5);
    auto* l = n->AddComponent<RotationChangeListener>();
    int calls = 0;
    l->callback = [&] { ++calls; };
    Frame();
    EXPECT_FLOAT_EQ(l->rotationZ, 5);
    EXPECT_TRUE(l->signZ);
    struct Step {
        float rotation;
        int calls;  // total after the frame
    };
    const Step steps[] = {
        {170, 0},            // still below 180
        {5, 0},   {355, 1},  // through upright in one frame
        {-10, 1},            // the same angle written negatively
        {10, 2},             // back through upright
        {190, 3},            // through upside down
        {540, 3},            // 180: still the upper half
        {721, 4},            // 1 degree
    };
    for (auto& s : steps) {
        n->SetLocalRotation(s.rotation);
        Frame();
        EXPECT_EQ(calls, s.calls) << "at " << s.rotation;
        EXPECT_GE(l->rotationZ, 0);
        EXPECT_LT(l->rotationZ, 360);
    }
    l->callback = nullptr;  // no callback: crossings are still tracked
    n->SetLocalRotation(200);
    Frame();
    EXPECT_FALSE(l->signZ);
    EXPECT_FLOAT_EQ(RotationChangeListener::Normalize(-0.0001f), 359.9999f);
    EXPECT_EQ(RotationChangeListener::Normalize(std::nanf("")), 0);
}

TEST_F(LayoutTest, IOSDisableIsAPlainMarker) {
    Node* n = engine.CreateNode("marked");
    n->AddComponent<iOSDisable>();
    Frame();
    EXPECT_TRUE(n->GetComponent<iOSDisable>());
}

}  // namespace
