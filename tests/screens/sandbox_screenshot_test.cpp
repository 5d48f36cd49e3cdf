// The UI sandbox drawn by the GL device on llvmpipe, compared with its reference picture.
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/resources/Resources.h"
#include "engine/ui/UI.h"
#include "game/scenes/UiSandbox.h"
#include "game/screens/LabelFill.h"
#include "tests/TestNeeds.h"
#include "tests/render/GlContext.h"
#include "tests/render/Golden.h"

using namespace eng;

namespace {

TEST(SandboxScreenshotTest, TheSandboxLooksAsItShould) {
    testgl::Context gl(540, 960);
    BAR_NEED(gl.Ok()) << "no GLES 3 context: " << SDL_GetError();
    Resources::SetRoot(BAR_TEST_ASSET_ROOT);
    FontLibrary::Get().Reset();
    GlyphAtlas::Get().Reset();
    Random::Looks().Seed(7);  // the bubbles land in the same places every run
    LogCapture log;
    {
        Engine engine;
        auto& renderer = engine.GetSystem<Renderer>();
        renderer.SetDevice(CreateGlDevice());
        renderer.SetDrawableSize(gl.Width(), gl.Height());
        engine.Scenes().Register(UiSandbox::kBuildIndex, UiSandbox::Definition());
        engine.Scenes().LoadScene(UiSandbox::kBuildIndex);
        for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60);  // one second: the label is half filled
        auto px = gl.Read();
        EXPECT_TRUE(
            testgl::MatchesGolden(px, gl.Width(), gl.Height(),
                                  std::string(BAR_SOURCE_ROOT) + "/tests/screens/golden/ui_sandbox.png"));
        // The label fill completes and starts again, the looks keep changing.
        auto* label = engine.FindObjectOfType<LabelFill>();
        ASSERT_TRUE(label);
        float highest = 0;
        bool restarted = false;
        for (int i = 0; i < 150; ++i) {
            engine.Frame(1.0f / 60);
            highest = std::max(highest, label->FillValue());
            restarted = restarted || (highest == 1 && label->FillValue() < 0.5f);
        }
        EXPECT_EQ(highest, 1);
        EXPECT_TRUE(restarted);
        // No missing pictures, no missing glyphs, no GL errors.
        EXPECT_FALSE(log.Contains("characters no font has"));
        EXPECT_FALSE(log.Contains("RES: "));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    FontLibrary::Get().Reset();
    Resources::SetRoot("");
}

}  // namespace
