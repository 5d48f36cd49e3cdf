// The renderer through the null device: what is drawn, in which order, with which state.
#include "engine/render/Render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Core.h"

using namespace eng;

namespace {

// Every pixel is opaque white, four bytes each. Each call creates a separate texture, so a test
// decides whether sprites can merge by sharing one result or calling this again.
std::shared_ptr<Texture> MakeTexture(const char* name, int w = 4, int h = 4) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 255);
    return Texture::Create(w, h, TextureFormat::RGBA8, px.data(), name);
}

// Shared setup for the tests: an engine whose renderer records into a NullDevice, and one camera
// at the origin. The recorded passes and draws cover the latest frame, so a test can render,
// change something, render again and look at the second result alone.
class RenderTest : public ::testing::Test {
protected:
    // The reference is bound from `engine`, so `engine` must stay declared before `renderer`:
    // members are initialised in declaration order, whatever this list says.
    RenderTest() : renderer(engine.GetSystem<Renderer>()) {
        renderer.SetDevice(std::make_shared<NullDevice>());
        // 100 by 200 gives an aspect of 0.5, which turns the camera's half height of 5 into a half
        // width of 2.5. The positions and clip shares expected in the tests depend on these
        // numbers.
        renderer.SetDrawableSize(100, 200);
        camNode = engine.CreateNode("Main Camera");
        camera = camNode->AddComponent<Camera>();
        camera->orthographicSize = 5;  // sees x in [-2.5, 2.5], y in [-5, 5]
    }
    // Dereferences without a check, so it holds just as long as the renderer's current device is a
    // NullDevice.
    NullDevice& Device() { return *renderer.GetNullDevice(); }
    // At 4 pixels per unit the default 4x4 texture covers one world unit, centred on `pos`. The
    // node's name comes back as the label of its draw, which is how Labels() tells sprites apart.
    SpriteRenderer* AddSprite(const char* name, std::shared_ptr<Texture> tex, Vec3 pos = {}) {
        Node* n = engine.CreateNode(name);
        n->SetLocalPosition(pos);
        return n->AddComponent<SpriteRenderer>(Sprite::FromTexture(std::move(tex), 4));
    }
    std::vector<std::string> Labels() {
        std::vector<std::string> out;
        for (auto& d : Device().Draws()) out.push_back(d.label);
        return out;
    }
    void Frame() { engine.Frame(1.0f / 60); }

    Engine engine;
    Renderer& renderer;
    Node* camNode;
    Camera* camera;
};

TEST_F(RenderTest, DrawOrderFollowsSortingLayerThenOrderThenDepth) {
    int front = SortingLayers::Add("TestFront");
    int back = SortingLayers::Add("TestBack");
    // Moves TestBack ahead of Default, so its sprite is drawn first although it has the highest
    // order number, 9. TestFront keeps its place after Default.
    SortingLayers::PlaceBefore("TestBack", "Default");
    struct Case {
        const char* name;
        int layer;
        int order;
        float z;
    };
    // Each sprite has its own texture so no two merge into one draw.
    const Case cases[] = {
        {"front-0", front, 0, 0}, {"default-far", 0, 0, 5}, {"default-near", 0, 0, -5},
        {"default-2", 0, 2, 0},   {"back-9", back, 9, 0},   {"default-neg", 0, -1, 0},
    };
    for (auto& c : cases) {
        auto* s = AddSprite(c.name, MakeTexture(c.name), {0, 0, c.z});
        s->SetSortingLayerID(c.layer);
        s->SetSortingOrder(c.order);
    }
    Frame();
    // Layer decides first, then order: within Default that is -1, 0, 0, 2. The two sprites tied at
    // 0 are settled by depth, with z = 5 drawn before z = -5 so the nearer one lands on top.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"back-9", "default-neg", "default-far", "default-near",
                                                  "default-2", "front-0"}));
}

TEST_F(RenderTest, CullingMaskAndViewDecideWhatACameraDraws) {
    Layers::SetName(8, "TestHidden");
    AddSprite("visible", MakeTexture("a"));
    // x = 40 is far beyond the view's right edge at 2.5, so this sprite is rejected by position
    // while its layer passes the mask.
    AddSprite("outside", MakeTexture("b"), {40, 0, 0});
    auto* hidden = AddSprite("hidden", MakeTexture("c"));
    // The sprite sits in the middle of the view, so the layer is the one thing that can keep it
    // from being drawn.
    hidden->node().SetLayer(8);
    // Inverting the single-bit mask leaves every layer but TestHidden enabled.
    camera->cullingMask = ~Layers::Mask("TestHidden");
    Frame();
    EXPECT_EQ(Labels(), std::vector<std::string>{"visible"});
    EXPECT_TRUE(engine.FindObjectOfType<SpriteRenderer>()->IsVisible());
}

