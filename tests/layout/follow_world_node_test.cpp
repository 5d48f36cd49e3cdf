// A sticker laid on the glass: a UI element that follows a world node stays on the same point of
// it as the node turns and moves, and on screens of another shape.
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/layout/FollowWorldNode.h"
#include "tests/layout/CanvasTestBase.h"

using namespace eng;

namespace {

class FollowWorldNodeTest : public testutil::CanvasTestBase {};

TEST_F(FollowWorldNodeTest, AStickerStaysOnItsPointOfTheGlass) {
    Node* canvas = MakeCanvas({1080, 1920});
    auto* cam = engine.CreateNode("camera")->AddComponent<Camera>();
    cam->orthographicSize = 2.4f;
    Node* glass = engine.CreateNode("glass");
    // The places under the canvas, as the bar lays them out: 400 UI units to a world unit.
    Node* places = canvas->CreateChild("places");
    places->AddComponent<RectTransform>()->SetSizeDelta({10, 10});
    auto* follow = places->AddComponent<FollowWorldNode>();
    follow->target = glass;
    follow->uiUnitsPerWorldUnit = 400;
    Node* sticker = places->CreateChild("sticker");
    sticker->AddComponent<RectTransform>()->SetAnchoredPosition({-60, 100});
    struct Row {
        int screenW, screenH;
        Vec2 at;
        float rotation;
    };
    const Row rows[] = {{1080, 1920, {0, -0.12f}, 0},
                        {1080, 1920, {0.3f, -0.5f}, -30},
                        {1080, 1920, {-0.2f, 0.4f}, 135},
                        {540, 960, {0.1f, 0}, -60},
                        {1200, 1600, {0, -0.12f}, -45}};
    for (const Row& r : rows) {
        engine.GetSystem<Renderer>().SetDrawableSize(r.screenW, r.screenH);
        glass->SetPosition({r.at, 0});
        glass->SetRotation(r.rotation);
        Frame();
        Canvas::Main()->UpdateLayout();
        // Where the sticker's point of the glass shows, in the canvas's world (screen pixels).
        Vec2 expected = cam->WorldToScreenPoint(glass->TransformPoint(Vec2{-60, 100} * (1.0f / 400)));
        Vec2 seen = sticker->Position().xy();
        EXPECT_NEAR(seen.x, expected.x, 0.5f) << r.screenW << "x" << r.screenH << " at " << r.rotation;
        EXPECT_NEAR(seen.y, expected.y, 0.5f) << r.screenW << "x" << r.screenH << " at " << r.rotation;
        EXPECT_NEAR(sticker->Rotation(), r.rotation, 1e-3f) << "turned with the glass";
    }
    engine.DestroyImmediate(glass);
    Frame();  // nothing to follow: the places stay where they were
}

}  // namespace
