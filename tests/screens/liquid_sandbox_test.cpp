// The liquid sandbox drawn by the GL device on llvmpipe, whose liquid mirrors what stands above
// its surface: the mirror image shows just under the surface and fades out with depth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/resources/Resources.h"
#include "engine/ui/UI.h"
#include "game/liquid/RippleSurface.h"
#include "game/scenes/LiquidSandbox.h"
#include "tests/TestNeeds.h"
#include "tests/render/GlContext.h"
#include "tests/render/Golden.h"

using namespace eng;

namespace {

// The mean difference of two pictures over the rows [y0, y1) and the columns [x0, x1).
double MeanDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int w, int x0,
                      int x1, int y0, int y1) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            testgl::Rgb p = testgl::At(a, w, x, y), q = testgl::At(b, w, x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            ++n;
        }
    return n ? sum / n : 0;
}

TEST(LiquidSandboxTest, TheLiquidMirrorsWhatStandsAboveItsSurface) {
    testgl::Context gl(540, 960);
    BAR_NEED(gl.Ok()) << "no GLES 3 context: " << SDL_GetError();
    Resources::SetRoot(BAR_TEST_ASSET_ROOT);
    FontLibrary::Get().Reset();
    GlyphAtlas::Get().Reset();
    Random::Looks().Seed(7);  // the ripples come at the same times every run
    LogCapture log;
    {
        Engine engine;
        auto& renderer = engine.GetSystem<Renderer>();
        renderer.SetDevice(CreateGlDevice());
        renderer.SetDrawableSize(gl.Width(), gl.Height());
        engine.Scenes().Register(LiquidSandbox::kBuildIndex, LiquidSandbox::Definition());
        engine.Scenes().LoadScene(LiquidSandbox::kBuildIndex);
        for (int i = 0; i < 90; ++i) engine.Frame(1.0f / 60);
        auto* body = engine.FindObjectOfType<RippleSurfaceKit::RippleSurface>();
        ASSERT_TRUE(body);
        ASSERT_TRUE(body->RenderReflection());
        ASSERT_TRUE(body->ReflectionRenderTexture());
        EXPECT_FALSE(body->RefractionRenderTexture()) << "the sandbox refracts nothing";
        auto mirrored = gl.Read();
        EXPECT_TRUE(testgl::MatchesGolden(
            mirrored, gl.Width(), gl.Height(),
            std::string(BAR_SOURCE_ROOT) + "/tests/screens/golden/liquid_reflection.png"));

        // The same moment without the mirror image in the shader: the liquid itself.
        for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>())
            if (r->SharedMaterial() && r->SharedMaterial()->IsKeywordEnabled("Water2D_Reflection"))
                r->SharedMaterial()->DisableKeyword("Water2D_Reflection");
        engine.Frame(0);
        auto plain = gl.Read();

        Camera* cam = Camera::Main();
        ASSERT_TRUE(cam);
        float top = body->node().Position().y + body->WaterSize().y * 0.5f;
        int surface = gl.Height() - int(std::lround(cam->WorldToScreenPoint({0, top}).y));
        const int x0 = 200, x1 = 340;  // inside the glass
        EXPECT_GT(MeanDifference(mirrored, plain, gl.Width(), x0, x1, surface + 4, surface + 70), 20)
            << "just under the surface at row " << surface << " the mirror image shows";
        EXPECT_LT(MeanDifference(mirrored, plain, gl.Width(), x0, x1, surface + 150, surface + 220), 1)
            << "deeper down it has faded out";
        EXPECT_FALSE(log.Contains("RES: "));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    FontLibrary::Get().Reset();
    Resources::SetRoot("");
}

// The liquid body is far wider than its glass: both its layers are drawn cut to the glass's
// picture, in whose box the cavity mask lies, and nothing else is cut.
TEST(LiquidSandboxTest, TheLiquidIsDrawnOnlyOverItsGlass) {
    Resources::SetRoot(BAR_TEST_ASSET_ROOT);
    {
        Engine engine;
        auto& renderer = engine.GetSystem<Renderer>();
        renderer.SetDevice(std::make_shared<NullDevice>());
        renderer.SetDrawableSize(540, 960);
        engine.Scenes().Register(LiquidSandbox::kBuildIndex, LiquidSandbox::Definition());
        engine.Scenes().LoadScene(LiquidSandbox::kBuildIndex);
        for (int i = 0; i < 10; ++i) engine.Frame(1.0f / 60);
        SpriteRenderer* picture = nullptr;
        for (SpriteRenderer* r : engine.FindObjectsOfType<SpriteRenderer>())
            if (r->node().Name() == "Glass Picture") picture = r;
        Camera* cam = Camera::Main();
        ASSERT_TRUE(picture && cam);
        Rect glass = picture->WorldBounds(), view = cam->ViewRect();
        int clipped = 0;
        for (const RecordedDraw& d : renderer.GetNullDevice()->Draws()) {
            if (d.target != 0) continue;
            if (d.label != "Liquid" && d.label != "Liquid Back") {
                EXPECT_FALSE(d.clip) << d.label;
                continue;
            }
            ASSERT_TRUE(d.clip) << d.label;
            ++clipped;
            EXPECT_NEAR(d.clip->x, (glass.x - view.x) / view.width, 1e-4f) << d.label;
            EXPECT_NEAR(d.clip->y, (glass.y - view.y) / view.height, 1e-4f) << d.label;
            EXPECT_NEAR(d.clip->width, glass.width / view.width, 1e-4f) << d.label;
            EXPECT_NEAR(d.clip->height, glass.height / view.height, 1e-4f) << d.label;
        }
        EXPECT_EQ(clipped, 2);
    }
    Resources::SetRoot("");
}

}  // namespace