TEST_F(RenderTest, SpritesSharingATextureMergeIntoOneDraw) {
    auto shared = MakeTexture("shared");
    AddSprite("a", shared, {-1, 0, 0});
    AddSprite("b", shared, {1, 0, 0});
    AddSprite("c", MakeTexture("other"));
    Frame();
    ASSERT_EQ(Device().Draws().size(), 2u);
    // Two quads of 4 vertices and 6 indices each: 8 and 12. The sprite with the other texture
    // makes up the second draw.
    EXPECT_EQ(Device().Draws()[0].vertices.size(), 8u);
    EXPECT_EQ(Device().Draws()[0].indices.size(), 12u);
    // World placement is applied to the merged vertices: a 4 px sprite at 4 px per unit is 1 unit wide.
    EXPECT_FLOAT_EQ(Device().Draws()[0].vertices[0].position.x, -1.5f);
    // Vertex 4 is the first of the second quad. That sprite is centred at x = 1 and half a unit
    // wide to each side, so its left edge is 0.5, as the first one's is -1 - 0.5 = -1.5.
    EXPECT_FLOAT_EQ(Device().Draws()[0].vertices[4].position.x, 0.5f);
}

TEST_F(RenderTest, ReleasedTextureDrawsNothingAndStaysSafeToUse) {
    auto tex = MakeTexture("art");
    auto sprite = Sprite::FromTexture(tex, 4);
    Node* n = engine.CreateNode("art");
    n->AddComponent<SpriteRenderer>(sprite);
    AddSprite("other", MakeTexture("other"));
    Frame();
    EXPECT_EQ(Device().Draws().size(), 2u);
    // Both counts are taken after a frame has been drawn, so the release below is measured against
    // textures already in use.
    int live = Texture::LiveCount();
    size_t deviceLive = Device().LiveTextures();

    tex->Release();
    tex->Release();  // twice is harmless
    EXPECT_TRUE(tex->IsReleased());
    EXPECT_FALSE(sprite->Drawable());
    // Down by one, not two: the second Release must not count the texture again.
    EXPECT_EQ(Texture::LiveCount(), live - 1);
    EXPECT_EQ(Device().LiveTextures(), deviceLive - 1);
    tex->Update(0, 0, 1, 1, "\xff\xff\xff\xff");  // ignored
    Frame();
    // The node and its SpriteRenderer still exist and still refer to the sprite; the renderer
    // skips it because its texture is gone.
    EXPECT_EQ(Labels(), std::vector<std::string>{"other"});
}

TEST_F(RenderTest, KeywordsSelectShaderVariantsCompiledOnce) {
    auto shader =
        Shader::Create("Test/Keywords",
                       "in vec3 a_position; uniform mat4 eng_MatrixVP; uniform mat4 eng_MatrixM;\n"
                       "void main() { gl_Position = eng_MatrixVP * eng_MatrixM * vec4(a_position, 1.0); }",
                       "out vec4 c;\nvoid main() {\n#ifdef RED\nc = vec4(1,0,0,1);\n#else\nc = vec4(1);\n"
                       "#endif\n}");
    auto dev = renderer.Device();
    // An empty keyword list is a variant of its own, the one that takes the #else branch of the
    // fragment source.
    DeviceHandle plain = shader->Program(dev, {});
    DeviceHandle red = shader->Program(dev, {"RED"});
    EXPECT_NE(plain, 0u);
    EXPECT_NE(red, plain);
    // Asking again for the same keywords returns the same handle, which shows that the variant was
    // kept and not compiled anew.
    EXPECT_EQ(shader->Program(dev, {"RED"}), red);
    EXPECT_NE(shader->VariantSource(true, {"RED"}).find("#define RED 1"), std::string::npos);
    // rfind with position 0 can match at the start alone, so this is a "starts with" test. GLSL ES
    // wants #version ahead of everything else, so the keyword defines have to be inserted after
    // it.
    EXPECT_EQ(shader->VariantSource(true, {"RED"}).rfind("#version 300 es", 0), 0u);

    auto mat = std::make_shared<Material>(shader, "red stuff");
    mat->EnableKeyword("RED");
    mat->EnableKeyword("ALPHA");
    mat->EnableKeyword("RED");
    // The list is kept sorted and without duplicates: enabling RED, ALPHA, RED gives ALPHA, RED.
    // The order of enabling therefore does not show in the keywords.
    EXPECT_EQ(mat->Keywords(), (std::vector<std::string>{"ALPHA", "RED"}));
    mat->DisableKeyword("ALPHA");
    auto* s = AddSprite("keyworded", MakeTexture("k"));
    s->SetSharedMaterial(mat);
    Frame();
    ASSERT_EQ(Device().Draws().size(), 1u);
    EXPECT_EQ(Device().Draws()[0].shader, "Test/Keywords");
    // ALPHA was disabled before the frame, so the draw carries what the material holds at drawing
    // time.
    EXPECT_EQ(Device().Draws()[0].keywords, std::vector<std::string>{"RED"});
}

