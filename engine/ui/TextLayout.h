#pragma once
// Text layout: rich-text markup, shaping through the font's faces, line wrapping (at spaces, and
// between CJK characters except before closing and after opening punctuation), alignment.
//
// Markup (when rich text is on): <color=#RRGGBB> or <color=#RRGGBBAA> ... </color>,
// <b> ... </b>, <link=ID> or <link="ID"> ... </link>, and <lt> for a literal '<' (how text from
// outside is escaped: EscapeRichText). A tag that is not one of these, or is not closed
// properly, is shown as it stands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Font.h"

namespace eng {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Decoded text with its style runs.
struct StyledText {
    std::u32string text;
    struct Run {
        size_t begin, end;  // [begin, end) in text
        std::optional<Color> color;
        bool bold = false;
        int link = -1;  // index into links
    };
    std::vector<Run> runs;  // cover the text in order
    std::vector<std::string> links;
};

// Decodes UTF-8 (a broken sequence becomes U+FFFD) and, with `rich`, the markup.
StyledText ParseRichText(std::string_view utf8, bool rich);
// The text with every '<' written as <lt>, so that no part of it reads as markup.
std::string EscapeRichText(std::string_view utf8);
// The text with every recognised tag removed.
std::string StripRichText(std::string_view utf8);
std::u32string DecodeUtf8(std::string_view utf8);
// UTF-8 of the code points in `text`.
std::string EncodeUtf8(std::u32string_view text);

// Where a line may break before position i of `text` (i > 0).
bool CanBreakBefore(const std::u32string& text, size_t i);

struct TextSettings {
    int pixelSize = 32;  // font size in pixels
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float width = 0, height = 0;  // the box (pixels); 0 width: no wrapping
};

struct LaidGlyph {
    FontFace* face;
    uint32_t glyph;
    float x, y;  // pen position on the baseline, box coordinates (y up, box top at 0)
    Color color;
    bool hasColor;
    bool bold;
    int link;
    size_t cluster;  // index in the styled text
    float advance;
};

struct TextLines {
    std::vector<LaidGlyph> glyphs;
    struct Line {
        size_t firstGlyph, glyphCount;
        float width, baseline;  // baseline y (negative, below the box top)
    };
    std::vector<Line> lines;
    float width = 0, height = 0;    // extent of the laid text
    std::vector<uint32_t> missing;  // characters no face has
    // Boxes of each link (pixels, box coordinates), for hit tests.
    struct LinkBox {
        int link;
        Rect box;
    };
    std::vector<LinkBox> linkBoxes;
};

// Shapes and lays out `text` in a box whose top-left corner is the origin (y up).
TextLines LayoutText(const StyledText& text, const Font& font, const TextSettings& settings);

}  // namespace eng
