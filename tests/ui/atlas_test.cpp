// The glyph atlas on the null device: thousands of distinct CJK characters spread over pages,
// every one drawn from the pixels FreeType made for it; and new glyphs every frame while the GPU
// still holds earlier frames, without ever writing into a texture such a frame reads.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "tests/TestNeeds.h"
#include "tests/ui/UiFixture.h"

using namespace eng;

namespace {

std::string Cjk(uint32_t first, int count) {
    std::u32string s;
    for (int i = 0; i < count; ++i) s += char32_t(first + uint32_t(i));
    return EncodeUtf8(s);
}

class AtlasTest : public testui::UiFixture {
protected:
    void SetUp() override {
        BAR_NEED(testui::UseAssetFonts()) << "fonts are not in " << BAR_TEST_ASSET_ROOT;
        GlyphAtlas::Get().Reset();
    }
    void TearDown() override {
        GlyphAtlas::Get().Reset();
        Resources::SetRoot("");
    }

    Text* AddText(const char* name, Vec2 centre, Vec2 size, std::string s, float fontSize) {
        auto* t = Element(root, name, centre, size)->AddComponent<Text>(std::move(s));
        t->SetFontSize(fontSize);
        t->SetLanguage("JP");
        return t;
    }

    // (texture, x, y from the page's bottom) of every quad drawn in the last frame.
    std::vector<std::tuple<DeviceHandle, int, int>> DrawnQuads() {
        std::vector<std::tuple<DeviceHandle, int, int>> out;
        for (const RecordedDraw& d : Device().Draws())
            for (size_t q = 0; q + 3 < d.vertices.size(); q += 4) {
                float u = 1, v = 1;
                for (size_t k = 0; k < 4; ++k) {
                    u = std::min(u, d.vertices[q + k].uv.x);
                    v = std::min(v, d.vertices[q + k].uv.y);
                }
                out.emplace_back(d.MainTexture(), int(std::lround(u * GlyphAtlas::kPageSize)),
                                 int(std::lround(v * GlyphAtlas::kPageSize)));
            }
        std::sort(out.begin(), out.end());
        return out;
    }

