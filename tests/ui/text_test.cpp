// Text: markup, line breaking, the face per language, shaping into the atlas, links.
#include <gtest/gtest.h>

#include "tests/TestNeeds.h"
#include "tests/ui/UiFixture.h"

using namespace eng;

namespace {

// Checks text handling from raw string to drawn quads: markup parsing, UTF-8 decoding, line break
// rules, the choice of font face, layout in a box and the Text component. The parsing and line
// break tests call free functions and need no fonts. The font tests go through a helper that
// parses a string, picks the language's font and returns the laid out lines. The component tests
// put Text nodes on the fixture's canvas and read vertices, atlas updates and clicks.
TEST(RichTextTest, MarkupBecomesStyleRunsAndUnknownTagsStayText) {
    struct Case {
        const char* in;
        const char* text;
        int runs;
    };
    // A run is a stretch of text with one style, so "a red word" has three: before, inside and
    // after the colour. Tags that close with nothing after them leave no empty run, which is why
    // "bold both" has two. <lt> stands for a literal "<" that is not read again as the start of a
    // tag. A tab becomes a space and a carriage return is dropped.
    const Case cases[] = {
        {"plain", "plain", 1},
        {"a <color=#ff0000>red</color> word", "a red word", 3},
        {"<color=#00ff0080>half</color>", "half", 1},
        {"<b>bold <color=#123456>both</color></b>", "bold both", 2},
        {"<link=\"url\">here</link>", "here", 1},
        {"<i>not ours</i>", "<i>not ours</i>", 1},
        {"</color> stray close", "</color> stray close", 1},
        {"<color=blue>named</color>", "<color=blue>named</color>", 1},
        {"a < b", "a < b", 1},
        {"<lt>b>not bold", "<b>not bold", 1},
        {"<b><lt>/b></b>", "</b>", 1},
        {"tab\there\r\n", "tab here\n", 1},
    };
    for (auto& c : cases) {
        StyledText st = ParseRichText(c.in, true);
        EXPECT_EQ(EncodeUtf8(st.text), c.text) << c.in;
        EXPECT_EQ(int(st.runs.size()), c.runs) << c.in;
    }
    // The four runs are "x", "r", "b" and "l". The third is bold and still red, because an inner
    // tag adds to the style around it. A run's link is an index into st.links, so the only link is
    // 0.
    StyledText st = ParseRichText("x<color=#ff0000>r<b>b</b></color><link=go>l</link>", true);
    ASSERT_EQ(st.runs.size(), 4u);
    EXPECT_FALSE(st.runs[0].color.has_value());
    EXPECT_EQ(*st.runs[1].color, Color(1, 0, 0, 1));
    EXPECT_TRUE(st.runs[2].bold);
    EXPECT_EQ(*st.runs[2].color, Color(1, 0, 0, 1));
    EXPECT_EQ(st.runs[3].link, 0);
    EXPECT_EQ(st.links, std::vector<std::string>{"go"});
    // With false as the second argument the tags are kept as ordinary text.
    EXPECT_EQ(EncodeUtf8(ParseRichText("<b>raw</b>", false).text), "<b>raw</b>");
    EXPECT_EQ(StripRichText("<color=#ffffff>Привет</color>, <b>мир</b>"), "Привет, мир");
    // Escaped outside text shows every character it had and no markup of its own.
    for (const char* outside : {"<b>x</b>", "<link=\"1\">y</link> <lt>", "<<color=#ff0000>>"}) {
        StyledText escaped = ParseRichText(EscapeRichText(outside), true);
        EXPECT_EQ(EncodeUtf8(escaped.text), outside);
        EXPECT_EQ(escaped.runs.size(), 1u) << outside;
        EXPECT_TRUE(escaped.links.empty());
    }
}

TEST(RichTextTest, BrokenUtf8BecomesReplacementCharacters) {
    // The literal is split because a hex escape takes in all the hex digits that follow, and "b"
    // is one of them.
    EXPECT_EQ(DecodeUtf8("a\xff"
                         "b"),
              U"a\uFFFDb");
    // There is one replacement character for each rejected byte, not one for the whole sequence:
    // two bytes give two and the surrogate's three give three.
    EXPECT_EQ(DecodeUtf8("\xe3\x81"), U"\uFFFD\uFFFD");            // cut short
    EXPECT_EQ(DecodeUtf8("\xc0\xaf"), U"\uFFFD\uFFFD");            // overlong
    EXPECT_EQ(DecodeUtf8("\xed\xa0\x80"), U"\uFFFD\uFFFD\uFFFD");  // a surrogate
    EXPECT_EQ(DecodeUtf8("直"), U"直");
}

// The index is that of the character that would start the new line: in "ab cd", 3 is the "c" and 2
// is the space. Small kana show that the rule has a direction: a line may start after one but not
// with one.
TEST(LineBreakTest, BreaksAtSpacesAndBetweenCjkCharactersButNotBeforeClosingMarks) {
    struct Case {
        std::u32string text;
        size_t at;
        bool breaks;
    };
    const Case cases[] = {
        {U"ab cd", 3, true},                            // after a space
        {U"ab cd", 2, false},                           // before the space
        {U"abcd", 2, false},                            // inside a word
        {U"漢字", 1, true},                             // between ideographs
        {U"かな", 1, true},                             // between kana
        {U"字。", 1, false},                            // a full stop never starts a line
        {U"字、", 1, false},      {U"ょう", 1, true},   // after a small kana
        {U"しょ", 1, false},                            // a small kana never starts a line
        {U"「字", 1, false},                            // an opening bracket never ends a line
        {U"字」", 1, false},      {U"ラー", 1, false},  // the prolonged sound mark stays with its kana
        {U"ab漢", 2, true},                             // Latin then CJK
        {U"well-known", 5, true},                       // after a hyphen inside a word
    };
    for (auto& c : cases)
        EXPECT_EQ(CanBreakBefore(c.text, c.at), c.breaks) << EncodeUtf8(c.text) << " @" << c.at;
}

// Tests that need the real font files. Resources::SetRoot is a static call whose effect would
// outlast the fixture object, so TearDown sets the root again after each test.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override { BAR_NEED(testui::UseAssetFonts()) << "fonts are not in " << BAR_TEST_ASSET_ROOT; }
    void TearDown() override { Resources::SetRoot(""); }
    // Parses the markup and lays the text out in a box 200 high. Tests pass a width of 0 where
    // lines should end only at hard breaks.
    TextLines Lay(const char* text, const char* lang, float width, int px = 32,
                  TextAnchor align = TextAnchor::UpperLeft) {
        TextSettings s;
        s.pixelSize = px;
        s.width = width;
        s.height = 200;
        s.alignment = align;
        auto font = FontLibrary::Get().ForLanguage(lang);
        // EXPECT is used because gtest's ASSERT macros return without a value and so do not
        // compile in a function that returns one.
        EXPECT_TRUE(font);
        return LayoutText(ParseRichText(text, true), *font, s);
    }
};

