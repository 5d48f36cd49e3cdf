#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/drink/FloaterSetup.h"
#include "game/drink/GlassRect.h"
#include "game/drink/MixerListener.h"
#include "game/drink/WaterPouringDetector.h"

using namespace eng;

class GlassTest : public ::testing::Test {
protected:
    Engine engine;
    float dt = 0.02f;
    GlassTest() {
        engine.GetClock().fixedDeltaTime = dt;
        engine.GetSystem<Renderer>().SetDrawableSize(540, 960);
        Node* canvas = engine.CreateNode("canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>()->referenceResolution = {1080, 1920};
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    // A rectangle node in world units (not under the canvas).
    static RectTransform* Rect(Node* n, Vec2 size) {
        auto* rt = n->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        return rt;
    }
};

TEST_F(GlassTest, LowestPointFollowsTheTurn) {
    Node* turn = engine.CreateNode("rotor");
    Node* n = turn->CreateChild("glass");
    Rect(n, {2, 4});
    auto* glass = n->AddComponent<GlassRect>();
    Frames(1);
    EXPECT_NEAR(glass->Rt()->Size().x, 0.5625f * 4, 1e-4f) << "width = canvas ratio x height";
    float w2 = glass->Rt()->Size().x / 2;
    struct Row {
        float rotation;
        Vec2 corner;  // of the unturned rectangle
    };
    Row rows[] = {{0, {-w2, -2}}, {-30, {w2, -2}}, {30, {-w2, -2}}, {120, {-w2, 2}}, {-120, {w2, 2}}};
    for (const Row& r : rows) {
        turn->SetLocalRotation(r.rotation);
        Vec3 p = glass->LowestPoint();
        Vec2 expected = n->TransformPoint(r.corner);
        EXPECT_NEAR(p.x, expected.x, 1e-4f) << r.rotation;
        EXPECT_NEAR(p.y, expected.y, 1e-4f) << r.rotation;
    }
}

TEST_F(GlassTest, FloorRisesAboveTheBannerFromItsFirstPlace) {
    // The banner's height arrives through a notification, handed over as the play scene hands
    // over the advertising controller's.
    Signal<float> bannerHeight;
    Node* n = engine.CreateNode("glass");
    Rect(n, {2, 4});
    Node* floor = n->CreateChild("floor");
    Rect(floor, {2, 0.2f})->SetAnchoredPosition({0, -1.9f});
    auto* floorBox = floor->AddComponent<BoxCollider2D>(Vec2{2, 0.2f});
    Node* wall = n->CreateChild("wall");
    auto* wallBox = wall->AddComponent<BoxCollider2D>(Vec2{0.1f, 4});
    n->CreateChild("picture");
    auto* glass = n->AddComponent<GlassRect>();
    glass->floorCollider = floorBox;
    glass->ListenToBannerHeight(bannerHeight, 48);
    EXPECT_TRUE(glass->subscribedToBannerHeight);
    auto* floorRect = floor->GetComponent<RectTransform>();
    bannerHeight.Emit(96);  // before the glass has fitted: kept for its first fit
    EXPECT_NEAR(floorRect->AnchoredPosition().y, -1.9f, 1e-5f);
    Frames(2);
    EXPECT_NEAR(floorRect->AnchoredPosition().y, -1.5f, 1e-5f);
    EXPECT_EQ(glass->Colliders(), (std::vector<Collider2D*>{floorBox, wallBox}));
    struct Row {
        float banner;
        float y;
    };
    // 96 px of a 960 px screen is a tenth: the floor rises a tenth of the glass's 4 units. A
    // height that is no number or below zero is no banner.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Row rows[] = {{96, -1.5f}, {48, -1.7f}, {0, -1.9f}, {96, -1.5f}, {nan, -1.9f}, {-20, -1.9f}, {96, -1.5f}};
    for (const Row& r : rows) {
        bannerHeight.Emit(r.banner);
        EXPECT_NEAR(floorRect->AnchoredPosition().y, r.y, 1e-5f) << r.banner;
    }
    // No screen to measure against: the fit waits.
    engine.GetSystem<Renderer>().SetDrawableSize(540, 0);
    bannerHeight.Emit(48);
    EXPECT_NEAR(floorRect->AnchoredPosition().y, -1.5f, 1e-5f);
    engine.DestroyImmediate(n);
    bannerHeight.Emit(10);  // nobody left to call
}

TEST_F(GlassTest, WithoutABannerTheFloorStays) {
    Node* n = engine.CreateNode("glass");
    Rect(n, {2, 4});
    Node* floor = n->CreateChild("floor");
    Rect(floor, {2, 0.2f})->SetAnchoredPosition({0, -1.9f});
    auto* glass = n->AddComponent<GlassRect>();
    glass->floorCollider = floor->AddComponent<BoxCollider2D>(Vec2{2, 0.2f});
    Frames(1);
    EXPECT_FALSE(glass->subscribedToBannerHeight);
    EXPECT_EQ(glass->BannerHeight(), 0.0f);
    EXPECT_NEAR(floor->GetComponent<RectTransform>()->AnchoredPosition().y, -1.9f, 1e-5f);
}

TEST_F(GlassTest, PouringFollowsTheOverlapWithTheLiquid) {
    // The glass (kinematic, turned by code) carries the detector at its mouth; the liquid
    // (kinematic) stays level.
    Node* liquid = engine.CreateNode("liquid");
    liquid->AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
    liquid->SetLocalPosition({0, -1, 0});  // its top edge at y = 0.5
    auto* water = liquid->AddComponent<BoxCollider2D>(Vec2{3, 3});
    water->SetIsTrigger(true);
    Node* glass = engine.CreateNode("glass");
    glass->AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
    Node* mouth = glass->CreateChild("detector");
    Rect(mouth, {1, 0.2f})->SetAnchoredPosition({0, 1.2f});
    mouth->AddComponent<BoxCollider2D>()->SetIsTrigger(true);
    auto* detector = mouth->AddComponent<WaterPouringDetector>();
    detector->waterCollider = water;
    Node* wall = engine.CreateNode("wall");  // another trigger the detector meets
    wall->SetLocalPosition({0, 1.2f, 0});
    wall->AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
    wall->AddComponent<BoxCollider2D>(Vec2{4, 0.5f})->SetIsTrigger(true);
    Frames(1);
    EXPECT_NEAR(mouth->GetComponent<BoxCollider2D>()->Size().x, 0.9f * 0.5625f * 0.2f, 1e-5f)
        << "0.9 x canvas ratio x height, and the box follows";
    EXPECT_FALSE(detector->IsPouring()) << "other colliders do not count";
    struct Row {
        float rotation;
        bool pouring;
    };
    // Turning the glass brings its mouth down into the liquid and back, in steps small enough
    // for the kinematic body to sweep.
    Row rows[] = {{-20, false}, {-45, false}, {-100, true}, {-140, true},
                  {-100, true}, {-45, false}, {-100, true}};
    for (const Row& r : rows) {
        float from = glass->LocalRotation();
        for (int i = 1; i <= 10; ++i) {
            glass->SetLocalRotation(from + (r.rotation - from) * float(i) / 10);
            Frames(1);
        }
        EXPECT_EQ(detector->IsPouring(), r.pouring) << r.rotation;
    }
    water->SetEnabled(false);
    EXPECT_FALSE(detector->IsPouring()) << "cannot stick once the liquid's collider is off";
    water->SetEnabled(true);
    Frames(1);
    EXPECT_TRUE(detector->IsPouring());
    engine.DestroyImmediate(liquid);
    EXPECT_FALSE(detector->IsPouring());
    Frames(1);
    EXPECT_FALSE(detector->IsPouring());
}

// A tall glass swapped for a wide one narrowing to a stem: the walls, the floor and the lowest
// point follow the new outline, and what floated in the old glass ends up inside the new one.
TEST_F(GlassTest, AnotherCavityRebuildsTheWallsAndWhatFloatsStaysInsideThem) {
    Node* turn = engine.CreateNode("glass");
    turn->AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
    Node* n = turn->CreateChild("rect");
    Rect(n, {0.9f, 1.6f});
    Node* floor = n->CreateChild("floor");
    Rect(floor, {0.9f, 0.1f});
    auto* floorBox = floor->AddComponent<BoxCollider2D>(Vec2{0.9f, 0.1f});
    auto* glass = n->AddComponent<GlassRect>();
    glass->floorCollider = floorBox;
    glass->SetCavity({{-0.45f, 0.8f}, {-0.45f, -0.8f}, {0.45f, -0.8f}, {0.45f, 0.8f}});
    auto* setup = engine.CreateNode("floaters")->AddComponent<FloaterSetup>();
    auto item = [&](const char* name, Vec2 at) {
        Node* f = setup->node().CreateChild(name);
        f->SetLocalPosition({at, 0});
        f->AddComponent<Rigidbody2D>();
        f->AddComponent<BoxCollider2D>(Vec2{0.2f, 0.2f});
        return f;
    };
    Node* low = item("low", {-0.3f, -0.6f});
    Node* outside = item("outside", {2, 0});
    Frames(40);
    EXPECT_NEAR(low->Position().y, -0.7f, 0.02f) << "resting on the tall glass's floor";
    EXPECT_EQ(glass->Colliders().size(), 4u) << "the floor and three walls";

    // A martini's bowl: its bottom point 0.1 below the centre, far above the tall glass's floor.
    const std::vector<Vec2> bowl = {{-0.75f, 0.7f}, {0, -0.1f}, {0.75f, 0.7f}};
    float outsideX = outside->Position().x;
    setup->ReshapeGlass(*glass, bowl);
    EXPECT_TRUE(glass->Holds(low->Position().xy(), 0)) << "moved into the bowl at once";
    EXPECT_FLOAT_EQ(outside->Position().x, outsideX) << "what falls beside the glass is left alone";
    EXPECT_NEAR(glass->Rt()->Size().y, 0.8f, 1e-5f) << "the rectangle stands around the bowl";
    EXPECT_NEAR(glass->LowestPoint().y, -0.1f, 1e-5f) << "the drink sits in the bowl's point";
    std::array<Vec2, 2> rim = glass->Rim();
    EXPECT_NEAR(rim[0].x, -0.75f, 1e-5f);
    EXPECT_NEAR(rim[1].x, 0.75f, 1e-5f);
    Node* dropped = item("dropped", {0.4f, 1.2f});
    Frames(150);
    EXPECT_EQ(glass->Colliders().size(), 3u) << "the floor and the bowl's two walls; the old ones are gone";
    for (Node* f : {low, dropped}) {
        Vec2 p = f->Position().xy();
        EXPECT_TRUE(glass->Holds(p, 0)) << f->Name() << " at " << p.x << ", " << p.y;
        // Resting on the bowl's sloping walls, a box's centre stays well above the point.
        EXPECT_GT(p.y, -0.02f) << f->Name() << " fell through to where the old floor was";
        EXPECT_LT(std::fabs(p.x), 0.3f) << f->Name() << " slid down to the middle";
    }
    EXPECT_LT(outside->Position().y, -3.0f) << "fell on past the glass";

    // Half a turn clockwise, the rim's right end is the lower one.
    turn->SetLocalRotation(-30);
    rim = glass->Rim();
    EXPECT_LT(rim[1].y, rim[0].y);
}

TEST_F(GlassTest, TheDetectorSitsOnTheMouthItIsGiven) {
    Node* body = engine.CreateNode("glass body");
    Node* mouth = body->CreateChild("detector");
    Rect(mouth, {1, 1.6f})->SetAnchoredPosition({0, 1.62f});
    auto* box = mouth->AddComponent<BoxCollider2D>();
    box->SetIsTrigger(true);
    auto* detector = mouth->AddComponent<WaterPouringDetector>();
    struct Row {
        Vec2 left, right;
    };
    // The first before the detector has measured the screen, the others after.
    const Row rows[] = {
        {{-0.47f, 0.8f}, {0.47f, 0.8f}}, {{-0.75f, 0.7f}, {0.75f, 0.7f}}, {{-0.1f, 0.9f}, {0.2f, 0.9f}}};
    for (const Row& r : rows) {
        detector->FitMouth(r.left, r.right);
        Frames(1);
        float rim = r.right.x - r.left.x;
        auto corners = mouth->GetComponent<RectTransform>()->GetWorldCorners();
        EXPECT_NEAR(corners[0].y, r.left.y, 1e-4f) << "its lower edge lies on the rim";
        EXPECT_NEAR((corners[0].x + corners[3].x) / 2, (r.left.x + r.right.x) / 2, 1e-4f);
        EXPECT_NEAR(box->Size().x, 0.9f * rim, 1e-4f) << "0.9 of the rim's width";
        EXPECT_NEAR(box->Size().x, 0.9f * 0.5625f * box->Size().y, 1e-4f) << "0.9 x canvas ratio x height";
    }
}

TEST_F(GlassTest, MixerListenerReportsAfterItsImmuneTime) {
    engine.GetSystem<PhysicsWorld>().SetGravity({0, 0});
    Node* mixer = engine.CreateNode("mixer");
    mixer->AddComponent<BoxCollider2D>(Vec2{1, 1})->SetIsTrigger(true);
    auto* mixerBox = mixer->GetComponent<BoxCollider2D>();
    Node* fragment = engine.CreateNode("fragment");
    fragment->SetLocalPosition({5, 0, 0});
    fragment->AddComponent<Rigidbody2D>();
    fragment->AddComponent<CircleCollider2D>(0.1f);
    auto* listener = fragment->AddComponent<MixerListener>();
    listener->ImmuneTime = 1;
    std::vector<Collider2D*> reports;
    listener->OnTrigger = [&](Collider2D& c) { reports.push_back(&c); };
    Frames(10);
    fragment->SetLocalPosition({0, 0, 0});  // touches the mixer within its first second
    Frames(5);
    EXPECT_TRUE(reports.empty());
    fragment->SetLocalPosition({5, 0, 0});
    Frames(50);
    fragment->SetLocalPosition({0, 0, 0});
    Frames(2);
    EXPECT_EQ(reports, (std::vector<Collider2D*>{mixerBox}));
}
