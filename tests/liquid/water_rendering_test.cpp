// The liquid's refraction and reflection: the setup's arithmetic as a table, the exchange of
// textures with a recording pool and camera, and the component on the null device.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Render.h"
#include "game/liquid/WaterRendering.h"
#include "tests/liquid/LiquidFixture.h"

namespace {

using namespace RippleSurfaceKit;
using eng::Vec2;
using eng::Vec3;

// A viewer 1280 pixels high with orthographic size 5 (128 pixels per unit), 720 wide, at the origin.
WaterViewer Viewer() {
    WaterViewer v;
    const float hw = 5.0f * 720 / 1280;
    v.corners = {Vec2{hw, 5}, Vec2{hw, -5}, Vec2{-hw, -5}, Vec2{-hw, 5}};
    v.pixelHeight = 1280;
    v.orthographicSize = 5;
    v.background = eng::Color(0.2f, 0.3f, 0.4f, 1);
    return v;
}

// A 3.2 x 3.2 liquid centred on `centre`.
WaterRenderInput Liquid(Vec2 centre, bool refraction = true, bool reflection = false) {
    WaterRenderInput in;
    in.bounds = {centre.x - 1.6f, centre.y - 1.6f, 3.2f, 3.2f};
    in.localToWorld = eng::Affine2::TRS(centre, 0, {1, 1});
    in.z = 1;
    in.height = 3.2f;
    in.refraction = refraction;
    in.reflection = reflection;
    return in;
}

TEST(WaterRenderSetupTest, TheArithmeticOfTheRenders) {
    struct Case {
        const char* what;
        WaterRenderInput in;
        float factor;
        int width, height;         // the texture asked for
        float left, right;         // the visible box
        float reflectionY, limit;  // NAN: no reflection
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        // 409.6 pixels round to 410; half of that is 205.
        {"all in view", Liquid({0, 0}), 1, 410, 410, -1.6f, 1.6f, nan, nan},
        {"resized by half", Liquid({0, 0}), 0.5f, 205, 205, -1.6f, 1.6f, nan, nan},
        // Centred on the right edge: only the left half is rendered, half as wide.
        {"half off screen", Liquid({2.8125f, 0}), 1, 205, 410, 1.2125f, 2.8125f, nan, nan},
        // Top edge at 0.6: the box -2.6 .. 0.6 mirrored about it starts at 3.2; the top edge is
        // the render's top.
        {"reflection", Liquid({0, -1}, false, true), 1, 410, 410, -1.6f, 1.6f, 3.2f, 1.0f},
        // Top edge at 5.8, above the view's 5: the box 2.6 .. 5 is rendered and the edge lies
        // beyond the render's top, at 1.333.
        {"reflection cut by the view's top", Liquid({0, 4.2f}, false, true), 1, 410, 307, -1.6f, 1.6f, 4.0f,
         4.0f / 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaterRenderInput in = c.in;
        in.refractionResizeFactor = in.reflectionResizeFactor = c.factor;
        WaterRenderSetup s = ComputeWaterRenderSetup(in, Viewer());
        ASSERT_TRUE(s.render);
        EXPECT_FLOAT_EQ(s.pixelsPerUnit, 128);
        EXPECT_NEAR(s.left, c.left, 1e-4f);
        EXPECT_NEAR(s.right, c.right, 1e-4f);
        if (in.refraction) {
            EXPECT_EQ(s.refractionWidth, c.width);
            EXPECT_EQ(s.refractionHeight, c.height);
            EXPECT_EQ(s.refractionPosition, (Vec3{0, 0, 1}));
        }
        if (in.reflection) {
            EXPECT_EQ(s.reflectionWidth, c.width);
            EXPECT_EQ(s.reflectionHeight, c.height);
            EXPECT_NEAR(s.reflectionPosition.y, c.reflectionY, 1e-4f);
            EXPECT_NEAR(s.reflectionLowerLimit, c.limit, 1e-4f);
        }
        // The liquid's corners land on the render's clip space through _WaterMVP.
        eng::Vec3 topRight = s.waterMVP.TransformPoint({1.6f, 1.6f, 0});
        eng::Vec3 expected = s.projection.TransformPoint({in.bounds.xMax(), in.bounds.yMax(), 0});
        EXPECT_NEAR(topRight.x, expected.x, 1e-4f);
        EXPECT_NEAR(topRight.y, expected.y, 1e-4f);
    }
}

TEST(WaterRenderSetupTest, NothingIsRenderedWhereThereIsNothingToRender) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        WaterRenderInput in;
        WaterViewer viewer;
    };
    WaterRenderInput off = Liquid({10, 0});
    WaterRenderInput thin = Liquid({0, 0});
    thin.bounds.width = 0;
    WaterRenderInput broken = Liquid({0, 0});
    broken.bounds.x = nan;
    WaterRenderInput tiny = Liquid({0, 0}, true, true);
    tiny.reflectionResizeFactor = 0.001f;  // the refraction alone would fit
    WaterRenderInput neither = Liquid({0, 0}, false, false);
    WaterViewer flat = Viewer();
    flat.orthographicSize = 0;
    const Case cases[] = {{"outside the view", off, Viewer()},
                          {"zero width", thin, Viewer()},
                          {"not a number", broken, Viewer()},
                          {"reflection under a pixel", tiny, Viewer()},
                          {"neither render asked for", neither, Viewer()},
                          {"viewer without a size", Liquid({0, 0}), flat}};
    for (const Case& c : cases) EXPECT_FALSE(ComputeWaterRenderSetup(c.in, c.viewer).render) << c.what;
}