TEST_F(FontTest, EachLanguageGetsItsOwnFaceAndJapaneseFormsDifferFromChinese) {
    auto jp = FontLibrary::Get().ForLanguage("JP");
    auto cn = FontLibrary::Get().ForLanguage("CN");
    auto en = FontLibrary::Get().ForLanguage("EN");
    ASSERT_TRUE(jp && cn && en);
    EXPECT_EQ(jp->Faces()[1]->Name(), "Noto Sans CJK JP");
    EXPECT_EQ(cn->Faces()[1]->Name(), "Noto Sans CJK SC");
    EXPECT_EQ(jp->Language(), "ja");
    EXPECT_EQ(cn->Language(), "zh-Hans");
    // This compares the font objects themselves, so asking again with the code in lower case must
    // hand back the one already obtained.
    EXPECT_EQ(FontLibrary::Get().ForLanguage("jp"), jp);  // codes are not case sensitive
    // Latin and Cyrillic come from Noto Sans, CJK from the language's face.
    EXPECT_EQ(en->FaceFor(U'Ж', false)->Name(), "Noto Sans");
    EXPECT_EQ(jp->FaceFor(U'直', false)->Name(), "Noto Sans CJK JP");
    EXPECT_EQ(jp->FaceFor(U'直', true)->Name(), "Noto Sans CJK JP Bold");
    // The same characters, shaped for each language, use different glyphs where the forms differ.
    for (const char* shared : {"直", "骨", "今"}) {
        TextLines a = Lay(shared, "JP", 0), b = Lay(shared, "CN", 0);
        ASSERT_EQ(a.glyphs.size(), 1u);
        ASSERT_EQ(b.glyphs.size(), 1u);
        // Both strings hold the same code point, since Unicode unifies these Han characters. Only
        // the language's face and shaping can make the glyphs differ.
        EXPECT_NE(a.glyphs[0].glyph, b.glyphs[0].glyph) << shared;
        EXPECT_TRUE(a.missing.empty() && b.missing.empty());
    }
    // Where the forms agree the collection shares the glyph.
    EXPECT_EQ(Lay("一", "JP", 0).glyphs[0].glyph, Lay("一", "CN", 0).glyphs[0].glyph);
}

