// The canvas drawn by the GL device: stencil clipping of rotated content, mirrored pictures,
// group alpha and text, checked on the pixels llvmpipe produces.
#include <gtest/gtest.h>

#include "tests/TestNeeds.h"
#include "tests/render/GlContext.h"
#include "tests/ui/UiFixture.h"

using namespace eng;

namespace {

using testgl::Rgb;

class UiGlTest : public ::testing::Test {
protected:
    Rgb At(int x, int y) const { return testgl::At(px, w, x, y); }  // y from the top
    std::vector<unsigned char> px;
    int w = 0;
};

::testing::AssertionResult Near(Rgb a, Rgb b, int tol = 12) {
    return testgl::NearPixel(a, b, tol);
}

TEST_F(UiGlTest, RotatedMasksClipMirroredPicturesDrawAndGroupsFade) {
    testgl::Context gl(200, 200);
    BAR_NEED(gl.Ok()) << "no GLES 3 context: " << SDL_GetError();
    {
        Engine engine;
        auto& renderer = engine.GetSystem<Renderer>();
        renderer.SetDevice(CreateGlDevice());
        renderer.SetDrawableSize(gl.Width(), gl.Height());
        renderer.clearColor = Color::Black();
        Node* root = engine.CreateNode("Canvas");
        root->AddComponent<Canvas>();  // one unit per pixel, origin at the centre
        auto element = [&](Node* parent, Vec2 centre, Vec2 size) {
            Node* n = parent->CreateChild("e");
            auto* rt = n->AddComponent<RectTransform>();
            rt->SetSizeDelta(size);
            rt->SetAnchoredPosition(centre);
            return n;
        };
        // A 60 x 60 mask turned 45 degrees at (-50, 50) holding a red square far bigger than it.
        Node* mask = element(root, {-50, 50}, {60, 60});
        mask->SetLocalRotation(45);
        mask->AddComponent<Image>();
        mask->AddComponent<Mask>()->showMaskGraphic = false;
        element(mask, {0, 0}, {400, 400})->AddComponent<Image>()->SetColor(Color::Red());

        // A picture half green, half blue, drawn as is at (50, 50) and mirrored at (50, -50).
        std::vector<uint8_t> tex(2 * 1 * 4);
        const uint8_t left[4] = {0, 255, 0, 255}, right[4] = {0, 0, 255, 255};
        std::copy_n(left, 4, tex.data());
        std::copy_n(right, 4, tex.data() + 4);
        auto t = Texture::Create(2, 1, TextureFormat::RGBA8, tex.data(), "halves");
        t->SetFilter(FilterMode::Point);
        auto sprite = Sprite::FromTexture(t);
        element(root, {50, 50}, {60, 40})->AddComponent<Image>(sprite);
        Node* mirrored = element(root, {50, -50}, {60, 40});
        mirrored->AddComponent<Image>(sprite);
        mirrored->SetLocalScale({-1, 1});

        // White under a group at half alpha over black.
        Node* group = element(root, {-50, -50}, {40, 40});
        group->AddComponent<CanvasGroup>()->alpha = 0.5f;
        element(group, {0, 0}, {40, 40})->AddComponent<Image>();

        engine.Frame(1.0f / 60);
        px = gl.Read();
        w = gl.Width();
        // Screen (top-left origin): the mask's centre is at (50, 50).
        EXPECT_TRUE(Near(At(50, 50), {255, 0, 0}));
        EXPECT_TRUE(Near(At(50, 12), {255, 0, 0}));  // along the diamond's vertical diagonal (42 px)
        EXPECT_TRUE(Near(At(24, 24), {0, 0, 0}));    // inside the square's bounds, outside the diamond
        EXPECT_TRUE(Near(At(76, 76), {0, 0, 0}));
        EXPECT_TRUE(Near(At(5, 5), {0, 0, 0}));       // the red square was clipped everywhere else
        EXPECT_TRUE(Near(At(135, 50), {0, 255, 0}));  // the picture: green on the left
        EXPECT_TRUE(Near(At(165, 50), {0, 0, 255}));
        EXPECT_TRUE(Near(At(135, 150), {0, 0, 255}));  // mirrored: blue on the left
        EXPECT_TRUE(Near(At(165, 150), {0, 255, 0}));
        EXPECT_TRUE(Near(At(50, 150), {128, 128, 128}, 3));  // half of white over black
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(UiGlTest, TextInEveryLanguageInksItsBox) {
    testgl::Context gl(400, 200);
    BAR_NEED(gl.Ok()) << "no GLES 3 context: " << SDL_GetError();
    BAR_NEED(testui::UseAssetFonts()) << "fonts are not in " << BAR_TEST_ASSET_ROOT;
    {
        Engine engine;
        auto& renderer = engine.GetSystem<Renderer>();
        renderer.SetDevice(CreateGlDevice());
        renderer.SetDrawableSize(gl.Width(), gl.Height());
        renderer.clearColor = Color::Black();
        Node* root = engine.CreateNode("Canvas");
        root->AddComponent<Canvas>();
        const char* texts[][2] = {{"EN", "Glass"}, {"RU", "Бокал"}, {"JP", "グラス"}, {"CN", "杯子"}};
        for (int i = 0; i < 4; ++i) {
            Node* n = root->CreateChild(texts[i][0]);
            auto* rt = n->AddComponent<RectTransform>();
            rt->SetSizeDelta({200, 100});
            rt->SetAnchoredPosition({i % 2 ? 100.0f : -100.0f, i < 2 ? 50.0f : -50.0f});
            auto* t = n->AddComponent<Text>(texts[i][1]);
            t->SetFontSize(40);
            t->SetLanguage(texts[i][0]);
            t->SetAlignment(TextAnchor::MiddleCenter);
        }
        engine.Frame(1.0f / 60);
        px = gl.Read();
        w = gl.Width();
        // Each quarter has white ink near its middle and none at its edges.
        for (int q = 0; q < 4; ++q) {
            int x0 = (q % 2) * 200, y0 = (q / 2) * 100;
            int ink = 0, edge = 0;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 200; ++x) {
                    bool lit = At(x0 + x, y0 + y).r > 128;
                    bool border = x < 20 || x >= 180 || y < 15 || y >= 85;
                    (border ? edge : ink) += lit;
                }
            EXPECT_GT(ink, 150) << texts[q][0];
            EXPECT_EQ(edge, 0) << texts[q][0];
        }
    }
    Resources::SetRoot("");
}

// The same label drawn alone on a fresh atlas, and drawn after thousands of other characters
// filled pages and while the frames that drew them may still be queued in the driver: its glyphs
// then go onto a later page that those frames read, and must come out the same.
TEST_F(UiGlTest, ALabelOnALaterPageAddedWhileFramesAreQueuedLooksTheSame) {
    testgl::Context gl(400, 200);
    BAR_NEED(gl.Ok()) << "no GLES 3 context: " << SDL_GetError();
    BAR_NEED(testui::UseAssetFonts()) << "fonts are not in " << BAR_TEST_ASSET_ROOT;
    auto draw = [&](bool crowded) {
        GlyphAtlas::Get().Reset();
        Engine engine;
        auto& renderer = engine.GetSystem<Renderer>();
        renderer.SetDevice(CreateGlDevice());
        renderer.SetDrawableSize(gl.Width(), gl.Height());
        renderer.clearColor = Color::Black();
        Node* root = engine.CreateNode("Canvas");
        root->AddComponent<Canvas>();
        auto text = [&](const char* name, Vec2 centre, std::string s) {
            Node* n = root->CreateChild(name);
            auto* rt = n->AddComponent<RectTransform>();
            rt->SetSizeDelta({400, 200});
            rt->SetAnchoredPosition(centre);
            auto* t = n->AddComponent<Text>(std::move(s));
            t->SetFontSize(36);
            t->SetLanguage("JP");
            t->SetAlignment(TextAnchor::MiddleCenter);
            return t;
        };
        if (crowded) {
            // Off screen, but drawn: a few pages of other characters, over several frames.
            std::u32string wall;
            for (uint32_t c = 0x4E00; c < 0x4E00 + 2500; ++c) wall += char32_t(c);
            Text* t = text("wall", {0, 20000}, EncodeUtf8(wall.substr(0, 1200)));
            engine.Frame(1.0f / 60);
            t->SetText(EncodeUtf8(wall));
            engine.Frame(1.0f / 60);
            EXPECT_GE(GlyphAtlas::Get().PageCount(), 2);
        }
        text("hint", {0, 0}, "Shake to refill! 振っておかわり！");
        engine.Frame(1.0f / 60);
        auto pixels = gl.Read();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return pixels;
    };
    auto alone = draw(false);
    auto crowded = draw(true);
    int lit = 0, differ = 0;
    for (size_t i = 0; i < alone.size(); i += 4) {
        lit += alone[i] > 128;
        differ += std::abs(int(alone[i]) - int(crowded[i])) > 8;
    }
    EXPECT_GT(lit, 500);
    EXPECT_EQ(differ, 0);
    GlyphAtlas::Get().Reset();
    Resources::SetRoot("");
}

}  // namespace