TEST(WaterRenderSetupTest, ClippingKeepsThePartInsideTheView) {
    std::vector<Vec2> out, scratch;
    std::array<Vec2, 4> view = {Vec2{1, 1}, Vec2{1, -1}, Vec2{-1, -1}, Vec2{-1, 1}};
    FindIntersectedPolygon({{3, 0.5f}, {3, -0.5f}, {0, -0.5f}, {0, 0.5f}}, view, out, scratch);
    ASSERT_FALSE(out.empty());
    float lo = 9, hi = -9;
    for (Vec2 p : out) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    EXPECT_FLOAT_EQ(lo, 0);
    EXPECT_FLOAT_EQ(hi, 1);
    FindIntersectedPolygon({{5, 5}, {5, 4}, {4, 4}, {4, 5}}, view, out, scratch);
    EXPECT_TRUE(out.empty());
}

// A pool that hands out numbered textures and a GPU that finishes frames when told.
class RecordingPool : public WaterTexturePool {
public:
    std::shared_ptr<eng::RenderTexture> Get(int w, int h) override {
        for (auto it = free.begin(); it != free.end(); ++it)
            if ((*it)->Width() == w && (*it)->Height() == h) {
                auto rt = *it;
                free.erase(it);
                lent.push_back(rt);
                return rt;
            }
        auto rt = eng::RenderTexture::Create(w, h, "T" + std::to_string(made++));
        lent.push_back(rt);
        return rt;
    }
    void Release(const std::shared_ptr<eng::RenderTexture>& rt) override {
        std::erase(lent, rt);
        free.push_back(rt);
    }
    uint64_t CurrentFrame() override { return current; }
    uint64_t FinishedFrame() override { return finished; }

    std::vector<std::shared_ptr<eng::RenderTexture>> lent, free;
    int made = 0;
    uint64_t current = 1, finished = 0;
};

class RecordingCamera : public WaterCamera {
public:
    struct Render {
        Vec3 position;
        uint32_t mask;
        const eng::RenderTexture* target;
        eng::Color clear;
    };
    void Render(const WaterRenderSetup&, Vec3 position, uint32_t mask,
                const std::shared_ptr<eng::RenderTexture>& target, eng::Color clear) override {
        renders.push_back({position, mask, target.get(), clear});
    }
    std::vector<struct Render> renders;
};