TEST_F(RenderTest, ShaderThatDoesNotCompileLogsOnceAndDrawsNothing) {
    auto broken = Shader::Create("Test/Broken", "no entry point", "none either");
    auto mat = std::make_shared<Material>(broken);
    auto* s = AddSprite("broken", MakeTexture("x"));
    s->SetSharedMaterial(mat);
    // The capture has to exist before the first frame, when the sprite is first drawn. Two frames
    // are run so that a message repeated on each one would be counted twice.
    LogCapture log;
    Frame();
    Frame();
    EXPECT_TRUE(Device().Draws().empty());
    EXPECT_EQ(log.Count("shader Test/Broken [] does not compile"), 1);
}

// The two sprites share texture and material and would merge into one draw, so whatever separates
// them here comes from the property block set on the first.
TEST_F(RenderTest, PropertyBlockIsReadChangedAndWrittenBackPerRenderer) {
    auto mat = std::make_shared<Material>(Shader::Find("Sprites/Default"), "shared");
    mat->SetFloat("_Level", 0.25f);
    mat->SetColor("_Color", Color(1, 1, 1, 1));
    auto tex = MakeTexture("t");
    auto* a = AddSprite("a", tex);
    auto* b = AddSprite("b", tex);
    a->SetSharedMaterial(mat);
    b->SetSharedMaterial(mat);

    MaterialPropertyBlock block;
    a->GetPropertyBlock(block);
    // Reading from a renderer that has no block yields an empty one, so the read, change, write
    // back sequence needs no special first case.
    EXPECT_TRUE(block.IsEmpty());
    block.SetFloat("_Level", 0.75f);
    block.SetColor("_Color", Color(1, 0, 0, 1));
    a->SetPropertyBlock(block);
    block.SetFloat("_Level", 0.9f);  // the renderer keeps its own copy

    MaterialPropertyBlock again;
    a->GetPropertyBlock(again);
    EXPECT_FLOAT_EQ(again.GetFloat("_Level"), 0.75f);
    Frame();
    // The block splits the batch: a has its own values, b the material's.
    ASSERT_EQ(Device().Draws().size(), 2u);
    // The sprites tie on layer, order and depth, and are expected in the order they were added.
    const RecordedDraw& da = Device().Draws()[0];
    const RecordedDraw& db = Device().Draws()[1];
    EXPECT_FLOAT_EQ(da.Uniform("_Level")->v[0], 0.75f);
    EXPECT_FLOAT_EQ(db.Uniform("_Level")->v[0], 0.25f);
    // Element 1 is the green channel: 0 in the block's red, 1 in the material's white.
    EXPECT_FLOAT_EQ(da.Uniform("_Color")->v[1], 0.0f);
    EXPECT_FLOAT_EQ(db.Uniform("_Color")->v[1], 1.0f);
    // The block overrides values for one renderer's draw and leaves the material itself untouched.
    EXPECT_FLOAT_EQ(mat->GetFloat("_Level"), 0.25f);

    // GetMaterial gives the renderer its own instance; the shared one is left alone.
    b->GetMaterial().SetFloat("_Level", 0.5f);
    EXPECT_FLOAT_EQ(mat->GetFloat("_Level"), 0.25f);
    // After GetMaterial the renderer's SharedMaterial is the new instance, so later changes to the
    // original no longer reach this renderer.
    EXPECT_NE(b->SharedMaterial(), mat);
}

