/*
 * Turns marked-up UTF-8 into positioned glyphs in two stages. ParseRichText decodes the bytes and
 * separates the tags into plain code points plus style runs. LayoutText splits that text at
 * newlines, shapes each paragraph with HarfBuzz, fills lines greedily where CanBreakBefore allows,
 * then shifts the lines for alignment and collects link boxes. A glyph's cluster, an index into
 * the code points, ties it back to its color and link, so the runs must index the very text that
 * is shaped.
 */
#include "engine/ui/TextLayout.h"

#include <hb.h>

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000 || c == 0xA0;
}

// Besides ideographs, the ranges take in kana, Hangul syllables and full-width forms, so lines may
// break between those too.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Characters that may not start a line (closing punctuation, small kana, prolonged sound mark).
bool NoLineStart(char32_t c) {
    static const std::u32string set =
        U"、。，．・：；？！ー」』）〕］｝〉》〗】…‥ゝゞヽヾぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々〜"
        U"!),.:;?]}%';\"";
    return set.find(c) != std::u32string::npos;
}
// Characters that may not end a line (opening brackets).
bool NoLineEnd(char32_t c) {
    static const std::u32string set = U"「『（〔［｛〈《〖【([{$£¥";
    return set.find(c) != std::u32string::npos;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::optional<Color> ParseHexColor(std::u32string_view v) {
    // Quotes come off only as a pair; a lone quote stays and fails the '#' test below.
    if (!v.empty() && v[0] == U'"' && v.size() >= 2 && v.back() == U'"') v = v.substr(1, v.size() - 2);
    if (v.empty() || v[0] != U'#') return std::nullopt;
    v.remove_prefix(1);
    if (v.size() != 6 && v.size() != 8) return std::nullopt;
    uint32_t x = 0;
    for (char32_t c : v) {
        int d = c >= U'0' && c <= U'9'   ? int(c - U'0')
                : c >= U'a' && c <= U'f' ? int(c - U'a' + 10)
                : c >= U'A' && c <= U'F' ? int(c - U'A' + 10)
                                         : -1;
        if (d < 0) return std::nullopt;
        x = x * 16 + uint32_t(d);
    }
    if (v.size() == 6) return Color::Hex(x);
    // With eight digits the low byte is alpha: #FF000080 gives the color FF0000 and alpha 128/255,
    // about 0.5.
    return Color::Hex(x >> 8, float(x & 255) / 255.0f);
}

}  // namespace

std::string EncodeUtf8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) AppendUtf8(out, c);
    return out;
}

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length, as C3 >> 5 is 6 for two bytes. A stray
        // continuation byte matches nothing and gets 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + size_t(len) > s.size()) {
            out += char32_t(0xFFFD);
            // Skips one byte, not the presumed length, so that valid text after a broken lead
            // survives: E2 28 A1 decodes to U+FFFD, '(', U+FFFD.
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest code point for each length. Anything below it is an overlong form, such as C0
        // 80 for zero, and is rejected like surrogates and values above 10FFFF.
        static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += char32_t(0xFFFD);
            ++i;
            continue;
        }
        out += cp;
        i += size_t(len);
    }
    return out;
}

