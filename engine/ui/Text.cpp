/*
 * Turns rich text into glyph quads and answers questions about its size and links. Layout works in
 * pixels at the canvas scale, and results are divided by that scale to return to canvas units.
 * Building the mesh keeps the lines, box and scale it used, and link hits are tested against
 * these. Glyph images come from a shared atlas, whose generation number tells when a mesh must be
 * built again.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace eng {

// A font set by the caller is returned as it is. Otherwise the library's font is kept until the
// language code in force differs from the one it was fetched for.
const std::shared_ptr<Font>& Text::GetFont() {
    if (!ownFont_) {
        // A text without a language follows the library's default, which may change.
        const std::string& code = language_.empty() ? FontLibrary::Get().DefaultLanguage() : language_;
        if (!font_ || fontCode_ != code) {
            font_ = FontLibrary::Get().ForLanguage(code);
            fontCode_ = code;
        }
    }
    return font_;
}

Texture* Text::MainTexture() const {
    return GlyphAtlas::Get().PageTexture(page_);
}

Texture* Text::PartTexture(int page) const {
    return GlyphAtlas::Get().PageTexture(page);
}

// The quads hold atlas coordinates, which no longer fit once the atlas has started over.
bool Text::NeedsRebuild(float) const {
    return atlasGeneration_ != GlyphAtlas::Get().Generation();
}

// Lengths go in and come out in pixels, so callers divide by the scale. Without a font the result
// is empty.
TextLines Text::Layout(float canvasScale, float width) {
    TextLines lines;
    const auto& font = GetFont();
    if (!font) return lines;
    TextSettings ts;
    // Font size 32 at scale 1.5 gives 48 pixels. OnPopulateMesh repeats this formula for its
    // glyphs, so the two must stay the same.
    ts.pixelSize = std::clamp(int(std::lround(fontSize_ * canvasScale)), 1, 512);
    ts.lineSpacing = lineSpacing_;
    ts.alignment = alignment_;
    ts.wrap = overflow_ == Overflow::Wrap;
    ts.width = width * canvasScale;
    RectTransform* rt = GetRectTransform();
    ts.height = rt ? rt->GetRect().height * canvasScale : 0;
    StyledText st = ParseRichText(text_, rich_);
    if (bold_)
        for (auto& r : st.runs) r.bold = true;
    return LayoutText(st, *font, ts);
}

void Text::OnPopulateMesh(VertexHelper& vh, float canvasScale) {
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    box_ = rt->GetRect();
    linesScale_ = canvasScale > 0 ? canvasScale : 1;
    // Adding glyphs can make the atlas start over, which spoils the coordinates already taken. A
    // second pass then builds the mesh anew.
    for (int attempt = 0; attempt < 2; ++attempt) {
        vh.Clear();
        GlyphAtlas& atlas = GlyphAtlas::Get();
        uint64_t generation = atlas.Generation();
        lines_ = Layout(linesScale_, box_.width);
        // Warns once for a given text, not on each rebuild.
        if (!lines_.missing.empty() && text_ != loggedMissing_) {
            std::string cps;
            for (uint32_t c : lines_.missing) cps += fmt::format(" U+{:04X}", c);
            Log::Warning("UI: {} shows characters no font has:{}", node().Name(), cps);
            loggedMissing_ = text_;
        }
        int px = std::clamp(int(std::lround(fontSize_ * linesScale_)), 1, 512);
        float inv = 1.0f / linesScale_;
        // Every glyph rasterized first, so the quads can go page by page.
        struct Placed {
            const LaidGlyph* laid;
            const GlyphInfo* info;
        };
        std::vector<Placed> placed;
        placed.reserve(lines_.glyphs.size());
        int firstPage = -1;
        bool onePage = true;
        for (const LaidGlyph& g : lines_.glyphs) {
            if (g.glyph == 0) continue;  // no tofu boxes: a missing character takes its space only
            const GlyphInfo& gi = atlas.Glyph(*g.face, g.glyph, px, g.bold);
            // A glyph without pixels needs no quad and must not influence the choice of page.
            if (gi.width <= 0) continue;
            if (firstPage < 0) firstPage = gi.page;
            onePage = onePage && gi.page == firstPage;
            placed.push_back({&g, &gi});
        }
        // Sorting gives one part per page: pages 0, 1, 0 become 0, 0, 1, two parts and not three.
        // Being stable, it keeps the text order within a page.
        if (!onePage)
            std::stable_sort(placed.begin(), placed.end(),
                             [](const Placed& a, const Placed& b) { return a.info->page < b.info->page; });
        // With no visible glyph firstPage is still -1, so page 0 is used.
        page_ = std::max(firstPage, 0);
        for (size_t i = 0; i < placed.size(); ++i) {
            const LaidGlyph& g = *placed[i].laid;
            const GlyphInfo& gi = *placed[i].info;
            // Opens a part with zero counts, filled in after the loop. Text on a single page adds
            // no parts and draws with page_.
            if (!onePage && (vh.parts.empty() || vh.parts.back().texture != gi.page))
                vh.parts.push_back(
                    {uint32_t(vh.vertices.size()), 0, uint32_t(vh.indices.size()), 0, gi.page});
            // A colour from the markup replaces the label's, but its alpha is multiplied by the
            // label's, so fading the label fades all its text.
            Color c = g.hasColor ? Color{g.color.r, g.color.g, g.color.b, g.color.a * color_.a} : color_;
            // Whole-pixel positions keep the glyph images from being blurred between pixels.
            float x0 = std::round(g.x) + float(gi.left), y1 = std::round(g.y) + float(gi.top);
            Rect r{box_.x + x0 * inv, box_.yMax() + (y1 - float(gi.height)) * inv, float(gi.width) * inv,
                   float(gi.height) * inv};
            vh.AddQuad(r, gi.uv, PackColor(c));
        }
        for (VertexHelper::Part& part : vh.parts) {
            // Counted from the part's first vertex, as parts are.
            size_t endIndex = &part == &vh.parts.back() ? vh.indices.size() : (&part + 1)->firstIndex;
            // A part ends where the next begins, and the last ends with the buffer.
            size_t endVertex = &part == &vh.parts.back() ? vh.vertices.size() : (&part + 1)->firstVertex;
            part.indexCount = uint32_t(endIndex - part.firstIndex);
            part.vertexCount = uint32_t(endVertex - part.firstVertex);
            // With firstVertex 8, indices 8, 9, 10 become 0, 1, 2.
            for (size_t k = part.firstIndex; k < endIndex; ++k) vh.indices[k] -= part.firstVertex;
        }
        atlasGeneration_ = atlas.Generation();
        if (atlasGeneration_ == generation) break;  // the atlas did not start over meanwhile
    }
}

// Measures at the scale of the last mesh, or 1 before the first.
float Text::PreferredWidth() {
    float scale = linesScale_ > 0 ? linesScale_ : 1;
    Overflow keep = overflow_;
    // The field is set directly and put back, as the setter would mark the mesh dirty.
    overflow_ = Overflow::Overflow;
    TextLines l = Layout(scale, 0);
    overflow_ = keep;
    return l.width / scale;
}

float Text::PreferredHeight() {
    float scale = linesScale_ > 0 ? linesScale_ : 1;
    RectTransform* rt = GetRectTransform();
    TextLines l = Layout(scale, rt ? rt->GetRect().width : 0);
    return l.height / scale;
}

// Uses the box and scale of the last built mesh. At scale 2, a point 10 right of and 5 below the
// box's top left becomes (20, -10).
std::string Text::LinkAt(Vec2 local) const {
    Vec2 p{(local.x - box_.x) * linesScale_, (local.y - box_.yMax()) * linesScale_};
    for (const auto& lb : lines_.linkBoxes)
        if (lb.box.Contains(p)) {
            StyledText st = ParseRichText(text_, rich_);
            // The text is parsed again and may have changed since the layout, so the index is
            // checked.
            if (lb.link >= 0 && size_t(lb.link) < st.links.size()) return st.links[size_t(lb.link)];
        }
    return {};
}

void Text::OnPointerClick(PointerEventData& e) {
    std::string link = LinkAt(node().InverseTransformPoint(e.position));
    if (!link.empty()) OnLinkClicked.Emit(link);
}

}  // namespace eng