TEST_F(RenderTest, DynamicMeshUploadsOnlyWhenChanged) {
    Node* n = engine.CreateNode("mesh");
    auto* mr = n->AddComponent<MeshRenderer>();
    auto mesh = mr->GetMesh();
    mesh->SetPositions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    // One colour for three vertices, on purpose: the missing ones are filled in when the mesh is
    // drawn.
    mesh->SetColors({Color::Red()});
    mesh->SetIndices({0, 1, 2});
    n->SetLocalPosition({0.5f, 0, 0});
    Frame();
    ASSERT_EQ(Device().Draws().size(), 1u);
    // The counter runs on from frame to frame, unlike the recorded draws. That is why an unchanged
    // second frame still expects 1 and the edit brings it to 2.
    EXPECT_EQ(Device().BufferUploads(), 1);
    const RecordedDraw& d = Device().Draws()[0];
    EXPECT_EQ(d.vertices.size(), 3u);
    EXPECT_EQ(d.vertices[0].color, PackColor(Color::Red()));
    EXPECT_EQ(d.vertices[1].color, 0xffffffffu);             // colours shorter than positions read white
    // Element 12 of a column-major 4x4 matrix is the x translation. The vertices stay as given, so
    // moving the node need not touch the mesh's buffer.
    EXPECT_FLOAT_EQ(d.Uniform("eng_MatrixM")->v[12], 0.5f);  // local vertices, the node's matrix

    Frame();
    EXPECT_EQ(Device().BufferUploads(), 1);
    mesh->Positions()[2].y = 2;
    // The position was written straight into the mesh's array, so the mesh has to be told before
    // it uploads again.
    mesh->MarkChanged();
    Frame();
    EXPECT_EQ(Device().BufferUploads(), 2);
    EXPECT_FLOAT_EQ(Device().Draws()[0].vertices[2].position.y, 2);

    LogCapture log;
    // Two of the three indices are valid, yet the whole mesh is left out of the frame and the bad
    // index is named in the log.
    mesh->SetIndices({0, 1, 7});
    Frame();
    EXPECT_TRUE(Device().Draws().empty());
    EXPECT_TRUE(log.Contains("mesh index 7 is past its 3 vertices"));
}

// A mesh's clip rectangle reaches the device as its share of the pass, cut to the view; one
// wholly outside the view is not drawn, and the bounds used for culling stay the mesh's.
TEST_F(RenderTest, AMeshClipRectangleReachesTheDeviceAsAShareOfThePass) {
    auto* mr = engine.CreateNode("mesh")->AddComponent<MeshRenderer>();
    mr->GetMesh()->SetPositions({{-2, -4, 0}, {-2, 4, 0}, {2, 4, 0}, {2, -4, 0}});
    mr->GetMesh()->SetIndices({0, 1, 2, 2, 3, 0});
    struct Case {
        std::optional<Rect> clip;
        bool drawn;
        std::optional<Rect> share;  // of the view, x in [-2.5, 2.5] and y in [-5, 5]
    };
    // A share is the clip's offset from the view's lower left corner divided by the view's 5 by 10
    // size. For the second row: x = (-0.5 + 2.5) / 5 = 0.4, y = (0 + 5) / 10 = 0.5, width 1 / 5 =
    // 0.2, height 2.5 / 10 = 0.25. The third spans x 1.5 to 5.5 and y -8 to -4; cut to the view it
    // keeps 1.5 to 2.5 and -5 to -4, which gives 0.8, 0, 0.2, 0.1.
    const Case cases[] = {
        {std::nullopt, true, std::nullopt},
        {Rect{-0.5f, 0, 1, 2.5f}, true, Rect{0.4f, 0.5f, 0.2f, 0.25f}},
        {Rect{1.5f, -8, 4, 4}, true, Rect{0.8f, 0, 0.2f, 0.1f}},  // cut at the view's edges
        {Rect{3, 0, 1, 1}, false, std::nullopt},                  // right of the view
    };
    for (const Case& c : cases) {
        // One renderer serves all rows, so each call replaces the previous clip, and the last row
        // shows a mesh that was drawn before dropping out.
        mr->SetClipRect(c.clip);
        Frame();
        auto draws = Device().DrawsMatching("mesh");
        ASSERT_EQ(draws.size(), c.drawn ? 1u : 0u);
        // Checked before the skip below, so it also covers the row in which nothing is drawn.
        EXPECT_EQ(mr->WorldBounds(), (Rect{-2, -4, 4, 8}));
        if (!c.drawn) continue;
        ASSERT_EQ(draws[0]->clip.has_value(), c.share.has_value());
        if (!c.share) continue;
        EXPECT_NEAR(draws[0]->clip->x, c.share->x, 1e-5f);
        EXPECT_NEAR(draws[0]->clip->y, c.share->y, 1e-5f);
        EXPECT_NEAR(draws[0]->clip->width, c.share->width, 1e-5f);
        EXPECT_NEAR(draws[0]->clip->height, c.share->height, 1e-5f);
    }
}