TEST(WaterRenderTexturesTest, RendersAndSamplesStayClearOfTheFramesTheGpuStillRuns) {
    RecordingPool pool;
    WaterRenderTextures textures;
    WaterRenderSetup setup = ComputeWaterRenderSetup(Liquid({0, 0}, true, true), Viewer());
    ASSERT_TRUE(setup.render);
    std::vector<const eng::RenderTexture*> shown, drawn;
    // The GPU runs two frames behind.
    for (uint64_t frame = 1; frame <= 12; ++frame) {
        pool.current = frame;
        pool.finished = frame > 2 ? frame - 2 : 0;
        textures.Exchange(setup, true, true, pool);
        const eng::RenderTexture* into = textures.DrawnRefraction().get();
        // Never drawn into what a frame still on the GPU samples ...
        for (size_t back = 1; back <= 2 && back <= shown.size(); ++back)
            EXPECT_NE(into, shown[shown.size() - back]) << "frame " << frame;
        // ... and, once there is one, the material samples a render the GPU has finished.
        if (frame > 3) {
            bool finishedRender = false;
            for (size_t i = 0; i < drawn.size(); ++i)
                finishedRender =
                    finishedRender || (drawn[i] == textures.Refraction().get() && i + 1 <= pool.finished);
            EXPECT_TRUE(finishedRender) << "frame " << frame;
        }
        shown.push_back(textures.Refraction().get());
        drawn.push_back(into);
        EXPECT_NE(textures.Reflection(), nullptr);
    }
    EXPECT_LE(pool.made, 12);  // memory is reused: a few textures per kind, not one per frame
    EXPECT_EQ(textures.Held(), pool.lent.size());
    RecordingCamera camera;
    RenderWaterTextures(setup, textures, camera, 0x1, 0x2, Viewer().background);
    ASSERT_EQ(camera.renders.size(), 2u);
    EXPECT_EQ(camera.renders[0].target, textures.DrawnRefraction().get());
    EXPECT_EQ(camera.renders[0].mask, 0x1u);
    EXPECT_EQ(camera.renders[0].position, setup.refractionPosition);
    EXPECT_EQ(camera.renders[1].target, textures.DrawnReflection().get());
    EXPECT_EQ(camera.renders[1].position, setup.reflectionPosition);
    EXPECT_EQ(camera.renders[1].clear.a, 0);
    EXPECT_FLOAT_EQ(camera.renders[1].clear.b, 0.4f);
    // Disabled: everything goes back.
    textures.ReleaseAll(pool);
    EXPECT_TRUE(pool.lent.empty());
    EXPECT_EQ(textures.Refraction(), nullptr);
}

// ---- the component, drawn by a camera on the null device ----

class WaterRenderingTest : public liquid_test::LiquidTest {
protected:
    WaterRenderingTest() {
        auto& r = engine.GetSystem<eng::Renderer>();
        device = std::make_shared<eng::NullDevice>();
        r.SetDevice(device);
        r.SetDrawableSize(720, 1280);
        viewer = engine.CreateNode("Main Camera")->AddComponent<eng::Camera>();
        viewer->orthographicSize = 5;
        auto shader = eng::Shader::Create("Test/Liquid", eng::Shader::StandardVertexSource(),
                                          "out vec4 c; void main() { c = vec4(1.0); }");
        material = std::make_shared<eng::Material>(shader, "Liquid Material");
        material->EnableKeyword("Water2D_Refraction");
        MakeLiquid({3.2f, 3.2f}, [this](RippleSurface& l) {
            l.node().GetComponent<eng::MeshRenderer>()->SetSharedMaterial(material);
        });
        behind = engine.CreateNode("Behind");
        behind->AddComponent<eng::SpriteRenderer>(eng::Sprite::FromTexture(eng::Texture::White(), 10));
    }
    const eng::RecordedDraw* LiquidDraw() const {
        auto draws = device->DrawsMatching("Liquid Material");
        return draws.empty() ? nullptr : draws.front();
    }
    eng::Renderer& Renderer() { return engine.GetSystem<eng::Renderer>(); }

    std::shared_ptr<eng::NullDevice> device;
    eng::Camera* viewer = nullptr;
    std::shared_ptr<eng::Material> material;
    eng::Node* behind = nullptr;
};

