// The sprite slicer: the geometry of the cuts as a table of outlines, then whole objects cut into
// fragments on real bodies, and the fragments' removal below the floor.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/slicer/SliceGeometry.h"
#include "engine/slicer/SpriteSlicer.h"

using namespace eng;

namespace {

// Checks sprite cutting on two levels: first the bare geometry, then whole scene objects. The
// geometry tests cut outlines with seeded random streams and test properties that hold for any
// cut, such as convexity, winding and total area, instead of exact shapes. The object tests
// explode an item into fragment nodes and follow the records that come back, from the launch speed
// to the removal below a floor. Cut objects are switched off at once but destroyed only at the end
// of a frame, so the order of checks and frames matters.
slice::Polygon Regular(int n, float r, float turn = 0) {
    slice::Polygon p;
    for (int i = 0; i < n; ++i) {
        // The angle grows with i, so the points run counter-clockwise and the signed area is
        // positive, as the tests expect of the pieces too.
        float a = turn + 2 * std::numbers::pi_v<float> * float(i) / float(n);
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

}  // namespace

TEST(SliceGeometry, PiecesCoverTheOutlineConvexWithinEightVerticesAndInsideTheSprite) {
    struct Row {
        const char* what;
        slice::Polygon outline;
        int cuts;
    };
    // Cutting one corner off an octagon replaces one vertex with two and leaves 9, one over the
    // limit. Such a piece has to be brought back within the limit without losing area. The thin
    // slice tries cuts on a shape ten times as wide as it is high.
    const Row rows[] = {
        {"square", {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}, 2},
        {"triangle", {{-0.5f, -0.4f}, {0.5f, -0.4f}, {0, 0.5f}}, 2},
        {"octagon (a cut may make nine vertices)", Regular(8, 0.5f, 0.2f), 2},
        {"thin slice", {{-0.5f, -0.05f}, {0.5f, -0.05f}, {0.5f, 0.05f}, {-0.5f, 0.05f}}, 2},
        {"hexagon, three cuts", Regular(6, 0.45f), 3},
        {"octagon, four cuts", Regular(8, 0.5f), 4},
    };
    // The sprite: 1 x 1 units about its centre, in the upper right quarter of its texture.
    const Rect uvRect{0.5f, 0.5f, 0.5f, 0.5f};
    for (const Row& r : rows) {
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(testing::Message() << r.what << ", seed " << seed);
            // A stream seeded per run makes a failure repeatable: the trace names the outline and
            // the seed that produced it.
            RandomStream random(seed);
            std::vector<slice::Polygon> pieces = slice::Cut(r.outline, r.cuts, random);
            ASSERT_GE(pieces.size(), 2u) << "a cut near the centre always splits";
            float area = 0;
            for (const slice::Polygon& p : pieces) {
                EXPECT_GE(p.size(), 3u);
                EXPECT_LE(int(p.size()), slice::kMaxVertices);
                EXPECT_TRUE(slice::IsConvex(p));
                EXPECT_GT(slice::SignedArea(p), 0) << "counter-clockwise";
                area += slice::SignedArea(p);
                // The sprite fills u and v from 0.5 to 1, so a coordinate outside that range would
                // show a neighbour in the texture. The margin only covers float rounding.
                for (Vec2 uv : slice::SpriteUvs(p, {1, 1}, {0.5f, 0.5f}, uvRect)) {
                    EXPECT_GE(uv.x, uvRect.x - 1e-6f);
                    EXPECT_LE(uv.x, uvRect.xMax() + 1e-6f);
                    EXPECT_GE(uv.y, uvRect.y - 1e-6f);
                    EXPECT_LE(uv.y, uvRect.yMax() + 1e-6f);
                }
            }
            // A lost or doubled piece would shift the sum. The tolerance is relative to the
            // outline: 1e-4 for the unit square, but 1e-5 for the thin slice with its area of 0.1.
            EXPECT_NEAR(area, slice::SignedArea(r.outline), 1e-4f * slice::SignedArea(r.outline));
        }
    }
}

TEST(SliceGeometry, UvsFollowThePictureUnderEachPoint) {
    const Rect uvRect{0.25f, 0, 0.5f, 1};
    // The sprite is 2 x 1 units with its pivot in the middle, so x = -1 is its left edge and x = 1
    // its right. u is 0.25 + (x / 2 + 0.5) * 0.5, which gives 0.25, 0.75 and 0.5 for the first
    // three points. x = 3 would give 1.25 and is clamped to 0.75.
    auto uvs = slice::SpriteUvs({{-1, -0.5f}, {1, 0.5f}, {0, 0}, {3, 0}}, {2, 1}, {0.5f, 0.5f}, uvRect);
    EXPECT_FLOAT_EQ(uvs[0].x, 0.25f);
    EXPECT_FLOAT_EQ(uvs[0].y, 0);
    EXPECT_FLOAT_EQ(uvs[1].x, 0.75f);
    EXPECT_FLOAT_EQ(uvs[1].y, 1);
    EXPECT_FLOAT_EQ(uvs[2].x, 0.5f);
    EXPECT_FLOAT_EQ(uvs[3].x, 0.75f) << "outside the sprite: held at its edge";
}

namespace {

class SlicerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.GetSystem<Renderer>().SetDevice(std::make_shared<NullDevice>());
        engine.GetSystem<PhysicsWorld>();
        // The gameplay stream is shared, so it is reseeded here to keep a test's draws independent
        // of the tests that ran before it.
        Random::Gameplay().Seed(3);
    }
    // A falling item with a picture, a square outline of `side` and a mass of 0.2.
    Node* Item(const char* name, float side = 0.4f) {
        std::vector<uint8_t> px(8 * 8 * 4, 200);
        // The last argument is pixels per unit: 8 / 0.4 = 20, so 8 pixels span 0.4 units and the
        // picture covers exactly the collider's square.
        auto sprite = Sprite::Create(Texture::Create(8, 8, TextureFormat::RGBA8, px.data(), "item"),
                                     {0, 0, 8, 8}, {0.5f, 0.5f}, 8 / side);
        engine.BeginBatch();
        Node* n = engine.CreateNode(name);
        n->SetLayer(3);
        n->AddComponent<SpriteRenderer>(sprite)->SetSortingOrder(7);
        n->AddComponent<Rigidbody2D>();
        float h = side / 2;
        n->AddComponent<PolygonCollider2D>(std::vector<Vec2>{{-h, -h}, {h, -h}, {h, h}, {-h, h}});
        engine.EndBatch();
        n->GetComponent<Rigidbody2D>()->SetMass(0.2f);
        // One frame passes before the item is handed out, so the tests cut a node that has already
        // been through an update.
        engine.Frame(1.0f / 60);
        return n;
    }
    Engine engine;
};

}  // namespace

