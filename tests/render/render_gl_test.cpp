// The GLES 3 device on Mesa's llvmpipe: what the renderer draws lands on the right pixels.
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "tests/TestNeeds.h"
#include "tests/render/GlContext.h"

using namespace eng;

namespace {

std::shared_ptr<Texture> Solid(Color c, const char* name) {
    std::vector<uint8_t> px(8 * 8 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = uint8_t(c.r * 255);
        px[i + 1] = uint8_t(c.g * 255);
        px[i + 2] = uint8_t(c.b * 255);
        px[i + 3] = uint8_t(c.a * 255);
    }
    return Texture::Create(8, 8, TextureFormat::RGBA8, px.data(), name);
}

using testgl::At;
using testgl::Rgb;
::testing::AssertionResult Near(Rgb a, Rgb b, int tol = 8) {
    return testgl::NearPixel(a, b, tol);
}

TEST(RenderGlTest, SpritesMeshesAndARenderTextureLandWhereTheyShould) {
    testgl::Context gl(200, 200);
    BAR_NEED(gl.Ok()) << "no GLES 3 context: " << SDL_GetError();
    {
        Engine engine;
        auto& renderer = engine.GetSystem<Renderer>();
        renderer.SetDevice(CreateGlDevice());
        renderer.SetDrawableSize(gl.Width(), gl.Height());

        Node* camNode = engine.CreateNode("Main Camera");
        auto* cam = camNode->AddComponent<Camera>();
        cam->orthographicSize = 5;  // 20 px per unit
        cam->backgroundColor = Color(0, 0, 1, 1);

        // A red square (1 unit = 8 px at 8 px per unit) scaled to 2 units, left of centre.
        Node* red = engine.CreateNode("red");
        red->SetLocalPosition({-2.5f, 2.5f, 0});
        red->SetLocalScale({2, 2});
        red->AddComponent<SpriteRenderer>(Sprite::FromTexture(Solid(Color::Red(), "red"), 8));

        // A green mesh quad right of centre, in local space around its node.
        Node* meshNode = engine.CreateNode("mesh");
        meshNode->SetLocalPosition({2.5f, 2.5f, 0});
        auto* mr = meshNode->AddComponent<MeshRenderer>();
        mr->GetMesh()->SetPositions({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
        mr->GetMesh()->SetColors(std::vector<Color>(4, Color(0, 1, 0, 1)));
        mr->GetMesh()->SetIndices({0, 1, 2, 2, 3, 0});
        mr->SetSharedMaterial(std::make_shared<Material>(Shader::Find("Unlit/Color")));

        // A yellow sprite seen only by an off-screen camera; what it draws is shown below.
        Layers::SetName(9, "TestOffscreen");
        Node* yellow = engine.CreateNode("yellow");
        yellow->SetLayer(9);
        yellow->SetLocalPosition({100, 0, 0});
        yellow->AddComponent<SpriteRenderer>(Sprite::FromTexture(Solid(Color(1, 1, 0, 1), "yellow"), 8));
        cam->cullingMask = ~Layers::Mask("TestOffscreen");
        Node* rtCamNode = engine.CreateNode("rt camera");
        rtCamNode->SetLocalPosition({100, 0, 0});
        auto* rtCam = rtCamNode->AddComponent<Camera>();
        rtCam->orthographicSize = 0.5f;
        rtCam->depth = -1;
        rtCam->cullingMask = Layers::Mask("TestOffscreen");
        auto rt = RenderTexture::GetTemporary(32, 32);
        rtCam->targetTexture = rt;
        Node* shown = engine.CreateNode("shown");
        shown->SetLocalPosition({0, -2.5f, 0});
        shown->AddComponent<SpriteRenderer>(Sprite::FromTexture(rt->ColorTexture(), 16));

        engine.Frame(1.0f / 60);
        auto px = gl.Read();
        int w = gl.Width();
        EXPECT_TRUE(Near(At(px, w, 50, 50), {255, 0, 0}));      // red square
        EXPECT_TRUE(Near(At(px, w, 150, 50), {0, 255, 0}));     // mesh
        EXPECT_TRUE(Near(At(px, w, 100, 150), {255, 255, 0}));  // the render texture's picture
        EXPECT_TRUE(Near(At(px, w, 5, 195), {0, 0, 255}));      // the camera's clear colour
        EXPECT_TRUE(Near(At(px, w, 100, 100), {0, 0, 255}));

        // Freed art draws nothing from the next frame on.
        red->GetComponent<SpriteRenderer>()->GetSprite()->GetTexture()->Release();
        engine.Frame(1.0f / 60);
        px = gl.Read();
        EXPECT_TRUE(Near(At(px, w, 50, 50), {0, 0, 255}));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// A clipped mesh touches only the pixels of its rectangle, and what is drawn after it is not cut.
TEST(RenderGlTest, AClippedMeshDrawsOnlyInsideItsRectangle) {
    testgl::Context gl(100, 100);
    BAR_NEED(gl.Ok()) << "no GLES 3 context: " << SDL_GetError();
    {
        Engine engine;
        auto& renderer = engine.GetSystem<Renderer>();
        renderer.SetDevice(CreateGlDevice());
        renderer.SetDrawableSize(gl.Width(), gl.Height());
        auto* cam = engine.CreateNode("Main Camera")->AddComponent<Camera>();
        cam->orthographicSize = 5;  // 10 px per unit, x and y in [-5, 5]
        cam->backgroundColor = Color(0, 0, 1, 1);
        auto square = [&](const char* name, Color c, float half, int order) {
            auto* mr = engine.CreateNode(name)->AddComponent<MeshRenderer>();
            mr->GetMesh()->SetPositions(
                {{-half, -half, 0}, {-half, half, 0}, {half, half, 0}, {half, -half, 0}});
            mr->GetMesh()->SetColors(std::vector<Color>(4, c));
            mr->GetMesh()->SetIndices({0, 1, 2, 2, 3, 0});
            mr->SetSharedMaterial(std::make_shared<Material>(Shader::Find("Unlit/Color")));
            mr->SetSortingOrder(order);
            return mr;
        };
        // Over the whole view, kept to x in [-2, 1] and y in [-1, 3]: pixels 30..60 across and,
        // from the top, 20..60 down.
        square("clipped", Color(0, 1, 0, 1), 5, 0)->SetClipRect(Rect{-2, -1, 3, 4});
        square("after", Color(1, 0, 0, 1), 0.5f, 1)->node().SetLocalPosition({4, -4, 0});
        engine.Frame(1.0f / 60);
        auto px = gl.Read();
        int w = gl.Width();
        for (auto [x, y] : {std::pair{31, 21}, {58, 21}, {31, 58}, {58, 58}, {45, 40}})
            EXPECT_TRUE(Near(At(px, w, x, y), {0, 255, 0})) << x << "," << y;
        for (auto [x, y] : {std::pair{28, 40}, {62, 40}, {45, 18}, {45, 62}, {5, 5}})
            EXPECT_TRUE(Near(At(px, w, x, y), {0, 0, 255})) << x << "," << y;
        EXPECT_TRUE(Near(At(px, w, 90, 90), {255, 0, 0})) << "the next draw has the whole view again";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// The frames the GPU holds: each frame's fence tells when it is finished, in order, and waiting
// for one leaves it finished; the open frame is never reported finished.
TEST(RenderGlTest, FencesTellWhichFramesTheGpuHasFinished) {
    testgl::Context gl(64, 64);
    BAR_NEED(gl.Ok()) << "no GLES 3 context: " << SDL_GetError();
    auto device = CreateGlDevice();
    EXPECT_EQ(device->CurrentFrame(), 0u);
    for (uint64_t f = 1; f <= 20; ++f) {
        device->BeginFrame(64, 64);
        PassDesc pass;
        pass.width = pass.height = 64;
        pass.clearColor = true;
        device->BeginPass(pass);
        EXPECT_EQ(device->CurrentFrame(), f);
        EXPECT_LT(device->FinishedFrame(), f) << "the open frame";
        device->EndFrame();
        uint64_t finished = device->FinishedFrame();
        EXPECT_LE(finished, f);
        if (f > 2) {
            device->WaitForFrame(f - 2);
            EXPECT_GE(device->FinishedFrame(), f - 2);
        }
        EXPECT_GE(device->FinishedFrame(), finished) << "never goes back";
    }
    glFinish();
    EXPECT_EQ(device->FinishedFrame(), 20u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
