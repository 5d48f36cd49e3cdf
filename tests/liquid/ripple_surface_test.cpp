/*
 * Checks how the liquid lays out its mesh strip and colliders, when it lays them out again, and
 * how its surface moves and falls asleep. Setters act at once and rebuild only if the layout
 * really changes; values written straight to the fields are picked up by the next engine frame,
 * which re-lays the same columns if they still fit and rebuilds otherwise. RebuildCount tells
 * these two apart, and MeshUploadCount shows whether a sleeping surface does work. A rebuild
 * flattens the surface, while re-laying keeps the wave.
 */
#include <cmath>

#include "LiquidFixture.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/resources/Resources.h"

using namespace eng;
using liquid_test::LiquidTest;

TEST_F(LiquidTest, BuildsTheStripAndItsColliders) {
    MakeLiquid({3.2f, 3.2f});
    // 3.2 x 3 subdivisions = 9.6, rounded to 10, plus 2 gives 12 columns. Each has a top and a
    // bottom vertex, hence 24 vertices, and the 11 quads between them take 6 indices each, hence
    // 66.
    ASSERT_EQ(Count(), 12);
    const auto& v = liquid->Vertices();
    ASSERT_EQ(v.size(), 24u);
    EXPECT_EQ(v[0], (Vec3{-1.6f, 1.6f, 0}));
    EXPECT_EQ(v[1], (Vec3{-1.6f, -1.6f, 0}));
    EXPECT_NEAR(v[2].x, -1.6f + 3.2f / 11, 1e-6f);
    EXPECT_EQ(v[23], (Vec3{1.6f, -1.6f, 0}));
    EXPECT_EQ(liquid->Uvs()[0], (Vec2{0, 1}));
    EXPECT_EQ(liquid->Uvs()[1], (Vec2{0, 0}));
    EXPECT_EQ(liquid->Uvs()[22], (Vec2{1, 1}));
    ASSERT_EQ(liquid->Triangles().size(), 66u);
    // Vertices 0 and 1 are the top and bottom of the first column, 2 and 3 those of the second.
    // Both triangles of the quad run clockwise.
    EXPECT_EQ(std::vector<uint32_t>(liquid->Triangles().begin(), liquid->Triangles().begin() + 6),
              (std::vector<uint32_t>{0, 2, 3, 0, 3, 1}));
    EXPECT_FLOAT_EQ(Rest(), 1.6f);
    EXPECT_EQ(node->Layer(), 4) << "the liquid lives on the Water layer";
    EXPECT_EQ(liquid->WaterMesh(), node->GetComponent<MeshRenderer>()->GetMesh());
    EXPECT_EQ(liquid->WaterMesh()->VertexCount(), 24u);

    auto* box = node->GetComponent<BoxCollider2D>();
    EXPECT_EQ(box->Size(), (Vec2{3.2f, 3.2f}));
    EXPECT_TRUE(box->IsTrigger());
    EXPECT_TRUE(box->UsedByEffector());
    // The edge runs down the left side, along the floor and up the right side. The top stays open,
    // so items can drop in.
    EXPECT_EQ(node->GetComponent<EdgeCollider2D>()->Points(),
              (std::vector<Vec2>{{-1.6f, 1.6f}, {-1.6f, -1.6f}, {1.6f, -1.6f}, {1.6f, 1.6f}}));
    auto* buoyancy = node->GetComponent<BuoyancyEffector2D>();
    EXPECT_NEAR(buoyancy->SurfaceLevel(), 1.536f, 1e-5f);
    // The level is a fraction of the height measured down from the top and is clamped to 1. The
    // default 0.02 gave 1.6 - 0.064 = 1.536; a full 1 gives 1.6 - 3.2 = -1.6.
    liquid->SetBuoyancyEffectorSurfaceLevel(1.5f);
    EXPECT_FLOAT_EQ(liquid->BuoyancyEffectorSurfaceLevel(), 1);
    EXPECT_NEAR(buoyancy->SurfaceLevel(), -1.6f, 1e-5f) << "at the bottom edge";
    // Bit 4 is the liquid's own layer, and the setter strips it even from a full mask.
    liquid->SetCollisionMask(0xFFFFFFFFu);
    EXPECT_EQ(liquid->CollisionMask(), ~0x10u);
    EXPECT_NEAR(liquid->StiffnessSquareRoot(), 7.745967f, 1e-5f);
}