TEST_F(RenderTest, HookBeforeDrawingMayRenderAReflectionIntoAPooledTexture) {
    Node* reflNode = engine.CreateNode("Reflection Camera");
    auto* refl = reflNode->AddComponent<Camera>();
    refl->SetEnabled(false);  // renders only when asked
    auto tex = MakeTexture("surface");
    auto* surface = AddSprite("surface", tex);
    int hooks = 0;
    std::shared_ptr<RenderTexture> rt;
    // The hook runs while the main camera is preparing its own drawing and starts a second
    // camera's render from inside it, so the renderer has to cope with being entered again.
    surface->OnWillRenderObject.Connect(surface, [&](Camera& cam) {
        ++hooks;
        EXPECT_EQ(&cam, camera);
        rt = RenderTexture::GetTemporary(64, 32);
        refl->targetTexture = rt;
        refl->Render();
        refl->targetTexture = nullptr;
        // Given back within the hook, before the main camera's pass is recorded. The captured `rt`
        // still holds a reference, which keeps the object alive for the checks after the frame.
        RenderTexture::ReleaseTemporary(rt);
    });
    Frame();
    EXPECT_EQ(hooks, 1);  // once for the main camera; not again for the nested render
    ASSERT_TRUE(rt);
    // The reflection pass comes before the main camera's pass and draws the surface into the texture.
    const auto& passes = Device().Passes();
    auto rtPass = std::find_if(passes.begin(), passes.end(),
                               [&](const PassDesc& p) { return p.target == rt->Target(); });
    ASSERT_NE(rtPass, passes.end());
    EXPECT_EQ(rtPass->width, 64);
    EXPECT_EQ(rtPass->height, 32);
    ASSERT_EQ(Device().Draws().size(), 2u);
    EXPECT_EQ(Device().Draws()[0].target, rt->Target());
    // Target 0 is the screen.
    EXPECT_EQ(Device().Draws()[1].target, 0u);

    // The pool hands the same texture back for the same size, a new one for another size.
    auto again = RenderTexture::GetTemporary(64, 32);
    EXPECT_EQ(again, rt);
    auto other = RenderTexture::GetTemporary(64, 64);
    EXPECT_NE(other, rt);
    // Neither texture has been given back at this point, so this count includes the ones in use,
    // not just the idle ones.
    EXPECT_EQ(renderer.PooledTextures(), 2u);
}

// The screen is cleared once, when the first pass onto it begins, so a texture that a camera's
// hook renders comes before any of the frame's work on the screen; a camera that clears the
// whole game area is the clear.
TEST_F(RenderTest, TheScreenIsClearedOnceWhenItsFirstPassBegins) {
    auto* surface = AddSprite("surface", MakeTexture("surface"));
    Node* texNode = engine.CreateNode("Texture Camera");
    auto* texCamera = texNode->AddComponent<Camera>();
    texCamera->SetEnabled(false);
    std::shared_ptr<RenderTexture> rt = RenderTexture::Create(16, 16, "hooked");
    // The target is set just for the duration of the nested render and the camera is otherwise
    // disabled, so its pass can come from this hook alone.
    surface->OnWillRenderObject.Connect(surface, [&](Camera&) {
        texCamera->targetTexture = rt;
        texCamera->Render();
        texCamera->targetTexture = nullptr;
    });
    struct Case {
        const char* what;
        Camera::ClearFlags clear;
        Rect viewport;
        float drawableW;
        std::vector<std::string> passes;  // labels; the texture's pass is "Texture Camera"
    };
    // With the aspect fixed at 0.5, a 100x200 drawable is filled exactly and has no bars. At
    // 300x200 the game area is 100 wide with 100 of bar on each side, so the camera's clear no
    // longer covers the screen and a "letterbox" pass comes first. A half-width viewport or a
    // camera without a clear also leaves pixels uncovered, and there a "screen" pass does the
    // clearing.
    const Case cases[] = {
        {"a camera clearing it all",
         Camera::ClearFlags::SolidColor,
         {0, 0, 1, 1},
         100,
         {"Texture Camera", "Main Camera", "overlay"}},
        {"a camera over half of it",
         Camera::ClearFlags::SolidColor,
         {0, 0, 0.5f, 1},
         100,
         {"Texture Camera", "screen", "Main Camera", "overlay"}},
        {"a camera that does not clear",
         Camera::ClearFlags::Nothing,
         {0, 0, 1, 1},
         100,
         {"Texture Camera", "screen", "Main Camera", "overlay"}},
        {"a letterboxed window",
         Camera::ClearFlags::SolidColor,
         {0, 0, 1, 1},
         300,
         {"Texture Camera", "letterbox", "Main Camera", "overlay"}},
    };
    renderer.SetFixedAspect(0.5f);
    // Draws nothing, but being registered is enough to give the frame an "overlay" pass.
    struct Overlay : ScreenOverlay {
        int OverlayOrder() const override { return 0; }
        void DrawOverlay(DrawList&) override {}
    } overlay;
    // Registered by address under the camera as its key. The overlay is a local of this test, so
    // it has to be removed before the test ends and before the engine goes.
    renderer.AddOverlay(camera, &overlay);
    for (const Case& c : cases) {
        camera->clearFlags = c.clear;
        camera->viewport = c.viewport;
        renderer.SetDrawableSize(int(c.drawableW), 200);
        Frame();
        std::vector<std::string> labels;
        // A pass may have no label, and building a std::string from a null pointer is undefined.
        for (const PassDesc& p : Device().Passes()) labels.emplace_back(p.label ? p.label : "");
        EXPECT_EQ(labels, c.passes) << c.what;
    }
    // Nothing on the screen at all: it is still cleared.
    camera->SetEnabled(false);
    // The drawable is still 300 wide from the last row, which is why a letterbox pass is expected
    // as well. With the main camera off its hook does not run, so there is no texture pass either.
    renderer.RemoveOverlay(camera);
    Frame();
    ASSERT_EQ(Device().Passes().size(), 2u);
    EXPECT_STREQ(Device().Passes()[0].label, "letterbox");
    EXPECT_STREQ(Device().Passes()[1].label, "screen");
}

