/*
 * Applies a look to one consent window and keeps its text fitted. The setters pass pictures,
 * fonts, colours and language on to whichever elements exist. LateUpdate then watches the header
 * and main text, and measures each again only when its string differs from the last one fitted.
 */
#include "game/policy/PolicyWindow.h"

#include <algorithm>

namespace PolicyPopup {
namespace {

void SetSprite(eng::Image* image, const std::shared_ptr<eng::Sprite>& sprite) {
    // A style without this picture leaves the one already on the image.
    if (image && sprite) image->SetSprite(sprite);
}

void SetText(eng::Text* text, const std::shared_ptr<eng::Font>& font, eng::Color color) {
    if (!text) return;
    if (font) text->SetFont(font);
    text->SetColor(color);
}

// The first picture inside a button (on its own node or below it).
eng::Image* FirstImage(eng::Button* button) {
    return button ? button->node().GetComponentInChildren<eng::Image>(true) : nullptr;
}

}  // namespace

void PolicyWindow::SetStyle(const PolicyViewStyle& s) {
    SetSprite(windowImage.Get(), s.windowImageSprite);
    SetText(headerText.Get(), s.textFont, s.headerTextColor);
    SetText(mainText.Get(), s.textFont, s.mainTextColor);
    SetText(agreeText.Get(), s.textFont, s.agreeTextColor);
    SetText(okText.Get(), s.textFont, s.okTextColor);
    SetSprite(scrollbarBackImage.Get(), s.scrollbarBackSprite);
    SetSprite(scrollbarHandleImage.Get(), s.scrollbarHandleSprite);
    SetSprite(FirstImage(agreeButton.Get()), s.agreeButtonSprite);
    SetSprite(FirstImage(okButton.Get()), s.okButtonSprite);
    SetSprite(checkmarkImage.Get(), s.checkmarkSprite);
}

// Switches the checkmark and the OK button along with the rest, so a caller that shows the content
// must set the tick state afterwards.
void PolicyWindow::SetContentEnabled(bool v) {
    ActivateNode(headerText.Get(), v);
    ActivateNode(mainText.Get(), v);
    ActivateNode(agreeText.Get(), v);
    ActivateNode(okText.Get(), v);
    ActivateNode(scrollbarBackImage.Get(), v);
    ActivateNode(agreeButton.Get(), v);
    ActivateNode(okButton.Get(), v);
    ActivateNode(checkmarkImage.Get(), v);
}

void PolicyWindow::SetLanguage(const std::string& code) {
    for (eng::Text* t : {headerText.Get(), mainText.Get(), agreeText.Get(), okText.Get()})
        if (t) t->SetLanguage(code);
}

void PolicyWindow::FitHeader() {
    eng::Text* h = headerText.Get();
    // A hidden header is not recorded as fitted, so its text is measured once it becomes visible.
    if (!h || !h->node().ActiveInHierarchy() || h->GetText() == fittedHeader_) return;
    auto* rect = h->GetComponent<eng::RectTransform>();
    if (!rect) return;
    fittedHeader_ = h->GetText();
    // Taken once, before any shrinking. Each new title starts again from this size, so a short
    // title after a long one gets the full size back.
    if (headerSize_ == 0) headerSize_ = h->FontSize();
    h->SetFontSize(headerSize_);
    // A title wider than its ribbon is drawn smaller, so it stays on one line.
    float width = rect->GetRect().width, wanted = h->PreferredWidth();
    // With size 40, width 400 and a wanted width of 500, the result is 40 * 400 / 500 * 0.98 =
    // 31.36. The size never drops below half, here 20.
    if (width > 0 && wanted > width)
        h->SetFontSize(std::max(headerSize_ * width / wanted * 0.98f, headerSize_ * 0.5f));
}

void PolicyWindow::LateUpdate() {
    FitHeader();
    eng::Text* t = mainText.Get();
    eng::RectTransform* content = mainTextContent.Get();
    if (!t || !content || !t->node().ActiveInHierarchy() || t->GetText() == fittedText_) return;
    fittedText_ = t->GetText();
    eng::Vec2 size = content->SizeDelta();
    // Only the height follows the text: a preferred height of 1000 gives 1040, and the width part
    // stays as it was.
    content->SetSizeDelta({size.x, t->PreferredHeight() + 40});
}

}  // namespace PolicyPopup