TEST_F(LiquidTest, ZeroSizeBodyIsOneQuadWithoutColliderShapes) {
    MakeLiquid({0, 0});
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(node->GetComponent<BoxCollider2D>()->FixtureCount(), 0u);
    EXPECT_EQ(node->GetComponent<EdgeCollider2D>()->FixtureCount(), 0u);
    // With a width of 0, a uv taken as position over width would be 0 / 0, which is NaN. The
    // splash below checks the same for the heights, as it has to find a vertex along a surface of
    // no length.
    for (const Vec2& uv : liquid->Uvs()) EXPECT_TRUE(std::isfinite(uv.x));
    liquid->CreateSplash(0, 1, false, false, false, 0);
    Steps(3);
    for (const Vec3& p : liquid->Vertices()) EXPECT_TRUE(std::isfinite(p.y));
}

// The rows run in order on one liquid and build on each other. The first boundary set to 0.3 while
// custom boundaries are off is still stored, and a later row compares against it; the boundary
// rows after the switch depend on it having been turned on. Moving a row changes what it tests.
TEST_F(LiquidTest, SettersRebuildOnlyOnRealChanges) {
    MakeLiquid({3.2f, 3.2f});
    struct Row {
        const char* what;
        std::function<void()> set;
        bool rebuilds;
    };
    Row rows[] = {
        {"same size",
         [&] {
             liquid->SetWaterSize({3.2f, 3.2f});
         },
         false},
        {"negative size is clamped to zero",
         [&] {
             liquid->SetWaterSize({-1, 3.2f});
         },
         true},
        {"new size",
         [&] {
             liquid->SetWaterSize({3.2f, 3.0f});
         },
         true},
        {"same subdivisions", [&] { liquid->SetSubdivisionsCountPerUnit(3); }, false},
        {"new subdivisions", [&] { liquid->SetSubdivisionsCountPerUnit(4); }, true},
        {"boundary without custom boundaries", [&] { liquid->SetFirstCustomBoundary(0.3f); }, false},
        {"custom boundaries on", [&] { liquid->SetUseCustomBoundaries(true); }, true},
        {"custom boundaries on again", [&] { liquid->SetUseCustomBoundaries(true); }, false},
        {"boundary nearly equal", [&] { liquid->SetFirstCustomBoundary(0.3f * (1 + 1e-8f)); }, false},
        {"boundary with custom boundaries", [&] { liquid->SetSecondCustomBoundary(-0.8f); }, true},
        {"damping", [&] { liquid->SetDamping(0.2f); }, false},
        {"stiffness", [&] { liquid->SetStiffness(100); }, false},
        {"spread", [&] { liquid->SetSpread(30); }, false},
        {"sorting order", [&] { liquid->SetSortingOrder(3); }, false},
    };
    for (const Row& row : rows) {
        // Undoes a size left by the previous row. It has to come before the count is read, or its
        // own rebuild would be taken for the row's.
        liquid->SetWaterSize({3.2f, 3.2f});
        // The column after the first simulated one can be pushed with or without custom
        // boundaries, whereas column 0 ignores pushes once they are on.
        liquid->AddSurfaceVelocity(liquid->Layout().FirstSimulated() + 1, -1);
        Steps(2);  // moving
        ASSERT_TRUE(liquid->IsSimulating());
        uint64_t before = liquid->RebuildCount();
        row.set();
        EXPECT_EQ(liquid->RebuildCount() > before, row.rebuilds) << row.what;
        bool still = true, flat = true;
        for (int k = 0; k < Count(); ++k) {
            still &= liquid->Velocities()[size_t(k)] == 0;
            flat &= Top(k) == Rest();
        }
        // Works in both directions: a row that must not rebuild also has to leave the wave
        // running, so a needless reset fails here too.
        EXPECT_EQ(still && flat, row.rebuilds) << row.what << ": a rebuild leaves a flat, still surface";
    }
    EXPECT_NEAR(liquid->StiffnessSquareRoot(), 10, 1e-5f);
    EXPECT_EQ(node->GetComponent<MeshRenderer>()->SortingOrder(), 3);
    liquid->SetDamping(3);
    EXPECT_FLOAT_EQ(liquid->Damping(), 1);
}