TEST_F(SlicerTest, AnItemBecomesTexturedFragmentsOnBodiesOfItsMassThatFlyApart) {
    Node* item = Item("lime");
    std::vector<SliceRecord> records = SpriteSlicer::Explode(*item);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].cut.Get(), item);
    ASSERT_GE(records[0].fragments.size(), 3u);
    EXPECT_FALSE(item->ActiveSelf()) << "the cut object is gone at once";
    float mass = 0;
    Vec2 centre = item->Position().xy();
    for (const Ref<Node>& f : records[0].fragments) {
        ASSERT_TRUE(f);
        EXPECT_EQ(f->Layer(), 3);
        auto* renderer = f->GetComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->SortingOrder(), 7);
        EXPECT_EQ(renderer->GetMesh()->Uvs().size(), renderer->GetMesh()->Positions().size());
        auto* body = f->GetComponent<Rigidbody2D>();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->BodyType(), RigidbodyType2D::Dynamic);
        mass += body->Mass();
        auto* collider = f->GetComponent<PolygonCollider2D>();
        ASSERT_NE(collider, nullptr);
        EXPECT_LE(int(collider->Points().size()), slice::kMaxVertices);
        EXPECT_NE(f->GetComponent<SpriteFragment>(), nullptr);
        // Pushed away from the middle.
        Vec2 away = slice::Centroid(collider->Points());
        EXPECT_GT(Vec2::Dot(body->Velocity(), away), 0);
    }
    // The fragments share out the item's mass, so together they weigh what it did.
    EXPECT_NEAR(mass, 0.2f, 1e-4f);
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(records[0].cut) << "destroyed at the end of the frame";
    (void)centre;
}

TEST_F(SlicerTest, DeeperCutsRecordEveryCutObjectAndAnUncuttableObjectIsLeftAlone) {
    Node* item = Item("ice");
    std::vector<SliceRecord> records = SpriteSlicer::Explode(*item, {.depth = 2});
    ASSERT_GE(records.size(), 2u);
    size_t firstLevel = records[0].fragments.size();
    // One record for the item plus one per first-level fragment: 4 fragments would make 5 records.
    EXPECT_EQ(records.size(), 1 + firstLevel) << "each fragment of the first cut was cut again";

    // It has a collider but no sprite to cut. The empty result must come with the node untouched:
    // still active and not marked for destruction.
    Node* bare = engine.CreateNode("no picture");
    bare->AddComponent<BoxCollider2D>();
    EXPECT_TRUE(SpriteSlicer::Explode(*bare).empty());
    EXPECT_TRUE(bare->ActiveSelf());
    EXPECT_FALSE(bare->IsDestroyRequested());
}

TEST_F(SlicerTest, AFragmentRunsItsCallbackOnlyWhenItRemovesItselfBelowTheFloor) {
    Node* item = Item("lime");
    std::vector<SliceRecord> records = SpriteSlicer::Explode(*item, {.removeBelowY = -2});
    ASSERT_EQ(records.size(), 1u);
    // Sized once before the callbacks take a reference to it; each callback counts under its own
    // index, so a double call shows up as 2.
    std::vector<int> calls(records[0].fragments.size(), 0);
    for (size_t i = 0; i < calls.size(); ++i)
        records[0].fragments[i]->GetComponent<SpriteFragment>()->OnBeforeDestroy = [&calls, i] {
            ++calls[i];
        };
    // One fragment is cut again: it is gone without its callback.
    Ref<Node> recut = records[0].fragments[0];
    // A fragment can be cut like a whole item although it draws a mesh instead of a sprite.
    ASSERT_FALSE(SpriteSlicer::Explode(*recut.Get()).empty());
    // The rest fall; each removes itself once it is below -2.
    for (int i = 0; i < 120; ++i) engine.Frame(1.0f / 60);
    EXPECT_FALSE(recut);
    EXPECT_EQ(calls[0], 0);
    for (size_t i = 1; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i], 1) << "fragment " << i;
        EXPECT_FALSE(records[0].fragments[i]);
    }
}

TEST(SlicerTeardown, FragmentsLeftAtTeardownRunNoCallback) {
    int calls = 0;
    {
        // The inner scope destroys the engine before the counter is read, and the counter outlives
        // the callback that refers to it. The node has no body and stays above its floor of -11.5,
        // so teardown is what ends it.
        Engine engine;
        engine.GetSystem<Renderer>().SetDevice(std::make_shared<NullDevice>());
        Node* n = engine.CreateNode("fragment");
        n->AddComponent<SpriteFragment>(-11.5f)->OnBeforeDestroy = [&calls] { ++calls; };
        engine.Frame(1.0f / 60);
    }
    EXPECT_EQ(calls, 0);
}
