#pragma once
// A text label: rich text shaped in the face chain of its language, wrapped to its rectangle,
// aligned, tinted; links are clickable (OnLinkClicked with the link's id). A Shadow on the same
// node draws a drop shadow. The font size is in canvas units; glyphs are rasterized at the pixel
// size the canvas scale gives, so text stays sharp at any screen size.
#include <memory>
#include <string>

#include "engine/core/Signal.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace eng {

class Text : public Graphic, public IPointerClickHandler {
public:
    enum class Overflow { Wrap, Overflow };

    Text() = default;
    explicit Text(std::string text) : text_(std::move(text)) {}

    const std::string& GetText() const { return text_; }
    void SetText(std::string t) {
        if (t != text_) {
            text_ = std::move(t);
            SetVerticesDirty();
        }
    }
    float FontSize() const { return fontSize_; }
    void SetFontSize(float s) {
        fontSize_ = s;
        SetVerticesDirty();
    }
    TextAnchor Alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) {
        alignment_ = a;
        SetVerticesDirty();
    }
    Overflow HorizontalOverflow() const { return overflow_; }
    void SetHorizontalOverflow(Overflow o) {
        overflow_ = o;
        SetVerticesDirty();
    }
    float LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) {
        lineSpacing_ = s;
        SetVerticesDirty();
    }
    bool RichText() const { return rich_; }
    void SetRichText(bool r) {
        rich_ = r;
        SetVerticesDirty();
    }
    bool Bold() const { return bold_; }
    void SetBold(bool b) {
        bold_ = b;
        SetVerticesDirty();
    }
    // The language code whose faces it uses ("EN", "RU", "JP", "CN"); empty: the library's default.
    const std::string& Language() const { return language_; }
    void SetLanguage(std::string code) {
        language_ = std::move(code);
        font_.reset();
        SetVerticesDirty();
    }
    // A font of its own instead of the library's chain.
    void SetFont(std::shared_ptr<eng::Font> f) {
        font_ = std::move(f);
        ownFont_ = font_ != nullptr;
        SetVerticesDirty();
    }
    const std::shared_ptr<eng::Font>& GetFont();

    // Size the laid-out text needs, in canvas units (unwrapped width; height at the current width).
    float PreferredWidth();
    float PreferredHeight();
    // Characters of the last layout that no face could draw (empty when all were found).
    const std::vector<uint32_t>& MissingCharacters() const { return lines_.missing; }
    int LineCount() const { return int(lines_.lines.size()); }
    // The link id at a point in the node's local space, or empty.
    std::string LinkAt(Vec2 local) const;

    Signal<const std::string&> OnLinkClicked;

    Texture* MainTexture() const override;
    Texture* PartTexture(int page) const override;
    void OnPointerClick(PointerEventData& e) override;
    bool AcceptsClick() const override { return !lines_.linkBoxes.empty(); }

protected:
    void OnPopulateMesh(VertexHelper& vh, float canvasScale) override;
    bool NeedsRebuild(float canvasScale) const override;

private:
    TextLines Layout(float canvasScale, float width);
    std::string text_;
    float fontSize_ = 32;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    Overflow overflow_ = Overflow::Wrap;
    float lineSpacing_ = 1;
    bool rich_ = true;
    bool bold_ = false;
    std::string language_;
    std::shared_ptr<eng::Font> font_;
    std::string fontCode_;
    std::string loggedMissing_;
    bool ownFont_ = false;
    TextLines lines_;
    float linesScale_ = 1;  // pixels per canvas unit of lines_
    Rect box_;              // the local rectangle lines_ was laid in
    uint64_t atlasGeneration_ = 0;
    int page_ = 0;  // the atlas page of every glyph, when they share one
};

}  // namespace eng