TEST_F(LiquidTest, ChangingSpringConstantsDoesNotWakeASleepingSurface) {
    MakeLiquid();
    Steps(2);
    ASSERT_FALSE(liquid->IsSimulating());
    uint64_t uploads = liquid->MeshUploadCount();
    // On a flat surface the spring constants have nothing to act on, so changing them gives no
    // reason to step or upload.
    liquid->SetDamping(0.5f);
    liquid->SetStiffness(10);
    liquid->SetSpread(5);
    Steps(5);
    EXPECT_FALSE(liquid->IsSimulating());
    EXPECT_EQ(liquid->MeshUploadCount(), uploads);
}

TEST_F(LiquidTest, APushSpreadsBothWaysThenTheSurfaceSleeps) {
    // 3.0 x 3 + 2 = 11. The odd count gives a true middle column, which the symmetry check needs.
    MakeLiquid({3.0f, 3.0f});  // 11 columns, 5 in the middle
    ASSERT_EQ(Count(), 11);
    liquid->AddSurfaceVelocity(5, -2);
    Steps(3);
    EXPECT_LT(Top(5), Rest());
    EXPECT_LT(Top(4), Rest());
    EXPECT_LT(Top(6), Rest());
    EXPECT_NEAR(Top(4), Top(6), 1e-6f) << "symmetric both ways";
    // A step reads its neighbours' old heights, so a push travels one column per step. Column 5
    // moves in the first step and columns 0 and 10 in the sixth, well within the 13 taken here.
    Steps(10);
    EXPECT_NE(Top(0), Rest()) << "the wave reached the ends";
    EXPECT_NE(Top(10), Rest());
    int slept = StepsUntilAsleep(5000);
    ASSERT_GT(slept, 0) << "the surface settles by itself";
    for (float v : liquid->Velocities()) EXPECT_LE(std::fabs(v), 1e-4f);
    uint64_t uploads = liquid->MeshUploadCount();
    uint64_t version = liquid->WaterMesh()->Version();
    Steps(50);
    EXPECT_EQ(liquid->MeshUploadCount(), uploads) << "a calm glass costs nothing";
    EXPECT_EQ(liquid->WaterMesh()->Version(), version);
}

TEST_F(LiquidTest, WithoutDampingTheSurfaceNeverSleeps) {
    MakeLiquid({3.2f, 3.2f}, [](auto& l) { l.damping = 0; });
    liquid->AddSurfaceVelocity(3, -1);
    // StepsUntilAsleep gives -1 when the limit passes without sleep.
    EXPECT_EQ(StepsUntilAsleep(3000), -1);  // a minute of fixed steps
}

TEST_F(LiquidTest, AnEvenPushBobsAsOnePiece) {
    MakeLiquid({3.2f, 3.2f});
    for (int k = 0; k < Count(); ++k) liquid->AddSurfaceVelocity(k, -1);
    for (int i = 0; i < 20; ++i) {
        Steps(1);
        // Equal heights leave no pull between neighbours. This holds at the ends only because they
        // feel their one real neighbour and nothing beyond it.
        for (int k = 1; k < Count(); ++k) ASSERT_FLOAT_EQ(Top(k), Top(0)) << "no wave from the ends";
    }
    // The root of the stiffness, 7.746, gives a half swing of about pi / 7.746 = 0.406 s, longer
    // with damping. Twenty steps are 0.4 s, so the surface is still just below rest; a few more
    // could carry it above.
    EXPECT_LT(Top(0), Rest());
}

TEST_F(LiquidTest, OuterColumnsStayWithCustomBoundaries) {
    MakeLiquid({3.2f, 3.2f}, [](auto& l) {
        l.useCustomBoundaries = true;
        l.firstCustomBoundary = -0.5f;
        l.secondCustomBoundary = 0.5f;
    });
    // The stretch from -0.5 to 0.5 gets 1.0 x 3 + 2 = 5 columns, and one fixed column at either
    // edge of the body makes 7. Columns 1 to 5 move.
    ASSERT_EQ(Count(), 7);
    EXPECT_FLOAT_EQ(liquid->Vertices()[2].x, -0.5f);
    liquid->AddSurfaceVelocity(0, -50);  // outside the simulated range: ignored
    EXPECT_FALSE(liquid->IsSimulating());
    liquid->AddSurfaceVelocity(1, -50);
    liquid->AddSurfaceVelocity(5, -50);
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        ASSERT_FLOAT_EQ(Top(0), Rest());
        ASSERT_FLOAT_EQ(Top(6), Rest());
    }
}