StyledText ParseRichText(std::string_view utf8, bool rich) {
    StyledText st;
    std::u32string in = DecodeUtf8(utf8);
    std::vector<Color> colors;
    int boldDepth = 0;
    std::vector<int> links;
    // An empty run at the end of the text, carrying the innermost open color and link. Appending a
    // character must also move the last run's end.
    auto current = [&]() {
        StyledText::Run r{st.text.size(), st.text.size(), std::nullopt, boldDepth > 0,
                          links.empty() ? -1 : links.back()};
        if (!colors.empty()) r.color = colors.back();
        return r;
    };
    auto styleChanged = [&]() {
        // Tags that follow each other directly would leave empty runs between them; the empty one
        // is replaced, so "<b><link=x>" yields one run with both styles.
        if (!st.runs.empty() && st.runs.back().begin == st.text.size()) st.runs.pop_back();
        st.runs.push_back(current());
    };
    // There is a run from the start, so runs.back() is valid throughout the loop.
    st.runs.push_back(current());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (rich && c == U'<') {
            size_t close = in.find(U'>', i + 1);
            // A '<' with no '>' within 255 characters is ordinary text, which also bounds the
            // length of a tag.
            if (close != std::u32string::npos && close - i < 256) {
                std::u32string_view tag(in.data() + i + 1, close - i - 1);
                bool handled = true;
                if (tag.starts_with(U"color=")) {
                    if (auto col = ParseHexColor(tag.substr(6)))
                        colors.push_back(*col);
                    else
                        handled = false;
                } else if (tag == U"/color") {
                    // A closing tag with nothing open is left unhandled and so shows up as text.
                    if (colors.empty())
                        handled = false;
                    else
                        colors.pop_back();
                } else if (tag == U"b") {
                    ++boldDepth;
                } else if (tag == U"/b") {
                    if (boldDepth == 0)
                        handled = false;
                    else
                        --boldDepth;
                } else if (tag.starts_with(U"link=")) {
                    std::u32string_view id = tag.substr(5);
                    if (id.size() >= 2 && id.front() == U'"' && id.back() == U'"')
                        id = id.substr(1, id.size() - 2);
                    // Each opening tag gets its own index, even for an ID seen before, so two
                    // links with the same ID stay apart in the layout.
                    st.links.push_back(EncodeUtf8(id));
                    links.push_back(int(st.links.size()) - 1);
                } else if (tag == U"lt") {
                    // A literal '<' that can never open a tag: how outside text is escaped.
                    st.text += U'<';
                    st.runs.back().end = st.text.size();
                    i = close;
                    continue;
                } else if (tag == U"/link") {
                    if (links.empty())
                        handled = false;
                    else
                        links.pop_back();
                } else {
                    handled = false;
                }
                // An unhandled tag falls through with only its '<' appended; the following
                // characters are then read one by one as usual.
                if (handled) {
                    styleChanged();
                    i = close;
                    continue;
                }
            }
        }
        // Dropping the carriage return makes CR LF a single line break.
        if (c == U'\r') continue;
        if (c == U'\t') c = U' ';
        if (c < 0x20 && c != U'\n') continue;
        st.text += c;
        st.runs.back().end = st.text.size();
    }
    // A tag at the very end leaves an empty run, which is dropped. The sole run of an empty text
    // is kept.
    if (st.runs.size() > 1 && st.runs.back().begin == st.runs.back().end) st.runs.pop_back();
    return st;
}

std::string EscapeRichText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // Going byte by byte is enough, because in UTF-8 the byte of '<' never occurs inside a longer
    // sequence. "<b>" becomes "<lt>b>", which parses back to "<b>".
    for (char c : utf8) {
        if (c == '<')
            out += "<lt>";
        else
            out += c;
    }
    return out;
}

// Being a full parse, this also turns tabs into spaces and drops control characters other than the
// newline.
std::string StripRichText(std::string_view utf8) {
    return EncodeUtf8(ParseRichText(utf8, true).text);
}

bool CanBreakBefore(const std::u32string& text, size_t i) {
    if (i == 0 || i >= text.size()) return false;
    char32_t prev = text[i - 1], cur = text[i];
    // Spaces stay at the end of the line before them, so a break falls only after the last space
    // of a row.
    if (IsSpace(cur)) return false;
    if (IsSpace(prev)) return true;
    // A hyphen allows a break only after a non-space: "well-known" may split after the hyphen,
    // while "-5" holds together.
    if (prev == U'-' && !IsSpace(cur) && i >= 2 && !IsSpace(text[i - 2])) return true;
    if (IsCjk(cur) || IsCjk(prev)) return !NoLineStart(cur) && !NoLineEnd(prev);
    return false;
}