TEST_F(FontTest, EveryTextOfTheFourLanguagesFindsAllItsGlyphs) {
    const std::pair<const char*, const char*> texts[] = {
        {"EN", "Shake the glass to fill it up again!"},
        {"RU", "Встряхните бокал, чтобы наполнить его снова! Ёё"},
        {"JP", "グラスを振って、もう一度満たしましょう！「ー」"},
        {"CN", "摇一摇杯子，再把它装满吧！"},
    };
    for (auto& [lang, text] : texts) {
        TextLines l = Lay(text, lang, 0);
        EXPECT_TRUE(l.missing.empty()) << lang;
        // Glyph 0 is the font's "not defined" glyph, so finding it would mean that a character
        // went unresolved without being listed as missing.
        for (auto& g : l.glyphs) EXPECT_NE(g.glyph, 0u) << lang << " cluster " << g.cluster;
    }
    // A script no face covers is reported (and drawn as nothing, never as boxes).
    TextLines thai = Lay("ok ก", "EN", 0);
    // 0x0E01 is the Thai letter in the string; the Latin letters and the space before it must not
    // be listed.
    EXPECT_EQ(thai.missing, std::vector<uint32_t>{0x0E01});
}

TEST_F(FontTest, WrappingKeepsLinesInsideTheBox) {
    struct Case {
        const char* lang;
        const char* text;
        float width;
        int minLines;
    };
    const Case cases[] = {
        {"EN", "Shake the glass to fill it up again and again and again", 300, 3},
        {"RU", "Встряхните бокал, чтобы наполнить его снова", 260, 3},
        {"JP", "グラスを振って、もう一度満たしましょう。冷たい飲み物をどうぞ。", 300, 3},
        {"CN", "摇一摇杯子，再把它装满吧！冰凉的饮料等着你。", 260, 3},
    };
    for (auto& c : cases) {
        TextLines l = Lay(c.text, c.lang, c.width);
        EXPECT_GE(int(l.lines.size()), c.minLines) << c.lang;
        std::u32string text = ParseRichText(c.text, true).text;
        for (auto& line : l.lines) {
            EXPECT_LE(line.width, c.width + 0.01f) << c.lang;
            // The first line is skipped because no break was chosen for its start, and an empty
            // line has no first glyph to read. The address comparison works because the loop takes
            // the lines by reference.
            if (line.glyphCount == 0 || &line == &l.lines.front()) continue;
            // A glyph's cluster is an index into the parsed text, which leads from the line's
            // first glyph back to its character.
            char32_t first = text[l.glyphs[line.firstGlyph].cluster];
            EXPECT_TRUE(first != U'、' && first != U'。' && first != U'，' && first != U'！' && first != U' ')
                << c.lang << " line starts with " << uint32_t(first);
        }
    }
    // A word longer than the line is cut rather than overflowing.
    TextLines longWord = Lay("Supercalifragilistic", "EN", 100);
    // The word offers no place to break, so the cut has to fall between letters.
    EXPECT_GT(longWord.lines.size(), 1u);
    for (auto& line : longWord.lines) EXPECT_LE(line.width, 100.01f);
    // Hard breaks always break.
    EXPECT_EQ(Lay("one\ntwo\n\nfour", "EN", 0).lines.size(), 4u);
}

TEST_F(FontTest, AlignmentPlacesLinesInTheBox) {
    TextLines left = Lay("Hi", "EN", 400, 32, TextAnchor::UpperLeft);
    TextLines centre = Lay("Hi", "EN", 400, 32, TextAnchor::MiddleCenter);
    TextLines right = Lay("Hi", "EN", 400, 32, TextAnchor::LowerRight);
    float w = left.lines[0].width;
    // The tolerance of 2 leaves room for the small gap between a glyph's origin and its visible
    // edge.
    EXPECT_NEAR(left.glyphs[0].x, 0, 2);
    EXPECT_NEAR(centre.glyphs[0].x, (400 - w) / 2, 2);
    EXPECT_NEAR(right.glyphs[0].x, 400 - w, 2);
    EXPECT_GT(left.lines[0].baseline, centre.lines[0].baseline);
    EXPECT_GT(centre.lines[0].baseline, right.lines[0].baseline);
    // Heights run downwards from 0 at the top of the box to -200 at its bottom, so a lower line
    // has a smaller baseline and even the lowest must stay above -200.
    EXPECT_GT(right.lines[0].baseline, -200);
}

// Canvas tests with real fonts. The overrides do not call UiFixture's own SetUp and TearDown, so
// anything placed there would not run for these tests.
class TextComponentTest : public testui::UiFixture {
protected:
    void SetUp() override { BAR_NEED(testui::UseAssetFonts()) << "fonts are not in " << BAR_TEST_ASSET_ROOT; }
    void TearDown() override { Resources::SetRoot(""); }
};