// A texture given back stays pooled for two seconds of unscaled time, at any frame rate, and is
// freed after that unless somebody asks for its size again.
TEST_F(RenderTest, APooledTextureLastsTwoSecondsAtAnyFrameRate) {
    // At 30 fps this is 57 frames and then 6 more; at 240 fps, 456 and then 48. Both add up to 1.9
    // s and 2.1 s, so a limit counted in frames would fail at one of the rates.
    for (float fps : {30.0f, 240.0f}) {
        auto rt = RenderTexture::GetTemporary(32, 32);
        // `rt` goes on holding a reference through the checks, so the pool's count depends on the
        // time since the return and not on who still points at the texture.
        RenderTexture::ReleaseTemporary(rt);
        size_t frames = size_t(std::lround(1.9f * fps));
        for (size_t i = 0; i < frames; ++i) engine.Frame(1.0f / fps);
        EXPECT_EQ(renderer.PooledTextures(), 1u) << fps << " fps, 1.9 s";
        for (size_t i = 0; i < size_t(std::lround(0.2f * fps)); ++i) engine.Frame(1.0f / fps);
        EXPECT_EQ(renderer.PooledTextures(), 0u) << fps << " fps, 2.1 s";
    }
}

// Leaving a screen frees the render textures it gave back on the next update, not two seconds on
// when the next screen has made its own beside them; one still in use stays.
TEST_F(RenderTest, ASceneSwitchFreesThePooledTexturesGivenBack) {
    // The scenes build nothing; they exist so that a switch can take place.
    engine.Scenes().Register(0, SceneDef{"A", [](Scene&) {}});
    engine.Scenes().Register(1, SceneDef{"B", [](Scene&) {}});
    engine.Scenes().LoadScene(0);
    Frame();
    auto given = RenderTexture::GetTemporary(32, 32);
    auto held = RenderTexture::GetTemporary(64, 64);
    RenderTexture::ReleaseTemporary(given);
    // An ordinary frame in between shows that the switch, not the mere passing of an update, is
    // what frees the texture.
    Frame();
    EXPECT_EQ(renderer.PooledTextures(), 2u) << "kept while the scene stays";
    engine.Scenes().LoadScene(1);
    Frame();
    EXPECT_EQ(renderer.PooledTextures(), 1u);
    // `held` was not given back, so it survives the switch and is the one texture left in the
    // pool.
    EXPECT_EQ(renderer.TemporariesInUse(), 1u);
    // `given` still keeps the old object alive, so a new texture cannot happen to get the same
    // address and the comparison means something.
    EXPECT_NE(RenderTexture::GetTemporary(32, 32), given) << "the one given back is gone from the pool";
}

