#pragma once
// The consent screen's looks and window layouts: PolicyViewStyle is one look (pictures, font,
// colours); PolicyWindow is one window (the policy window or the error window, in one
// orientation), each of whose elements is optional.
#include <memory>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/policy/HypertextContainer.h"

namespace PolicyPopup {

// Shows or hides the node a component sits on; a missing component is left alone.
inline void ActivateNode(eng::Component* c, bool v) {
    if (c) c->node().SetActive(v);
}

struct PolicyViewStyle {
    std::shared_ptr<eng::Sprite> windowImageSprite;
    std::shared_ptr<eng::Sprite> loadingSprite;
    // Null: the faces of the player's language.
    std::shared_ptr<eng::Font> textFont;
    eng::Color headerTextColor = eng::Color::White();
    eng::Color mainTextColor = eng::Color::Hex(0x4a2b1a);
    eng::Color hypertextColor = eng::Color::Hex(0x2a6fdb);
    std::shared_ptr<eng::Sprite> scrollbarBackSprite;
    std::shared_ptr<eng::Sprite> scrollbarHandleSprite;
    std::shared_ptr<eng::Sprite> agreeButtonSprite;
    std::shared_ptr<eng::Sprite> checkmarkSprite;
    eng::Color agreeTextColor = eng::Color::Hex(0x4a2b1a);
    std::shared_ptr<eng::Sprite> okButtonSprite;
    eng::Color okTextColor = eng::Color::White();
};

class PolicyWindow : public eng::Component {
public:
    eng::Ref<eng::Image> windowImage;
    eng::Ref<eng::Text> headerText;
    eng::Ref<eng::Text> mainText;
    eng::Ref<HypertextContainer> hrefContainer;
    eng::Ref<eng::Image> scrollbarBackImage;
    eng::Ref<eng::Image> scrollbarHandleImage;
    eng::Ref<eng::Button> agreeButton;  // the tick box
    eng::Ref<eng::Image> checkmarkImage;
    eng::Ref<eng::Text> agreeText;
    eng::Ref<eng::Button> okButton;
    eng::Ref<eng::Text> okText;
    // The scrolled rectangle that holds the main text: it grows to the text's height.
    eng::Ref<eng::RectTransform> mainTextContent;

    // Gives every element that exists its part of the look.
    void SetStyle(const PolicyViewStyle& s);
    // Shows or hides everything but the window's frame.
    void SetContentEnabled(bool v);
    // Every label of the window draws in the faces of this language ("EN", "JP" ...).
    void SetLanguage(const std::string& code);

protected:
    void LateUpdate() override;

private:
    void FitHeader();
    std::string fittedText_, fittedHeader_;
    float headerSize_ = 0;  // the header's size as built; a long title is drawn smaller
};

}  // namespace PolicyPopup