TEST_F(WaterRenderingTest, TheLiquidSamplesARenderOfWhatLiesBehindIt) {
    EXPECT_TRUE(liquid->renderRefraction);  // from the material's keyword
    Steps(1);
    const eng::RecordedDraw* draw = LiquidDraw();
    ASSERT_NE(draw, nullptr);
    auto rt = liquid->RefractionRenderTexture();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->Width(), 416);  // the box's 410 pixels, asked of the pool at its next step
    // The hidden camera drew the sprite behind into the texture, before the liquid was drawn.
    bool behindInTexture = false;
    for (const eng::RecordedDraw& d : device->Draws()) {
        if (&d == draw) break;
        behindInTexture = behindInTexture || (d.target == rt->Target() && d.label == "Behind");
        EXPECT_NE(d.label, "liquid") << "the liquid is never in its own render";
    }
    EXPECT_TRUE(behindInTexture);
    bool sampled = false;
    for (const eng::TextureBinding& t : draw->textures)
        sampled = sampled || (t.id == eng::PropertyToId("_RefractionTexture") &&
                              t.texture == rt->ColorTexture()->Handle());
    EXPECT_TRUE(sampled);
    EXPECT_NE(draw->Uniform("_WaterMVP"), nullptr);
    ASSERT_NE(liquid->WaterCameraNode(), nullptr);

    // Both masks, set to everything, still leave the liquid's layer out.
    liquid->SetRefractionCullingMask(~0u);
    liquid->SetReflectionCullingMask(~0u);
    EXPECT_EQ(liquid->RefractionCullingMask() & RippleSurface::WATER_LAYER_MASK, 0u);
    EXPECT_EQ(liquid->ReflectionCullingMask() & RippleSurface::WATER_LAYER_MASK, 0u);

    // Switched off from outside: no more renders, and disabling gives every texture back.
    liquid->renderRefraction = false;
    Steps(1);
    EXPECT_EQ(liquid->RefractionRenderTexture(), rt);  // the last one stays set until the liquid goes
    liquid->SetEnabled(false);
    EXPECT_EQ(Renderer().TemporariesInUse(), 0u);
    EXPECT_EQ(liquid->WaterCameraNode(), nullptr);
    // And on again from outside: the next draw makes a new texture and camera.
    liquid->SetEnabled(true);
    liquid->renderRefraction = true;
    Steps(1);
    EXPECT_NE(liquid->RefractionRenderTexture(), nullptr);
    EXPECT_NE(liquid->WaterCameraNode(), nullptr);
}

TEST_F(WaterRenderingTest, ALiquidRisingAPixelAFrameKeepsUsingTheSameFewTextures) {
    // Rising from below the screen's edge: the part on screen, and so the render's exact size,
    // grows every frame.
    liquid->node().SetPosition({0, -6.4f, 0});
    Steps(1);
    const float pixel = 2 * viewer->orthographicSize / 1280;
    for (int i = 0; i < 120; ++i) {
        liquid->node().SetPosition({0, -6.4f + pixel * float(i), 0});
        Steps(1);
    }
    // 120 sizes in steps of 32 pixels: a few textures for each step, not one a frame (at the
    // exact sizes the pool held over a hundred).
    EXPECT_LE(Renderer().PooledTextures(), 16u);
}

TEST_F(WaterRenderingTest, ADrawThatCannotRenderKeepsTheTexturesTheMaterialSamples) {
    // A liquid that reflects as well.
    engine.DestroyImmediate(node);
    material->EnableKeyword("Water2D_Reflection");
    MakeLiquid({3.2f, 3.2f}, [this](RippleSurface& l) {
        l.node().GetComponent<eng::MeshRenderer>()->SetSharedMaterial(material);
    });
    ASSERT_TRUE(liquid->RenderReflection());
    Steps(3);
    auto refraction = liquid->RefractionRenderTexture(), reflection = liquid->ReflectionRenderTexture();
    ASSERT_NE(refraction, nullptr);
    ASSERT_NE(reflection, nullptr);
    size_t inUse = Renderer().TemporariesInUse();
    // The reflection's texture would be under a pixel: nothing is exchanged or given back, so the
    // refraction the material samples is not one the pool may lend to someone else.
    liquid->SetReflectionRenderTextureResizeFactor(0.001f);
    Steps(3);
    EXPECT_EQ(liquid->RefractionRenderTexture(), refraction);
    EXPECT_EQ(liquid->ReflectionRenderTexture(), reflection);
    EXPECT_EQ(Renderer().TemporariesInUse(), inUse);
    // A zero-width body: no render, no division by zero, the last textures stay.
    liquid->SetReflectionRenderTextureResizeFactor(1);
    liquid->SetWaterSize({0, 3.2f});
    Steps(3);
    EXPECT_FALSE(liquid->LastRenderSetup().render);
    EXPECT_NE(liquid->RefractionRenderTexture(), nullptr);
    // Destroyed: nothing stays lent from the pool.
    engine.DestroyImmediate(node);
    EXPECT_EQ(Renderer().TemporariesInUse(), 0u);
}

}  // namespace