TEST_F(LiquidTest, WritingTheSizeFieldReLaysTheColumns) {
    MakeLiquid({3.2f, 3.2f});
    liquid->AddSurfaceVelocity(4, -3);
    Steps(4);
    std::vector<float> before;
    for (int k = 0; k < Count(); ++k) before.push_back(Top(k));
    uint64_t rebuilds = liquid->RebuildCount();
    liquid->waterSize = {4.0f, 4.0f};  // an animation of the field
    engine.Frame(0);                   // the frame step without a fixed step
    EXPECT_EQ(liquid->RebuildCount(), rebuilds);
    // A rebuild at width 4 would give 4 x 3 + 2 = 14 columns, so 12 shows that the old ones were
    // moved.
    ASSERT_EQ(Count(), 12) << "the column count stays";
    for (int k = 0; k < Count(); ++k) {
        EXPECT_NEAR(Top(k), before[size_t(k)] + 0.4f, 1e-5f)
            << "the wave shape stays, raised by half the change";
        EXPECT_NEAR(liquid->Vertices()[size_t(2 * k + 1)].y, -2.0f, 1e-5f);
        EXPECT_NEAR(liquid->Vertices()[size_t(2 * k)].x, -2.0f + 4.0f * float(k) / 11, 1e-5f);
    }
    EXPECT_FLOAT_EQ(Rest(), 2.0f);
    EXPECT_EQ(node->GetComponent<BoxCollider2D>()->Size(), (Vec2{4, 4}));
    EXPECT_TRUE(liquid->IsSimulating());
}

TEST_F(LiquidTest, WritingFieldsThatNoLongerFitTheLayoutRebuilds) {
    MakeLiquid({3.2f, 3.2f});
    uint64_t rebuilds = liquid->RebuildCount();
    // Custom boundaries switched on through the field: the columns were not laid out for them.
    liquid->useCustomBoundaries = true;
    liquid->firstCustomBoundary = 0.4f;
    liquid->secondCustomBoundary = 0.4f;
    engine.Frame(0);
    // Three field writes cost one rebuild, because they are looked at together in the frame. Both
    // boundaries at 0.4 leave a stretch of no width: two columns there plus the two outer ones
    // make 4.
    EXPECT_EQ(liquid->RebuildCount(), rebuilds + 1);
    EXPECT_EQ(Count(), 4);
    for (const Vec3& p : liquid->Vertices()) {
        EXPECT_TRUE(std::isfinite(p.x));
        EXPECT_TRUE(std::isfinite(p.y));
    }
    // Boundaries moved apart by the fields: re-laid, not rebuilt, still finite.
    liquid->secondCustomBoundary = -0.4f;
    engine.Frame(0);
    EXPECT_EQ(liquid->RebuildCount(), rebuilds + 1);
    EXPECT_FLOAT_EQ(liquid->Vertices()[2].x, -0.4f);
    EXPECT_FLOAT_EQ(liquid->Vertices()[4].x, 0.4f);
    // One bad component refuses the whole size, so the height of 1 is not taken either. NaN
    // differs even from itself, so a plain test for change would see one on every frame.
    liquid->waterSize = {NAN, 1};
    engine.Frame(0);
    EXPECT_EQ(liquid->WaterSize(), (Vec2{3.2f, 3.2f})) << "a non-number is refused";
}

TEST_F(LiquidTest, PlainMaterialReadsItsShaderFromTheAssetTree) {
    // The root is set again straight after the liquid is made, ahead of the asserts: a failing
    // ASSERT returns at once and would leave this root in force for later tests.
    Resources::SetRoot(BAR_TEST_ASSET_ROOT);
    MakeLiquid({3.2f, 3.2f});
    Resources::SetRoot("");
    auto material = node->GetComponent<MeshRenderer>()->SharedMaterial();
    ASSERT_TRUE(material);
    ASSERT_TRUE(material->GetShader())
        << "Shaders/RippleSurface.frag is missing from " << BAR_TEST_ASSET_ROOT;
    EXPECT_EQ(material->GetShader()->Name(), RippleSurfaceKit::RippleSurface::DEFAULT_SHADER);
    std::string fragment = material->GetShader()->VariantSource(true, {});
    EXPECT_NE(fragment.find("uniform float _WaterTextureOpacity;"), std::string::npos) << fragment;
    EXPECT_FLOAT_EQ(material->GetFloat("_WaterTextureOpacity"), 1.0f);
}
