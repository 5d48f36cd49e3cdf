#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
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
