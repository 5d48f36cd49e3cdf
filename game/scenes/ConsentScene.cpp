/*
 * Builds the consent screen: a camera, a canvas with policy and error windows for both
 * orientations, a spinner, a cover, and the loader and manager behind them. PolicyFrame and
 * ErrorFrame create the windows and store their parts in a PolicyWindow, mostly without sprites or
 * colours, which MainStyle supplies separately. Build hands windows and style to the view, then
 * gives the manager the view, the loader, the text source and the account data. Children of the
 * canvas are drawn in the order they are created, so the backdrop comes first and the cover last.
 */
#include "game/scenes/ConsentScene.h"

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/localization/LoomLocalizationManager.h"
#include "game/policy/DocLoader.h"
#include "game/policy/PolicyManager.h"
#include "game/policy/PolicyView.h"
#include "game/policy/PolicyWindow.h"
#include "game/scenes/GlassRig.h"
#include "game/scenes/WindowKit.h"

namespace ConsentScene {
namespace {

using eng::Color;
using eng::Node;
using eng::Vec2;
using GlassRig::UiRect;
using PolicyPopup::PolicyWindow;

constexpr const char* kBackdrop = "Art/Start/background.png";

// Makes a sprite of the whole picture whose `border` marks the edges that keep their size when the
// image is stretched. A picture that can't be loaded gives a null sprite, which the callers pass
// on as it is.
std::shared_ptr<eng::Sprite> Sliced(const char* path, eng::Vec4 border) {
    auto t = GlassRig::Picture(path);
    if (!t) return nullptr;
    return eng::Sprite::Create(t, {0, 0, float(t->Width()), float(t->Height())}, {0.5f, 0.5f}, 100, border,
                               path);
}

// The image gets no sprite here; for the windows' parts it comes from the style. `catches` decides
// whether it takes touches or lets them through to what lies below.
eng::Image* SlicedImage(Node* n, bool catches) {
    auto* img = n->AddComponent<eng::Image>();
    img->SetType(eng::Image::Type::Sliced);
    img->SetRaycastTarget(catches);
    return img;
}

// Sets the shape of the text but neither its words nor its colour. Touches pass through by
// default, and PolicyFrame turns them on again for the policy's text.
eng::Text* Label(Node* n, float size, eng::TextAnchor align, bool bold) {
    auto* t = n->AddComponent<eng::Text>();
    t->SetFontSize(size);
    t->SetAlignment(align);
    t->SetBold(bold);
    t->SetRaycastTarget(false);
    return t;
}

// The sizes of one orientation's windows, in canvas units.
struct Layout {
    // Build fills this struct by position, so a change in the order of the fields has to be
    // repeated in both of its initializers.
    Vec2 window;       // the policy window
    Vec2 error;        // the error window
    float mainFont;    // the policy's text
    float headerFont;  // its title
    // In portrait a window 1480 high raised by 110 reaches from 630 below the centre to 850 above
    // it.
    float raise;       // how far the windows sit above the centre
};

// A button whose first picture the style sets, with a label; returns the button.
eng::Button* StyledButton(Node* parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 pos,
                          eng::Text** label) {
    Node* n = parent->CreateChild(name);
    UiRect(n, anchor, size, pos);
    SlicedImage(n, true);
    auto* b = n->AddComponent<eng::Button>();
    Node* text = n->CreateChild("Label");
    // The label keeps 30 units free at the sides and 10 above and below, so a button of 380 by 130
    // leaves 320 by 110 for its text.
    WindowKit::Stretch(text)->SetOffsetMin({30, 10});
    text->GetComponent<eng::RectTransform>()->SetOffsetMax({-30, -10});
    *label = Label(text, 52, eng::TextAnchor::MiddleCenter, true);
    auto* shadow = text->AddComponent<eng::Shadow>();
    shadow->SetEffectColor(Color(0.2f, 0.1f, 0.05f, 0.5f));
    shadow->SetEffectDistance({3, -3});
    return b;
}

// The policy window: title, scrolling text with a scrollbar, the tick box with its line, OK.
PolicyWindow* PolicyFrame(Node* canvas, const std::string& name, const Layout& l) {
    Node* n = canvas->CreateChild(name);
    // Raised, so a banner at the bottom of the screen never covers the OK button.
    UiRect(n, {0.5f, 0.5f}, l.window, {0, l.raise})->SetPivot({0.5f, 0.5f});
    auto* w = n->AddComponent<PolicyWindow>();
    w->windowImage = SlicedImage(n, true);

    Node* header = n->CreateChild("Header");
    UiRect(header, {0.5f, 1}, {l.window.x - 120, 150}, {0, 40});
    header->AddComponent<eng::Image>(Sliced("Art/UI/popup_header.png", {120, 0, 120, 0}))
        ->SetType(eng::Image::Type::Sliced);
    Node* title = header->CreateChild("Policy Title");
    WindowKit::Stretch(title)->SetOffsetMin({60, 10});
    title->GetComponent<eng::RectTransform>()->SetOffsetMax({-60, -10});
    w->headerText = Label(title, l.headerFont, eng::TextAnchor::MiddleCenter, true);

    // The text scrolls inside a masked viewport between the header and the tick box.
    Node* view = n->CreateChild("Policy Scroll");
    // The lower margin of 330 is kept for the tick box and the OK button, and the right one of 100
    // for the scrollbar. In portrait the viewport is then 980 - 170 = 810 wide and 1480 - 470 =
    // 1010 high.
    WindowKit::Stretch(view)->SetOffsetMin({70, 330});
    view->GetComponent<eng::RectTransform>()->SetOffsetMax({-100, -140});
    view->AddComponent<eng::Image>()->SetColor(Color(1, 1, 1, 1));
    view->AddComponent<eng::Mask>()->showMaskGraphic = false;
    Node* content = view->CreateChild("Content");
    auto* crt = content->AddComponent<eng::RectTransform>();
    // Anchored along the viewport's top edge with its pivot there too, the content grows downwards
    // when its height changes, and the first line stays in place. Its width follows the viewport;
    // the 400 below is a starting height.
    crt->SetAnchors({0, 1}, {1, 1});
    crt->SetPivot({0.5f, 1});
    crt->SetSizeDelta({0, 400});
    Node* text = content->CreateChild("Policy Text");
    WindowKit::Stretch(text)->SetOffsetMin({10, 0});
    text->GetComponent<eng::RectTransform>()->SetOffsetMax({-10, -10});
    w->mainText = Label(text, l.mainFont, eng::TextAnchor::UpperLeft, false);
    w->mainText->SetRaycastTarget(true);  // its links take taps
    w->mainTextContent = crt;
    auto* links = text->AddComponent<PolicyPopup::HypertextContainer>();
    links->text = w->mainText;
    w->hrefContainer = links;
    auto* scroll = view->AddComponent<eng::ScrollRect>();
    scroll->content = crt;
    scroll->viewport = view->GetComponent<eng::RectTransform>();

    Node* bar = n->CreateChild("Policy Scrollbar");
    // The 470 is the sum of the viewport's lower and upper margins, 330 + 140, so the bar is
    // exactly as high as the viewport and starts level with it. Changing one of those margins
    // means changing this line too.
    UiRect(bar, {1, 0}, {22, l.window.y - 470}, {-64, 330})->SetPivot({0.5f, 0});
    w->scrollbarBackImage = SlicedImage(bar, true);
    Node* handle = WindowKit::Stretch(bar->CreateChild("Handle"))->GetNode();
    w->scrollbarHandleImage = SlicedImage(handle, false);
    auto* scrollbar = bar->AddComponent<eng::Scrollbar>();
    scrollbar->handleRect = handle->GetComponent<eng::RectTransform>();
    scroll->verticalScrollbar = scrollbar;
    // A position of 1 is the top of the text, so reading starts at the first line.
    scroll->SetVerticalNormalizedPosition(1);

    // The tick box and its line.
    Node* agree = n->CreateChild("Agree Button");
    UiRect(agree, {0, 0}, {96, 96}, {80, 200});
    SlicedImage(agree, true);
    w->agreeButton = agree->AddComponent<eng::Button>();
    Node* tick = agree->CreateChild("Checkmark");
    UiRect(tick, {0.5f, 0.5f}, {84, 84}, {0, 0})->SetPivot({0.5f, 0.5f});
    w->checkmarkImage = tick->AddComponent<eng::Image>();
    // The mark covers most of the tick box, so it must let taps through to the button below it.
    w->checkmarkImage->SetRaycastTarget(false);
    Node* agreeLine = n->CreateChild("Agree Text");
    UiRect(agreeLine, {0, 0}, {l.window.x - 250, 110}, {196, 193});
    w->agreeText = Label(agreeLine, 40, eng::TextAnchor::MiddleLeft, false);

    // StyledButton returns the label through a plain pointer, which is then stored in the window's
    // own field.
    eng::Text* okLabel = nullptr;
    w->okButton = StyledButton(n, "OK Button", {0.5f, 0}, {380, 130}, {0, 50}, &okLabel);
    w->okText = okLabel;
    n->SetActive(false);  // the view shows it when it has something to show
    return w;
}

// The error window: the message and the try-again button.
PolicyWindow* ErrorFrame(Node* canvas, const std::string& name, const Layout& l) {
    // Uses the same PolicyWindow type but fills in just the window picture, the message and the
    // button. The title, scrollbar, tick box and link fields stay unset, so code that handles both
    // kinds of window has to allow for that.
    Node* n = canvas->CreateChild(name);
    UiRect(n, {0.5f, 0.5f}, l.error, {0, l.raise})->SetPivot({0.5f, 0.5f});
    auto* w = n->AddComponent<PolicyWindow>();
    w->windowImage = SlicedImage(n, true);
    Node* message = n->CreateChild("Error Message");
    WindowKit::Stretch(message)->SetOffsetMin({70, 200});
    message->GetComponent<eng::RectTransform>()->SetOffsetMax({-70, -60});
    w->mainText = Label(message, 54, eng::TextAnchor::MiddleCenter, false);
    eng::Text* label = nullptr;
    w->okButton = StyledButton(n, "Try Again Button", {0.5f, 0}, {460, 140}, {0, 60}, &label);
    w->okText = label;
    n->SetActive(false);
    return w;
}

// The one look the screen offers, shared by the windows of both orientations. The sprites with a
// border are for parts that are stretched; the spinner and the check mark are drawn whole.
PolicyPopup::PolicyViewStyle MainStyle() {
    PolicyPopup::PolicyViewStyle s;
    s.windowImageSprite = Sliced("Art/UI/popup_window.png", {96, 96, 96, 96});
    s.loadingSprite = GlassRig::Art("Art/UI/loading_spinner.png", 100);
    s.headerTextColor = Color::White();
    s.mainTextColor = Color::Hex(0x4a2b1a);
    s.hypertextColor = Color::Hex(0x1f5fc8);
    s.scrollbarBackSprite = Sliced("Art/UI/progress_back.png", {20, 20, 20, 20});
    s.scrollbarHandleSprite = Sliced("Art/UI/progress_fill.png", {20, 20, 20, 20});
    s.agreeButtonSprite = Sliced("Art/UI/card_item.png", {40, 40, 40, 40});
    s.checkmarkSprite = GlassRig::Art("Art/UI/icon_check.png", 100);
    s.agreeTextColor = Color::Hex(0x4a2b1a);
    s.okButtonSprite = Sliced("Art/UI/button_green.png", {70, 0, 70, 0});
    s.okTextColor = Color::White();
    return s;
}

void Build(eng::Scene& scene, const PolicyPopup::PolicySettings& settings) {
    Node* camNode = scene.CreateNode("Main Camera");
    camNode->AddComponent<eng::Camera>()->backgroundColor = Color::Hex(0x2e1f52);

    Node* canvas = scene.CreateNode("Consent Canvas");
    canvas->SetLayer(5);
    canvas->AddComponent<eng::Canvas>();
    canvas->AddComponent<eng::CanvasScaler>();
    Node* backdrop = canvas->CreateChild("Backdrop");
    // Taller than the reference screen, so long phones show no edge; wider too when the screen
    // lies on its side.
    const bool landscapeScreen = settings.viewOrientation == PolicyPopup::PolicyViewOrientation::Landscape;
    // Both sizes have the same proportions, about 0.604 wide to 1 high, so the picture is enlarged
    // by a third for landscape without being distorted.
    UiRect(backdrop, {0.5f, 0.5f}, landscapeScreen ? Vec2{1960, 3246} : Vec2{1472, 2438}, {0, 0});
    backdrop->AddComponent<eng::Image>(GlassRig::Art(kBackdrop, 100));

    const Layout portrait{{980, 1480}, {880, 620}, 38, 54, 110};
    const Layout landscape{{1500, 760}, {880, 620}, 36, 52, 60};
    auto* view = scene.CreateNode("Policy View")->AddComponent<PolicyPopup::PolicyView>();
    view->mainCanvas = eng::Ref<Node>(canvas);
    // The windows of both orientations are built in advance and left inactive, so the view can
    // pick a pair without building anything.
    view->windowPortrait = PolicyFrame(canvas, "Policy Window", portrait);
    view->errorPortrait = ErrorFrame(canvas, "Error Window", portrait);
    view->windowLandscape = PolicyFrame(canvas, "Policy Window Landscape", landscape);
    view->errorLandscape = ErrorFrame(canvas, "Error Window Landscape", landscape);
    view->styles = {MainStyle()};
    view->transitionsDuration = 0.4f;
    view->loadingDeltaRotation = -4.0f;

    Node* spinner = canvas->CreateChild("Spinner");
    // Raised by the same 110 as the portrait windows, which puts the spinner at their centre.
    UiRect(spinner, {0.5f, 0.5f}, {150, 150}, {0, 110})->SetPivot({0.5f, 0.5f});
    auto* spin = spinner->AddComponent<eng::Image>();
    spin->SetRaycastTarget(false);
    view->loadingImage = spin;

    // The cover over everything: the screen fades in from it and out to it.
    Node* cover = canvas->CreateChild("Consent Cover");
    WindowKit::Stretch(cover);
    // Has no sprite, so it is a plain dark area. A new canvas child has to be created before this
    // node, or it would show through the fade.
    auto* coverImage = cover->AddComponent<eng::Image>();
    coverImage->SetColor(Color::Hex(0x0d0812));
    view->overlayImage = coverImage;

    Node* managerNode = scene.CreateNode("Screen Manager");
    auto* loader = managerNode->AddComponent<PolicyPopup::DocLoader>();
    loader->transferSettings = settings.transfer;
    // Comes last because it links the parts made above: the loader brings the documents and the
    // view shows them.
    auto* manager = managerNode->AddComponent<PolicyPopup::PolicyManager>();
    manager->docLoader = loader;
    manager->view = view;
    manager->textSource = LoomTools::LoomLocalizationManager::Instance();
    manager->viewOrientation = settings.viewOrientation;
    manager->accountIndex = settings.accountIndex;
    manager->accountDatas = settings.accountDatas;
}

}  // namespace

eng::SceneDef Definition(const PolicyPopup::PolicySettings& settings) {
    // The settings are captured by value, since the scene may be built long after the caller's
    // object is gone.
    return eng::SceneDef{"Consent", [settings](eng::Scene& scene) { Build(scene, settings); }, {}};
}

}  // namespace ConsentScene
