#include <cmath>

#include "PhysicsFixture.h"

using namespace eng;
using physics_test::PhysicsTest;

TEST(Submerged, PolygonClippedByTheSurface) {
    Vec2 square[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    struct Row {
        float surface, area, cy;
    };
    Row rows[] = {{2, 4, 0}, {0, 2, -0.5f}, {-0.5f, 1, -0.75f}, {-1, 0, 0}, {-3, 0, 0}};
    for (const Row& r : rows) {
        SubmergedPart p = SubmergedPolygon(square, 4, r.surface);
        EXPECT_NEAR(p.area, r.area, 1e-5f) << r.surface;
        if (r.area > 0) {
            EXPECT_NEAR(p.centroid.y, r.cy, 1e-5f) << r.surface;
        }
    }
    // A diamond half under: a triangle with its centroid a third of the way down.
    Vec2 diamond[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    SubmergedPart d = SubmergedPolygon(diamond, 4, 0);
    EXPECT_NEAR(d.area, 1, 1e-5f);
    EXPECT_NEAR(d.centroid.y, -1.0f / 3, 1e-5f);
    EXPECT_NEAR(d.centroid.x, 0, 1e-5f);
}

TEST(Submerged, CircleSegmentMatchesIntegration) {
    const float r = 0.8f;
    for (float h : {-0.8f, -0.5f, -0.1f, 0.0f, 0.3f, 0.79f, 1.0f}) {
        // Numerical area and first moment of the region of the circle below y = h.
        double area = 0, moment = 0;
        const int n = 20000;
        for (int i = 0; i < n; ++i) {
            double y = -r + (i + 0.5) * (2.0 * r / n);
            if (y > h) break;
            double w = 2 * std::sqrt(std::max(0.0, double(r) * r - y * y)) * (2.0 * r / n);
            area += w;
            moment += w * y;
        }
        SubmergedPart p = SubmergedCircle({3, 2}, r, 2 + h);
        EXPECT_NEAR(p.area, area, 2e-3) << h;
        if (area > 1e-3) {
            EXPECT_NEAR(p.centroid.y - 2, moment / area, 2e-3) << h;
        }
        if (p.area > 0) {
            EXPECT_FLOAT_EQ(p.centroid.x, 3) << h;
        }
    }
}

class BuoyancyTest : public PhysicsTest {
protected:
    BuoyancyEffector2D* effector = nullptr;
    // A 6 x 4 liquid centred on the origin, surface at the top edge (y = 2).
    void SetUp() override {
        Node* liquid = MakeNode("liquid", {0, 0});
        liquid->AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
        auto* area = liquid->AddComponent<BoxCollider2D>(Vec2{6, 4});
        area->SetIsTrigger(true);
        area->SetUsedByEffector(true);
        effector = liquid->AddComponent<BuoyancyEffector2D>();
        effector->SetSurfaceLevel(2);
        effector->SetDensity(1);
        effector->SetLinearDrag(3);
        effector->SetAngularDrag(3);
    }
};

TEST_F(BuoyancyTest, ArchimedesDepth) {
    // Boxes 0.5 high and circles of radius 0.3 at several densities: the submerged share of a
    // floating body equals its density over the liquid's.
    float densities[] = {0.25f, 0.5f, 0.75f};
    std::vector<Node*> boxes, circles;
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(Box("box", {-2.7f + 0.9f * float(i), 2.5f}, {0.4f, 0.5f}, densities[i]));
        Node* c = MakeNode("circle", {0.3f + float(i), 2.5f});
        c->AddComponent<Rigidbody2D>();
        c->AddComponent<CircleCollider2D>(0.3f)->SetDensity(densities[i]);
        circles.push_back(c);
    }
    Steps(800);
    for (int i = 0; i < 3; ++i) {
        float depth = densities[i] * 0.5f;  // of the box's height under the surface
        EXPECT_NEAR(boxes[i]->Position().y, 2 - depth + 0.25f, 0.01f) << densities[i];
        EXPECT_NEAR(boxes[i]->GetComponent<Rigidbody2D>()->Velocity().y, 0, 0.01f);
        // Circle: area below the surface = density share of the disc.
        SubmergedPart under = SubmergedCircle(circles[i]->Position().xy(), 0.3f, 2);
        EXPECT_NEAR(under.area / (kPi * 0.09f), densities[i], 0.02f) << densities[i];
    }
    EXPECT_NEAR(boxes[1]->Position().y, 2, 0.01f) << "half the density: half under the surface";
}

TEST_F(BuoyancyTest, DenseBodiesSinkAndBodiesOutsideAreLeftAlone) {
    Node* stone = Box("stone", {0, 1}, {0.4f, 0.4f}, 3);
    Node* away = Box("away", {20, 1}, {0.4f, 0.4f}, 0.5f);
    Steps(50);
    EXPECT_LT(stone->GetComponent<Rigidbody2D>()->Velocity().y, -0.5f);
    EXPECT_NEAR(away->GetComponent<Rigidbody2D>()->Velocity().y, -9.81f, 0.01f);
}

TEST_F(BuoyancyTest, FlowPushesSideways) {
    Node* a = Box("a", {0, 2}, {0.4f, 0.5f}, 0.5f);
    Steps(200);
    float x0 = a->Position().x;
    EXPECT_NEAR(x0, 0, 1e-3f) << "no flow, no drift";
    effector->SetFlowMagnitude(2);
    effector->SetFlowAngle(0);
    Steps(10);
    EXPECT_GT(a->Position().x, x0 + 0.02f);
    EXPECT_GT(a->GetComponent<Rigidbody2D>()->Velocity().x, 0.1f);
    effector->SetFlowAngle(180);
    effector->SetFlowVariation(2);
    Steps(20);
    EXPECT_LT(a->GetComponent<Rigidbody2D>()->Velocity().x, -0.1f);
    // Terminal speed with flow f per area and drag k scaled by the share s: f A_sub = k s m v.
    effector->SetFlowMagnitude(0.5f);
    effector->SetFlowVariation(0);
    Steps(150);
    auto* rb = a->GetComponent<Rigidbody2D>();
    float share = 0.5f, submergedArea = 0.4f * 0.5f * share;
    float expected = 0.5f * submergedArea / (3 * share * rb->Mass());
    EXPECT_NEAR(rb->Velocity().x, -expected, 0.03f * expected);
    EXPECT_GT(a->Position().x, -2.8f) << "still in the liquid";
}

TEST_F(BuoyancyTest, SettledFloaterSleepsAndWakesWhenTheLiquidChanges) {
    Node* liquid = effector->GetNode();
    Node* box = Box("floater", {0, 2.2f}, {0.4f, 0.5f}, 0.5f);
    auto* rb = box->GetComponent<Rigidbody2D>();
    auto settle = [&](const char* after) {
        for (int i = 0; i < 600 && rb->IsAwake(); ++i) Steps(1);
        EXPECT_FALSE(rb->IsAwake()) << "still awake after " << after;
    };
    settle("dropping in");
    EXPECT_NEAR(box->Position().y, 2, 0.01f) << "asleep where it floats";

    // Putting the liquid back where it is, every frame, as the game's fill does, is no change.
    for (int i = 0; i < 50; ++i) {
        liquid->SetPosition(liquid->Position());
        Steps(1);
    }
    EXPECT_FALSE(rb->IsAwake());

    struct Row {
        const char* change;
        std::function<void()> apply;
        std::function<void()> thenBeforeSettling = [] {};
    };
    Row rows[] = {
        {"the level falls",
         [&] {
             liquid->SetPosition(liquid->Position() - Vec3{0, 0.3f, 0});
         }},
        {"the surface level is set", [&] { effector->SetSurfaceLevel(1.8f); }},
        {"the liquid tilts", [&] { liquid->SetRotation(8); }},
        // A steady flow carries it away for good, so it is switched off again before settling.
        {"the flow starts", [&] { effector->SetFlowMagnitude(0.2f); },
         [&] { effector->SetFlowMagnitude(0); }},
        {"gravity turns",
         [&] {
             world.SetGravity({1, -9.81f});
         }},
        {"gravity turns back",
         [&] {
             world.SetGravity({0, -9.81f});
         }},
    };
    for (const Row& r : rows) {
        r.apply();
        Steps(1);
        EXPECT_TRUE(rb->IsAwake()) << r.change;
        r.thenBeforeSettling();
        settle(r.change);
    }
    // Each wake let it follow the liquid: it sleeps half under the surface line where that is now.
    EXPECT_NEAR(effector->SurfaceWorldY(), -0.3f + 1.8f * std::cos(8 * kDeg2Rad), 1e-4f);
    EXPECT_NEAR(box->Position().y, effector->SurfaceWorldY(), 0.01f);
    // A contact wakes it too (Box2D's own rule), when the stone gets there.
    Node* stone = Box("stone", box->Position().xy() + Vec2{0, 0.6f}, {0.2f, 0.2f}, 0.3f);
    bool woke = false;
    for (int i = 0; i < 30 && !woke; ++i) {
        Steps(1);
        woke = rb->IsAwake();
    }
    EXPECT_TRUE(woke) << "the stone at " << stone->Position().y;
}

TEST_F(BuoyancyTest, AStickWeightedAtOneEndFloatsUprightThatEndDown) {
    // Two sticks dropped lying on the liquid: left as they are they float flat; with the mass's
    // centre moved near one end the other end swings up out of the liquid.
    struct Row {
        bool weighted;
        float minTiltFromFlat, maxTiltFromFlat;
    };
    const Row rows[] = {{false, 0, 10}, {true, 70, 90}};
    for (const Row& r : rows) {
        Node* stick = Box("stick", {r.weighted ? 1.5f : -1.5f, 2.3f}, {0.1f, 1.2f}, 0.5f);
        stick->SetRotation(85);  // nearly flat, so either way it has to turn to stand
        auto* body = stick->GetComponent<Rigidbody2D>();
        body->SetMass(0.5f * 0.1f * 1.2f);
        if (r.weighted) body->SetCenterOfMass({0, -0.45f});
        Steps(600);
        Vec2 axis = stick->TransformPoint({0, 1}) - stick->TransformPoint({0, 0});
        float tilt = std::fabs(std::atan2(axis.y, axis.x) * kRad2Deg);
        if (tilt > 90) tilt = 180 - tilt;
        EXPECT_GE(tilt, r.minTiltFromFlat) << (r.weighted ? "weighted" : "even");
        EXPECT_LE(tilt, r.maxTiltFromFlat) << (r.weighted ? "weighted" : "even");
        if (r.weighted) {
            EXPECT_LT(stick->TransformPoint({0, -0.45f}).y, stick->Position().y) << "the weighted end down";
            EXPECT_NEAR(body->WorldCenterOfMass().y, stick->TransformPoint({0, -0.45f}).y, 1e-3f);
        }
    }
}