    // The atlas's glyphs of these characters at `px`, where a quad drawing them must sample.
    std::vector<std::tuple<DeviceHandle, int, int>> ExpectedQuads(const std::u32string& text, int px) {
        auto font = FontLibrary::Get().ForLanguage("JP");
        std::vector<std::tuple<DeviceHandle, int, int>> out;
        for (char32_t c : text) {
            FontFace* face = font->FaceFor(c, false);
            uint32_t glyph = face->GlyphIndex(c);
            if (!glyph) continue;
            const GlyphInfo& g = GlyphAtlas::Get().Glyph(*face, glyph, px, false);
            if (g.width <= 0) continue;
            out.emplace_back(GlyphAtlas::Get().PageTexture(g.page)->Handle(), g.atlasX,
                             GlyphAtlas::kPageSize - g.atlasY - g.height);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Characters whose pixels in the atlas differ from what FreeType makes of them afresh (with a
    // face of its own, so the atlas's face is left as it was).
    int Corrupted(const std::u32string& text, int px) {
        auto file = Resources::Resolve("fonts/NotoSansCJK-Regular.ttc");
        auto own = FontFace::Open(file.Value(), 0, "check");
        EXPECT_TRUE(own);
        if (!own) return -1;
        FT_Face ft = own.Value()->Raster();
        FT_Set_Pixel_Sizes(ft, 0, FT_UInt(px));
        auto font = FontLibrary::Get().ForLanguage("JP");
        int bad = 0;
        for (char32_t c : text) {
            FontFace* face = font->FaceFor(c, false);
            uint32_t glyph = face->GlyphIndex(c);
            if (!glyph || face->Name() != "Noto Sans CJK JP") continue;
            const GlyphInfo& g = GlyphAtlas::Get().Glyph(*face, glyph, px, false);
            if (FT_Load_Glyph(ft, glyph, FT_LOAD_TARGET_LIGHT) ||
                FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL))
                return -1;
            const FT_Bitmap& bm = ft->glyph->bitmap;
            if (int(bm.width) != g.width || int(bm.rows) != g.height) {
                ++bad;
                continue;
            }
            const auto& pixels = GlyphAtlas::Get().PagePixels(g.page);
            for (int row = 0; row < g.height; ++row)
                if (std::memcmp(&pixels[size_t(g.atlasY + row) * GlyphAtlas::kPageSize + size_t(g.atlasX)],
                                bm.buffer + ptrdiff_t(row) * bm.pitch, size_t(g.width)) != 0) {
                    ++bad;
                    break;
                }
        }
        return bad;
    }
};

TEST_F(AtlasTest, ThousandsOfCjkCharactersAreAllDrawnUncorruptedOverPages) {
    constexpr int kPx = 40;  // font size 80 at the canvas' half scale
    const std::u32string first = DecodeUtf8(Cjk(0x4E00, 3000)), more = DecodeUtf8(Cjk(0x4E00 + 3000, 1500));
    Text* wall = AddText("wall", {0, 0}, {1000, 1800}, EncodeUtf8(first), 80);
    Frame();
    EXPECT_TRUE(wall->MissingCharacters().empty());
    EXPECT_GE(GlyphAtlas::Get().PageCount(), 3);
    auto drawn = DrawnQuads();
    auto expected = ExpectedQuads(first, kPx);
    EXPECT_GT(expected.size(), 2900u);
    EXPECT_EQ(drawn, expected);  // every character, each from its own place on its own page
    EXPECT_EQ(Corrupted(first, kPx), 0);

    // More characters open more pages; nothing placed before moves or changes.
    int pages = GlyphAtlas::Get().PageCount();
    uint64_t generation = GlyphAtlas::Get().Generation();
    AddText("more", {0, 0}, {1000, 1800}, EncodeUtf8(more), 80);
    Frame();
    EXPECT_GT(GlyphAtlas::Get().PageCount(), pages);
    EXPECT_EQ(GlyphAtlas::Get().Generation(), generation);
    auto both = ExpectedQuads(first + more, kPx);
    EXPECT_EQ(DrawnQuads(), both);
    EXPECT_EQ(Corrupted(first + more, kPx), 0);
}

TEST_F(AtlasTest, NewGlyphsEveryFrameNeverGoIntoATextureAFrameInFlightReads) {
    Device().SetGpuLag(2);  // as the program keeps it: two frames queued besides the one drawn
    Text* coins = AddText("coins", {0, 300}, {1000, 120}, "", 64);
    Text* hint = AddText("hint", {0, -300}, {1000, 120}, "", 64);
    for (int i = 0; i < 60; ++i) {
        // A counter and a hint that both show a character never drawn before, every frame.
        std::string counter = "Coins " + std::to_string(i);
        coins->SetText(counter + Cjk(0x4E00 + uint32_t(i), 1));
        hint->SetText(Cjk(0x6000 + 2 * uint32_t(i), 2));
        Frame();
        size_t quads = 0;
        for (const RecordedDraw& d : Device().Draws()) quads += d.vertices.size() / 4;
        ASSERT_EQ(quads, counter.size() - 1 + 1 + 2) << "frame " << i;  // all but the space
    }
    EXPECT_EQ(Device().UpdatesInFlight(), 0);
    // Two frames in flight, the one being drawn and one to bring up to date: four textures, reused.
    EXPECT_EQ(GlyphAtlas::Get().PageCount(), 1);
    EXPECT_LE(GlyphAtlas::Get().TextureCount(), 4);
    EXPECT_GT(Device().TextureUpdates(), 50);
    auto expected = ExpectedQuads(DecodeUtf8(coins->GetText() + hint->GetText()), 32);
    EXPECT_EQ(DrawnQuads(), expected);
}

}  // namespace