TEST_F(RenderTest, LetterboxKeepsThePhoneAspectCentred) {
    struct Case {
        int w, h;
        Rect area;
    };
    // The aspect is 540 / 960 = 0.5625. At 1200x960 the height limits: 960 * 0.5625 = 540 wide,
    // leaving (1200 - 540) / 2 = 330 on each side. At 540x1200 the width limits: 540 / 0.5625 =
    // 960 high, leaving 120 above and below.
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},      // the phone's own shape
        {1200, 960, {330, 0, 540, 960}},   // wide: bars left and right
        {540, 1200, {0, 120, 540, 960}},   // tall: bars top and bottom
        {1080, 1920, {0, 0, 1080, 1920}},  // high-DPI drawable of the same window
    };
    renderer.SetFixedAspect(540.0f / 960.0f);
    for (auto& c : cases) {
        renderer.SetDrawableSize(c.w, c.h);
        EXPECT_EQ(renderer.GameArea(), c.area) << c.w << "x" << c.h;
    }
    renderer.SetDrawableSize(1200, 960);
    // Top-left drawable pixels to game-area pixels from the bottom left.
    EXPECT_EQ(renderer.DrawableToScreen({330, 960}), (Vec2{0, 0}));
    // x = 600 - 330 = 270. y = 0 is the top of the drawable, which is 960 when counted from the
    // bottom.
    EXPECT_EQ(renderer.DrawableToScreen({600, 0}), (Vec2{270, 960}));
    // A high-DPI window: window units are half the drawable's pixels.
    renderer.SetDrawableSize(1080, 1920);
    // The scale is 1080 / 540 = 2, so the point becomes (540, 960) in the drawable; flipping y
    // gives 1920 - 960 = 960.
    EXPECT_EQ(renderer.WindowToScreen({270, 480}, 540, 960), (Vec2{540, 960}));
    Frame();
    ASSERT_FALSE(Device().Passes().empty());
    renderer.SetDrawableSize(1200, 960);
    Frame();
    EXPECT_STREQ(Device().Passes()[0].label, "letterbox");
    // The pass after the bars belongs to the camera and starts at the game area's left edge, not
    // at the drawable's.
    EXPECT_EQ(Device().Passes()[1].x, 330);
}

TEST_F(RenderTest, CameraMapsBetweenWorldAndScreen) {
    camNode->SetLocalPosition({1, 2, 0});
    renderer.SetDrawableSize(100, 200);
    // The camera's own position maps to the middle of the 100x200 screen.
    Vec2 s = camera->WorldToScreenPoint({1, 2});
    EXPECT_NEAR(s.x, 50, 1e-3);
    EXPECT_NEAR(s.y, 100, 1e-3);
    // The top right corner lies half a view from the centre: 1 + 2.5 = 3.5 and 2 + 5 = 7.
    Vec2 w = camera->ScreenToWorldPoint({100, 200});
    EXPECT_NEAR(w.x, 3.5f, 1e-4);
    EXPECT_NEAR(w.y, 7, 1e-4);
    EXPECT_EQ(Camera::Main(), camera);
}

class ParticleTest : public RenderTest {
protected:
    // With a parent the effect goes on a child node, so that calls on the parent's effect can
    // reach it; with null it stands on its own.
    ParticleSystem* Make(Node* parent, ParticleSystem::Settings s) {
        Node* n = parent ? parent->CreateChild("child") : engine.CreateNode("fx");
        return n->AddComponent<ParticleSystem>(std::move(s));
    }
};

TEST_F(ParticleTest, PlayStopAndClearWithChildren) {
    ParticleSystem::Settings s;
    s.loop = false;
    s.duration = 0.5f;
    s.rate = 0;
    // One burst of five at time 0 with a rate of 0 makes the counts exact, and the lifetime of 1 s
    // outlasts the few frames run here.
    s.bursts = {{0, 5}};
    s.lifetimeMin = s.lifetimeMax = 1;
    s.playOnAwake = false;
    auto* parent = Make(nullptr, s);
    auto* child = Make(&parent->node(), s);
    Frame();
    EXPECT_FALSE(parent->IsAlive());
    // Called on the parent alone; the child's five particles show that playing includes children
    // by default.
    parent->Play();
    Frame();
    EXPECT_EQ(parent->ParticleCount(), 5);
    EXPECT_EQ(child->ParticleCount(), 5);
    EXPECT_TRUE(parent->IsAlive());

    parent->Stop(false);  // emission stops; the particles live on, and so does the child
    EXPECT_FALSE(parent->IsEmitting());
    // Asks about this effect without its children, so the child's particles cannot make the answer
    // true.
    EXPECT_TRUE(parent->IsAlive(false));
    Frame();
    ASSERT_EQ(Device().Draws().size(), 1u);  // both effects share the dot picture: one draw
    // Five particles from each effect, four vertices per particle: 40.
    EXPECT_EQ(Device().Draws()[0].vertices.size(), 40u);

    parent->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
    // Checked before another frame runs: clearing takes effect within the call.
    EXPECT_EQ(parent->ParticleCount(), 0);
    EXPECT_EQ(child->ParticleCount(), 0);
    EXPECT_FALSE(parent->IsAlive());
    Frame();
    EXPECT_TRUE(Device().Draws().empty());
}