TextLines LayoutText(const StyledText& st, const Font& font, const TextSettings& s) {
    TextLines out;
    FontFace* primary = font.Primary();
    if (!primary) return out;
    const float px = float(std::max(s.pixelSize, 1));
    // Converts the primary face's font units to pixels. Its metrics set the line height for the
    // whole text, whichever faces the glyphs come from.
    const float pscale = px / float(primary->UnitsPerEm());
    const float ascent = float(primary->Ascender()) * pscale;
    const float descent = float(-primary->Descender()) * pscale;
    const float lineHeight = (ascent + descent + float(primary->LineGap()) * pscale) * s.lineSpacing;
    const bool wrap = s.wrap && s.width > 0;
    const std::u32string& text = st.text;
    hb_language_t lang = hb_language_from_string(font.Language().c_str(), -1);

    struct Buffer {
        hb_buffer_t* b = hb_buffer_create();
        ~Buffer() { hb_buffer_destroy(b); }
    };
    // One HarfBuzz buffer per thread, reused by each call and freed when the thread ends.
    static thread_local Buffer shapingBuffer;
    hb_buffer_t* buf = shapingBuffer.b;

    // Style run of each character.
    std::vector<int> runOf(text.size(), 0);
    // Characters outside every run keep index 0, so st.runs must not be empty when there is text.
    for (size_t r = 0; r < st.runs.size(); ++r)
        for (size_t i = st.runs[r].begin; i < st.runs[r].end && i < text.size(); ++i) runOf[i] = int(r);

    struct Shaped {
        FontFace* face;
        uint32_t glyph;
        size_t cluster;
        float advance, dx, dy;
        bool synthetic;
    };
    std::vector<Shaped> para;
    struct PendingLine {
        size_t begin, end;  // into para
    };

    auto emitLine = [&](const std::vector<Shaped>& glyphs, size_t b, size_t e) {
        // Trailing spaces do not count towards the width or alignment.
        size_t visEnd = e;
        while (visEnd > b && IsSpace(text[glyphs[visEnd - 1].cluster])) --visEnd;
        float width = 0;
        for (size_t i = b; i < visEnd; ++i) width += glyphs[i].advance;
        TextLines::Line line;
        line.firstGlyph = out.glyphs.size();
        line.width = width;
        // Y points up from the box top, so baselines are negative: with ascent 24 and line height
        // 30, the third line sits at -84.
        line.baseline = -ascent - float(out.lines.size()) * lineHeight;
        float pen = 0;
        for (size_t i = b; i < e; ++i) {
            const Shaped& g = glyphs[i];
            const auto& run = st.runs[size_t(runOf[g.cluster])];
            LaidGlyph lg;
            lg.face = g.face;
            lg.glyph = g.glyph;
            lg.x = pen + g.dx;
            lg.y = line.baseline + g.dy;
            lg.hasColor = run.color.has_value();
            lg.color = run.color.value_or(Color::White());
            lg.bold = g.synthetic;
            lg.link = run.link;
            lg.cluster = g.cluster;
            lg.advance = g.advance;
            out.glyphs.push_back(lg);
            pen += g.advance;
        }
        line.glyphCount = out.glyphs.size() - line.firstGlyph;
        out.lines.push_back(line);
        out.width = std::max(out.width, width);
    };

    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) end = text.size();
        para.clear();
        // Itemize by face (and bold), then shape each item with its context.
        size_t i = start;
        // An item is the longest stretch with one face and one boldness. A space joins without a
        // face lookup, which keeps words of one font in a single item.
        while (i < end) {
            bool bold = st.runs[size_t(runOf[i])].bold;
            bool synthetic = false;
            FontFace* face = font.FaceFor(text[i], bold, &synthetic);
            size_t j = i + 1;
            while (j < end) {
                bool b2 = st.runs[size_t(runOf[j])].bold;
                bool syn2 = false;
                // Spaces and common punctuation stay with the item around them.
                if (b2 == bold && (IsSpace(text[j]) ? true : font.FaceFor(text[j], b2, &syn2) == face)) {
                    ++j;
                    continue;
                }
                break;
            }
            hb_buffer_clear_contents(buf);
            // Passing the whole text with an offset lets the shaper see the neighbours of the
            // item, and makes the clusters it returns indices into the full text.
            hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), int(text.size()),
                                unsigned(i), int(j - i));
            hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
            // Fills in only what is still unset, here the script; the direction set above stays.
            hb_buffer_guess_segment_properties(buf);
            hb_buffer_set_language(buf, lang);
            hb_shape(face->Shaper(), buf, nullptr, 0);
            unsigned n = 0;
            hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
            hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
            // Each face has its own units per em, so a fallback face needs its own scale rather
            // than pscale.
            float k = px / float(face->UnitsPerEm());
            for (unsigned g = 0; g < n; ++g) {
                para.push_back({face, info[g].codepoint, info[g].cluster, float(pos[g].x_advance) * k,
                                float(pos[g].x_offset) * k, float(pos[g].y_offset) * k, synthetic});
                // Glyph 0 is the font's "not defined" glyph; each such character is reported once.
                if (info[g].codepoint == 0 && !IsSpace(text[info[g].cluster]))
                    if (std::find(out.missing.begin(), out.missing.end(), uint32_t(text[info[g].cluster])) ==
                        out.missing.end())
                        out.missing.push_back(uint32_t(text[info[g].cluster]));
            }
            i = j;
        }
        // Greedy line filling at the allowed breaks.
        size_t lineBegin = 0;
        float lineWidth = 0;
        size_t lastBreak = SIZE_MAX;
        for (size_t g = 0; g < para.size(); ++g) {
            size_t cl = para[g].cluster;
            bool clusterStart = g == 0 || para[g - 1].cluster != cl;
            if (clusterStart && g > lineBegin && CanBreakBefore(text, cl)) lastBreak = g;
            bool space = IsSpace(text[cl]);
            // A space never starts a new line, even past the edge, which matches its being left
            // out of the line's width.
            if (wrap && !space && lineWidth + para[g].advance > s.width && g > lineBegin) {
                // Without an allowed break on this line, the word itself is cut at the edge.
                size_t at = lastBreak != SIZE_MAX && lastBreak > lineBegin ? lastBreak : g;
                if (at == g && !clusterStart) {
                    // Never split inside a cluster: step back to its start if it is not the line's.
                    size_t back = g;
                    while (back > lineBegin && para[back - 1].cluster == cl) --back;
                    if (back > lineBegin) at = back;
                }
                if (at > lineBegin && at <= g) {
                    emitLine(para, lineBegin, at);
                    lineBegin = at;
                    lastBreak = SIZE_MAX;
                    lineWidth = 0;
                    // Glyphs carried over count towards the new line. At 10 pixels each in a width
                    // of 50, "ab cdef" overflows at 'e': "ab " is emitted, and 'c' and 'd' give a
                    // starting width of 20.
                    for (size_t q = lineBegin; q < g; ++q) lineWidth += para[q].advance;
                }
            }
            lineWidth += para[g].advance;
        }
        // Runs for an empty paragraph too, so blank lines, a trailing newline and an empty text
        // each produce a line.
        emitLine(para, lineBegin, para.size());
        if (end >= text.size()) break;
        start = end + 1;
    }

    // Alignment within the box.
    int a = int(s.alignment);
    // MiddleRight is 5, giving column 2 and row 1, hence factors of 1 across and 0.5 down.
    const int column = a % 3, row = a / 3;  // of the anchor in its 3x3 grid
    float hx = float(column) * 0.5f, vy = float(row) * 0.5f;
    // Without a box width, lines are aligned against the widest one.
    float boxW = s.width > 0 ? s.width : out.width;
    float blockH = out.lines.empty() ? 0 : float(out.lines.size() - 1) * lineHeight + ascent + descent;
    out.height = blockH;
    // Negative moves down: a block of 40 in a height of 100, centered, shifts by -30.
    float dy = -(s.height - blockH) * vy;
    if (s.height <= 0) dy = 0;
    for (auto& line : out.lines) {
        float dx = (boxW - line.width) * hx;
        line.baseline += dy;
        for (size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
            out.glyphs[g].x += dx;
            out.glyphs[g].y += dy;
        }
        // Link boxes: runs of neighbouring glyphs of one link on this line.
        for (size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount;) {
            // Built after the shift above, so the boxes are in final coordinates. A link that
            // wraps gets a separate box on each line.
            int link = out.glyphs[g].link;
            if (link < 0) {
                ++g;
                continue;
            }
            float x0 = out.glyphs[g].x, x1 = x0;
            size_t h = g;
            while (h < line.firstGlyph + line.glyphCount && out.glyphs[h].link == link) {
                x1 = out.glyphs[h].x + out.glyphs[h].advance;
                ++h;
            }
            out.linkBoxes.push_back({link, Rect{x0, line.baseline - descent, x1 - x0, ascent + descent}});
            g = h;
        }
    }
    return out;
}

}  // namespace eng