TEST_F(TextComponentTest, GlyphsGoToTheAtlasAtTheCanvasPixelSize) {
    Node* n = Element(root, "label", {0, 0}, {800, 200});
    auto* text = n->AddComponent<Text>("Hello, мир! こんにちは");
    text->SetFontSize(64);  // 32 pixels at the canvas' half scale
    text->SetLanguage("JP");
    Frame();
    ASSERT_EQ(Device().Draws().size(), 1u);
    const auto& d = Device().Draws()[0];
    EXPECT_EQ(d.MainTexture(), GlyphAtlas::Get().PageTexture(0)->Handle());
    // The counts are 6 for "Hello,", 4 for the Russian word with its mark and 5 for the kana, 15
    // quads in all. A single draw also means that the glyphs of all three scripts share one atlas
    // page.
    EXPECT_EQ(d.vertices.size(), 4u * 15);  // every character but the two spaces
    float top = -1e9f, bottom = 1e9f;
    for (auto& v : d.vertices) {
        top = std::max(top, v.position.y);
        bottom = std::min(bottom, v.position.y);
    }
    EXPECT_LT(top - bottom, 40);  // one line of 32-pixel text
    EXPECT_GT(top - bottom, 20);
    EXPECT_EQ(text->LineCount(), 1);
    EXPECT_TRUE(text->MissingCharacters().empty());

    // A text that changes rebuilds; one that does not, does not touch the atlas again.
    int updates = Device().TextureUpdates();
    Frame();
    EXPECT_EQ(Device().TextureUpdates(), updates);
    text->SetText("Другой текст");
    Frame();
    EXPECT_GT(Device().TextureUpdates(), updates);
}

TEST_F(TextComponentTest, LinksAreClickableAndALabelLetsItsButtonHaveTheClick) {
    Node* n = Element(root, "policy", {0, 0}, {1000, 100});
    auto* text =
        n->AddComponent<Text>("Read the <link=terms>terms</link> and the <link=\"privacy\">policy</link>");
    text->SetFontSize(48);
    text->SetAlignment(TextAnchor::MiddleLeft);
    std::vector<std::string> clicked;
    text->OnLinkClicked.Connect(text, [&](const std::string& id) { clicked.push_back(id); });
    Frame();
    // Find the link boxes through hit tests along the line.
    std::vector<std::string> found;
    // LinkAt takes a point in the text's own space, where the 1000-unit box runs from -500 to 500
    // and y = 0 is the middle of the line. Repeated hits on one link are folded together, leaving
    // the links in reading order.
    for (float x = -500; x < 500; x += 8) {
        std::string id = text->LinkAt({x, 0});
        if (!id.empty() && (found.empty() || found.back() != id)) found.push_back(id);
    }
    EXPECT_EQ(found, (std::vector<std::string>{"terms", "privacy"}));
    for (float x = -500; x < 500; x += 8)
        if (text->LinkAt({x, 0}) == "privacy") {
            // The node sits at the canvas centre, so the local x can be used directly as a canvas
            // position for the click.
            Click({x, 0});
            break;
        }
    EXPECT_EQ(clicked, std::vector<std::string>{"privacy"});

    // A label without links inside a button: the button takes the click.
    int clicks = 0;
    Node* bn = Element(root, "button", {0, -400}, {300, 120});
    bn->AddComponent<Image>();
    bn->AddComponent<Button>()->OnClick.Connect(bn, [&] { ++clicks; });
    // The label covers the whole button and is its child, so any click on the button also falls on
    // the label. Having no links, it must not keep the click for itself.
    Element(bn, "label", {0, 0}, {300, 120})->AddComponent<Text>("Play");
    Frame();
    Click({0, -400});
    EXPECT_EQ(clicks, 1);
}

TEST_F(TextComponentTest, ShadowDrawsTheGeometryAgainBehindAndOffset) {
    Node* n = Element(root, "shadowed", {0, 0}, {400, 100});
    auto* text = n->AddComponent<Text>("Hi");
    auto* shadow = n->AddComponent<Shadow>();
    shadow->SetEffectColor(Color(0, 0, 0, 0.5f));
    shadow->SetEffectDistance({4, -4});
    const auto& g = text->Geometry(0.5f);
    // Two letters make 8 vertices, doubled by the shadow. The shadow's come first, 0 to 7, so they
    // are drawn behind the text's own 8 to 15; vertices 0 and 8 are the same corner of the "H",
    // apart by the effect distance.
    ASSERT_EQ(g.vertices.size(), 16u);
    EXPECT_FLOAT_EQ(g.vertices[0].position.x, g.vertices[8].position.x + 4);
    EXPECT_FLOAT_EQ(g.vertices[0].position.y, g.vertices[8].position.y - 4);
    EXPECT_NEAR(UnpackColor(g.vertices[0].color).a, 0.5f, 1.0f / 255);
    shadow->SetEnabled(false);
    // Disabling the shadow must show in the next call with no frame between, leaving just the two
    // letters' quads.
    EXPECT_EQ(text->Geometry(0.5f).vertices.size(), 8u);
}

}  // namespace