// Emission lasts 0.2 s and the last particles live 0.3 s more, so all is over after about 0.5 s.
// The first check comes after 11 frames, about 0.18 s, while it still emits; the second after 41
// frames, about 0.68 s.
TEST_F(ParticleTest, AParticleEffectDiesOnItsOwnAfterItsDuration) {
    ParticleSystem::Settings s;
    s.loop = false;
    s.duration = 0.2f;
    s.rate = 50;
    s.lifetimeMin = s.lifetimeMax = 0.3f;
    s.gravity = {0, -10};
    auto* fx = Make(nullptr, s);
    Frame();  // starts (play on awake)
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(fx->IsAlive());
    EXPECT_GT(fx->ParticleCount(), 0);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FALSE(fx->IsAlive());
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_EQ(fx->ParticleCount(), 0);
}

TEST(ImageDecodeTest, RejectsWhatIsNotAPicture) {
    const uint8_t junk[] = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
    auto r = DecodeImage(junk, sizeof junk);
    EXPECT_FALSE(r.Ok());
    // Empty input comes back as a failed result too, so a caller with no data needs no separate
    // path.
    EXPECT_FALSE(DecodeImage(nullptr, 0).Ok());
}

}  // namespace

TEST(DrawListTint, TintedColoursAreTheChannelsTimesTheTintRounded) {
    auto device = std::make_shared<NullDevice>();
    // This test has no Engine to set a device up, so it installs one globally and has to take it
    // away again at its end, or later tests would start with it.
    SetCurrentDevice(device);
    std::vector<Vertex> v(256 * 4);
    // Red and blue count up, green counts down, and alpha is c * 7 modulo 256. As 7 is odd, that
    // last one also passes through all 256 values; c = 37, for instance, gives 259 - 256 = 3.
    for (uint32_t c = 0; c < 256; ++c)  // every channel value, in every channel
        for (int q = 0; q < 4; ++q)
            v[c * 4 + q].color = c | ((255 - c) << 8) | (c << 16) | ((c * 7 & 255) << 24);
    // Besides plain fractions these include factors above 1 and below 0, whose products leave the
    // 0 to 1 range and must be clamped.
    const Color tints[] = {
        {1, 1, 1, 0.5f}, {0.78f, 0.78f, 0.78f, 1}, {0, 0.25f, 1, 0.9f}, {2, 1.5f, 1, 1}, {-1, 0, 1, 0.333f}};
    for (const Color& tint : tints) {
        DrawList list;
        // The device is shared by all the tints, and a new frame drops the draws recorded before,
        // so exactly one is expected each round.
        device->BeginFrame(16, 16);
        device->BeginPass({});
        list.Begin(device, Mat4::Identity(), 0);
        DrawItem item;
        // The item points into `v` without owning it. The tint must be applied to the copy that is
        // drawn, since `v` supplies the expected values below and is used again for the next tint.
        item.vertices = v.data();
        item.vertexCount = uint32_t(v.size());
        item.tint = tint;
        list.Add(item);
        list.Flush();
        ASSERT_EQ(device->Draws().size(), 1u);
        const auto& drawn = device->Draws()[0].vertices;
        ASSERT_EQ(drawn.size(), v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            Color want = UnpackColor(v[i].color) * tint, got = UnpackColor(drawn[i].color);
            // Each pair is the wanted and the drawn channel. Rounding to the nearest of 255 steps
            // is off by half a step at most, hence 0.5 / 255 plus a little for float error: 255 *
            // 0.78 = 198.9 is stored as 199, whereas cutting it to 198 would be off by 0.9 of a
            // step and fail.
            for (auto [w, g] : {std::pair{want.r, got.r}, {want.g, got.g}, {want.b, got.b}, {want.a, got.a}})
                ASSERT_NEAR(g, Clamp01(w), 0.5f / 255 + 1e-6f) << "vertex " << i << " tint " << tint.r;
        }
    }
    SetCurrentDevice(nullptr);
}
