/*
 * Assembles the game's windows, buttons and panels from nodes and components, and hands back the
 * component or parts the caller works with. Apart from the error panel, the windows are put
 * together alike: a dimmed cover and then a frame are added to a layer, an animation receives the
 * cover and the sounds, a view receives the animation, and the node is switched off. Where the
 * back key is wired here, it leads to the same result as one of the window's buttons. Handlers
 * keep engine references to their targets and test them, so one that outlives its target does
 * nothing. Several controllers sit on nodes of their own in the layer, which stay active while
 * their window is off.
 */
#include "game/scenes/WindowKit.h"

#include <functional>

#include "engine/audio/AudioClip.h"
#include "engine/render/Render.h"
#include "game/ads/AdsController.h"
#include "game/audio/AudioComponent.h"
#include "game/camera/CameraSettings.h"
#include "game/layout/AboveBanner.h"
#include "game/localization/LoomLocalizeMe.h"
#include "game/progress/daily/PopupDailyReward.h"
#include "game/scenes/GlassRig.h"
#include "game/screens/LabelFill.h"
#include "game/screens/SettingsManager.h"

namespace WindowKit {

// Adds a text that lets touches through, so it does not take the press of a button it lies on.
// With a key, a localizing component is added and looks after the words; without one the text
// stays blank until the caller or a view fills it, as with the coin balance and the quest rows.
eng::Text* Label(eng::Node* n, float size, eng::Color color, eng::TextAnchor align, bool bold,
                 const std::string& key) {
    auto* t = n->AddComponent<eng::Text>();
    t->SetFontSize(size);
    t->SetColor(color);
    t->SetAlignment(align);
    t->SetBold(bold);
    t->SetRaycastTarget(false);
    if (!key.empty()) n->AddComponent<LoomTools::LoomLocalizeMe>()->code = key;
    return t;
}

namespace {

using eng::Color;
using eng::Node;
using eng::Vec2;
using GlassRig::UiRect;

const Color kInk = Color::Hex(0x4a2b1a);
const Color kCream = Color::Hex(0xfff3d6);

// A picture with the slicing borders it was drawn for (left, bottom, right, top in pixels).
std::shared_ptr<eng::Sprite> Sliced(const char* path, eng::Vec4 border) {
    auto t = GlassRig::Picture(path);
    // Without a texture there is no sprite. Picture still makes the image from the null, so the
    // node and its place in the layout exist either way.
    if (!t) return nullptr;
    return eng::Sprite::Create(t, {0, 0, float(t->Width()), float(t->Height())}, {0.5f, 0.5f}, 100, border,
                               path);
}

// Decoration lets touches through by default. Window frames and button faces pass catches as true:
// a frame has to stop the tap, and a button needs a picture that can be hit.
eng::Image* Picture(Node* n, std::shared_ptr<eng::Sprite> sprite, bool sliced, bool catches = false) {
    auto* img = n->AddComponent<eng::Image>(std::move(sprite));
    if (sliced) img->SetType(eng::Image::Type::Sliced);
    img->SetRaycastTarget(catches);
    return img;
}

// Builds a button as a sliced picture with a stretched caption on top. The 70-pixel ends keep
// their shape, so one picture serves different widths, such as 360 and 380.
eng::Button* TextButton(Node* parent, const std::string& name, const char* art, Vec2 anchor, Vec2 size,
                        Vec2 pos, const std::string& key) {
    Node* n = parent->CreateChild(name);
    UiRect(n, anchor, size, pos);
    Picture(n, Sliced(art, {70, 0, 70, 0}), true, true);
    auto* b = n->AddComponent<eng::Button>();
    Node* text = n->CreateChild("Label");
    // Stretch is what adds the rectangle transform, so it must come before the GetComponent on the
    // next line. The insets leave a 380 by 140 button a caption area of 320 by 120.
    Stretch(text)->SetOffsetMin({30, 10});
    text->GetComponent<eng::RectTransform>()->SetOffsetMax({-30, -10});
    auto* label = Label(text, 52, Color::White(), eng::TextAnchor::MiddleCenter, true, key);
    auto* shadow = text->AddComponent<eng::Shadow>();
    shadow->SetEffectColor(Color(0.2f, 0.1f, 0.05f, 0.5f));
    shadow->SetEffectDistance({3, -3});
    (void)label;
    return b;
}

// The button at a window's foot that closes it; the back key closes it the same way.
eng::Button* CloseButton(Node* n, PopupAnimation* anim, const std::string& name, const char* art,
                         const std::string& key, const std::function<void()>& close) {
    // One function goes both to the click and to the escape event, so a change in how a window
    // closes reaches the two together. The reaction is set to Custom along with the event.
    eng::Button* button = TextButton(n, name, art, {0.5f, 0}, {380, 140}, {0, 70}, key);
    button->OnClick.Connect(button, close);
    anim->escapeReaction = EscapeBehaviour::EscapeReaction::Custom;
    anim->escapeCustomEvent = {close};
    return button;
}

// The dimmed cover behind a window: it fades with the window and catches every touch under it.
PopupBackground* Dimmer(Node* layer, const std::string& name) {
    // Callers make the cover before the frame. As the earlier child of the layer it lies behind
    // the window, yet above what was there before.
    Node* n = layer->CreateChild(name + " Background");
    Stretch(n);
    auto* img = n->AddComponent<eng::Image>();
    img->SetColor(Color(0.05f, 0.02f, 0.08f, 0.62f));
    auto* bg = n->AddComponent<PopupBackground>();
    // Starts switched off, since an active cover would block the screen below; the window's
    // animation is given it as notParentBackground.
    n->SetActive(false);
    return bg;
}

// The two sounds are child nodes of the window, so they belong to it and go when it is destroyed.
// The animation must already be on its node.
void AddSounds(PopupAnimation* a) {
    a->soundShow = Sound(&a->node(), "Show Sound", "Sounds/popup_show.wav", 0.7f);
    a->soundHide = Sound(&a->node(), "Hide Sound", "Sounds/popup_hide.wav", 0.7f);
}

// The framed window with its header and title; returns the window's node (inactive).
Node* Frame(Node* layer, const std::string& name, Vec2 size, const std::string& titleKey) {
    Node* n = layer->CreateChild(name);
    // Anchor and pivot are both the centre, so position {0, 0} puts the middle of the window on
    // the middle of the layer.
    UiRect(n, {0.5f, 0.5f}, size, {0, 0})->SetPivot({0.5f, 0.5f});
    // The frame catches touches, so nothing under the window reacts to a tap on it.
    Picture(n, Sliced("Art/UI/popup_window.png", {96, 96, 96, 96}), true, true);
    Node* header = n->CreateChild("Header");
    // The header is 80 narrower than the window but at most 700: an 860 window would give 780 and
    // gets 700, a 600 one would get 520. It is raised 60 above the window's top anchor.
    UiRect(header, {0.5f, 1}, {std::min(size.x - 80, 700.0f), 150}, {0, 60});
    Picture(header, Sliced("Art/UI/popup_header.png", {120, 0, 120, 0}), true);
    Node* title = header->CreateChild("Title");
    Stretch(title)->SetOffsetMin({60, 10});
    title->GetComponent<eng::RectTransform>()->SetOffsetMax({-60, -10});
    Label(title, 58, Color::White(), eng::TextAnchor::MiddleCenter, true, titleKey);
    // Callers add their own parts first and then switch the node off themselves.
    return n;
}

}  // namespace

// Places a text at the window's middle, moved up by y. Question and notice windows leave the key
// out here and give it to their view as localeKeyMsg, because the view is also the one that holds
// the codes to replace.
eng::Text* Message(Node* window, Vec2 size, float y, const std::string& key) {
    Node* n = window->CreateChild("Message");
    UiRect(n, {0.5f, 0.5f}, size, {0, y})->SetPivot({0.5f, 0.5f});
    return Label(n, 50, Color::Hex(0x4a2b1a), eng::TextAnchor::MiddleCenter, false, key);
}

// A dimmed frame that rises into place, run by a view of type V (a plain window or a list).
template <class V>
V* RisingFrame(Node* layer, const std::string& name, Vec2 size, const std::string& titleKey) {
    PopupBackground* dim = Dimmer(layer, name);
    Node* n = Frame(layer, name, size, titleKey);
    auto* group = n->AddComponent<eng::CanvasGroup>();
    auto* anim = n->AddComponent<PopupTombstone>();
    anim->canvasGroup = group;
    anim->notParentBackground = dim;
    AddSounds(anim);
    // V must be a component with an animation field that accepts the one made above.
    auto* view = n->AddComponent<V>();
    view->animation = anim;
    // The window is handed back still active: FramedWindow switches it off at once, ListWindow and
    // QuestWindow after adding their rows.
    return view;
}

PopupView* FramedWindow(Node* layer, const std::string& name, Vec2 size, const std::string& titleKey) {
    auto* view = RisingFrame<PopupView>(layer, name, size, titleKey);
    view->node().SetActive(false);
    return view;
}

// Adds a rectangle transform that fills the parent edge to edge. Since it adds the component, call
// it once for a node and before looking the transform up; callers that want insets set the offsets
// on the result.
eng::RectTransform* Stretch(Node* n) {
    auto* rt = n->AddComponent<eng::RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    return rt;
}

// The layer fills the canvas and is the common parent of covers, windows and controller nodes.
// AnyWindowOpen relies on the windows being its direct children.
Node* PopupLayer(Node* canvas, const char* name) {
    Node* n = canvas->CreateChild(name);
    Stretch(n);
    n->AddComponent<eng::CanvasGroup>();
    return n;
}

// A child counts when it is switched on and carries a popup animation, so an active controller
// node, such as the one with the settings manager, does not count. A window still playing its hide
// animation counts as open, because it is switched off afterwards.
bool AnyWindowOpen(const Node* layer) {
    // A missing layer, or one hidden through a parent, has no open window even if a child's own
    // flag is still on.
    if (!layer || !layer->ActiveInHierarchy()) return false;
    // The windows are the layer's children that come and go by a popup animation; they are
    // switched off once hidden.
    for (size_t i = 0; i < layer->ChildCount(); ++i) {
        const Node* n = layer->Child(i);
        if (n && n->ActiveSelf() && n->GetComponent<PopupAnimation>()) return true;
    }
    return false;
}

// Gives the sound a child node of its own, so several can hang from one parent, as the show and
// hide sounds of a window do.
AudioComponent* Sound(Node* parent, const char* name, const char* clip, float volume) {
    auto* a = parent->CreateChild(name)->AddComponent<AudioComponent>();
    a->type = AudioType::Sound;
    a->clip = eng::AudioClip::Load(clip);
    a->volume = volume;
    return a;
}

// Builds a yes/no window from the definition. The view receives the message key, the replace codes
// and both buttons; no click handler is connected here, so answering is left to the view and
// whoever uses it.
PopupYesNo* QuestionWindow(Node* layer, const QuestionDef& def) {
    PopupBackground* dim = Dimmer(layer, def.name);
    Node* n = Frame(layer, def.name, {900, 720}, def.titleKey);
    auto* group = n->AddComponent<eng::CanvasGroup>();
    auto* anim = n->AddComponent<PopupTombstone>();
    anim->canvasGroup = group;
    anim->notParentBackground = dim;
    AddSounds(anim);
    auto* view = n->AddComponent<PopupYesNo>();
    view->animation = anim;
    view->msgText = Message(n, {780, 330}, 40);
    view->localeKeyMsg = def.messageKey;
    view->replaceCodes = def.replaceCodes;
    // The two buttons stand 400 apart and are 360 wide, which leaves 40 between them.
    view->btnYes =
        TextButton(n, "Yes Button", "Art/UI/button_green.png", {0.5f, 0}, {360, 140}, {-200, 70}, def.yesKey);
    view->btnNo =
        TextButton(n, "No Button", "Art/UI/button_red.png", {0.5f, 0}, {360, 140}, {200, 70}, def.noKey);
    // Back presses the No button instead of hiding the window, so whoever listens to No also
    // learns of a refusal made with the back key. Without the flag, the animation keeps the escape
    // reaction it was created with.
    if (def.backIsNo) {
        anim->escapeReaction = EscapeBehaviour::EscapeReaction::Custom;
        eng::Ref<eng::Button> no = view->btnNo;
        anim->escapeCustomEvent = {[no] {
            if (eng::Button* b = no.Get()) b->Press();
        }};
    }
    n->SetActive(false);
    return view;
}

// Makes four question windows that differ in name, title and message, and files each under its
// case, so a user of the result picks a window by case instead of holding four pointers. A further
// kind needs a row in the table and its texts.
MiscPopup* UnlockConfirmations(Node* layer) {
    struct Kind {
        MiscPopup::Case id;
        const char* name;
        const char* title;
        const char* message;
    };
    const Kind kinds[] = {
        {MiscPopup::Case::UnlockCocktail, "Unlock Cocktail Window", "unlock_cocktail_title",
         "unlock_cocktail_message"},
        {MiscPopup::Case::UnlockAddition, "Unlock Addition Window", "unlock_addition_title",
         "unlock_addition_message"},
        {MiscPopup::Case::UnlockGlass, "Unlock Glass Window", "unlock_glass_title", "unlock_glass_message"},
        {MiscPopup::Case::UnlockSticker, "Unlock Sticker Window", "unlock_sticker_title",
         "unlock_sticker_message"},
    };
    auto* misc = layer->CreateChild("Misc Popup")->AddComponent<MiscPopup>();
    for (const Kind& k : kinds) {
        QuestionDef def;
        def.name = k.name;
        def.titleKey = k.title;
        def.messageKey = k.message;
        def.replaceCodes = {"{price}"};
        def.yesKey = "button_unlock";
        def.noKey = "button_cancel";
        misc->caseSettings.push_back({k.id, QuestionWindow(layer, def)});
    }
    return misc;
}

// Follows the pattern of the unlock windows, with the replace codes given row by row: the two coin
// offers have a {coins} mark in their message, while the video unlock has nothing to replace.
RewardedAds* RewardedOffers(Node* layer) {
    struct Kind {
        AdsCase id;
        const char* name;
        const char* title;
        const char* message;
        std::vector<std::string> codes;
    };
    const Kind kinds[] = {
        {AdsCase::UnlockVideo, "Video Unlock Window", "video_unlock_title", "video_unlock_message", {}},
        {AdsCase::NotEnoughCoins,
         "Video Not Enough Window",
         "video_not_enough_title",
         "video_not_enough_message",
         {"{coins}"}},
        {AdsCase::MoreCoins,
         "Video More Coins Window",
         "video_more_coins_title",
         "video_more_coins_message",
         {"{coins}"}},
    };
    auto* ads = layer->CreateChild("Rewarded Ads")->AddComponent<RewardedAds>();
    ads->msgSkipped = "video_skipped";
    ads->msgError = "video_error";
    for (const Kind& k : kinds) {
        QuestionDef def;
        def.name = k.name;
        def.titleKey = k.title;
        def.messageKey = k.message;
        def.replaceCodes = k.codes;
        def.yesKey = "button_watch";
        def.noKey = "button_cancel";
        ads->caseSettings.push_back({k.id, QuestionWindow(layer, def)});
    }
    return ads;
}

RateApp* RatePrompt(Node* layer, float startDelaySec, float laterDelaySec) {
    QuestionDef def;
    def.name = "Rate Window";
    def.titleKey = "rate_title";
    def.messageKey = "rate_message";
    def.yesKey = "button_rate";
    def.noKey = "button_later";
    PopupYesNo* popup = QuestionWindow(layer, def);
    // The controller has a node of its own, apart from the window, which QuestionWindow returned
    // switched off. The popup and both delays are set before the store settings are loaded.
    auto* rate = layer->CreateChild("Rate App")->AddComponent<RateApp>();
    rate->popup = popup;
    rate->startDelaySec = startDelaySec;
    rate->laterDelaySec = laterDelaySec;
    rate->LoadStoreSettings();
    return rate;
}

// Builds a window with one message and an OK button. The button and the back key both hide the
// view.
PopupDelayedButtons* NoticeWindow(Node* layer, const std::string& name, const std::string& titleKey,
                                  const std::string& messageKey) {
    PopupBackground* dim = Dimmer(layer, name);
    Node* n = Frame(layer, name, {860, 640}, titleKey);
    auto* anim = n->AddComponent<PopupWow>();
    anim->notParentBackground = dim;
    anim->SetMainDuration(0.3f);
    dim->SetMainDuration(0.3f);  // the cover goes with the window
    AddSounds(anim);
    auto* view = n->AddComponent<PopupDelayedButtons>();
    view->animation = anim;
    view->msgText = Message(n, {740, 280}, 50);
    view->localeKeyMsg = messageKey;
    eng::Ref<PopupDelayedButtons> self(view);
    // CloseButton does two jobs here: it wires the back key, and the button it returns goes into
    // the view's list of delayed buttons.
    view->delayedButtons = {CloseButton(n, anim, "OK Button", "Art/UI/button_green.png", "button_ok", [self] {
        if (PopupDelayedButtons* v = self.Get()) v->Hide();
    })};
    n->SetActive(false);
    return view;
}

SettingsManager* SettingsWindow(Node* layer) {
    const std::string name = "Settings Window";
    PopupBackground* dim = Dimmer(layer, name);
    Node* n = Frame(layer, name, {860, 900}, "settings");
    auto* anim = n->AddComponent<PopupWow>();
    anim->notParentBackground = dim;
    anim->SetMainDuration(0.3f);
    dim->SetMainDuration(0.3f);
    AddSounds(anim);
    auto* view = n->AddComponent<PopupDelayedButtons>();
    view->animation = anim;
    // The manager stays on a node of its own: hiding the window must not cancel a camera switch.
    auto* settings = layer->CreateChild("Settings")->AddComponent<SettingsManager>();
    settings->popupView = view;
    eng::Ref<SettingsManager> self(settings);
    // A row ties a switch's names and pictures to the slot in the manager that receives them and
    // the method a press calls. The slot pointers lead into the manager, so it has to be created
    // before the table.
    struct Row {
        const char* name;
        const char* key;
        const char* on;
        const char* off;
        SettingsManager::SettingsButton* button;
        void (SettingsManager::*press)();
    };
    const Row rows[] = {
        {"Music Switch", "settings_music", "Art/UI/icon_music_on.png", "Art/UI/icon_music_off.png",
         &settings->settingsMusic, &SettingsManager::SwitchMusic},
        {"Sound Switch", "settings_sound", "Art/UI/icon_sound_on.png", "Art/UI/icon_sound_off.png",
         &settings->settingsSound, &SettingsManager::SwitchSound},
        {"Camera Switch", "settings_camera", "Art/UI/icon_camera_on.png", "Art/UI/icon_camera_off.png",
         &settings->settingsCamera, &SettingsManager::SwitchCamera},
    };
    // Distance of the rows from the window's top edge; with the step of 190 they fall at -230,
    // -420 and -610.
    float y = -230;
    for (const Row& row : rows) {
        // Skipped before anything is made or y moves, so no gap is left. The manager's camera slot
        // then keeps the values it was constructed with, without picture or sprites from here.
        if (row.button == &settings->settingsCamera && !kCameraBackdropAvailable) continue;
        Node* label = n->CreateChild(std::string(row.name) + " Label");
        UiRect(label, {0, 1}, {480, 150}, {70, y + 75});
        Label(label, 52, kInk, eng::TextAnchor::MiddleLeft, true, row.key);
        Node* b = n->CreateChild(row.name);
        UiRect(b, {1, 1}, {170, 170}, {-70, y + 85});
        Picture(b, GlassRig::Art("Art/UI/button_round_blue.png", 100), false, true);
        auto* button = b->AddComponent<eng::Button>();
        Node* icon = b->CreateChild("Icon");
        UiRect(icon, {0.5f, 0.5f}, {104, 104}, {0, 0})->SetPivot({0.5f, 0.5f});
        // The icon begins with the off picture; the slot gets both sprites so that the manager can
        // change it to match the setting.
        row.button->image = Picture(icon, GlassRig::Art(row.off, 100), false);
        row.button->spriteOn = GlassRig::Art(row.on, 100);
        row.button->spriteOff = GlassRig::Art(row.off, 100);
        // The method pointer is copied because the table of rows is gone by the time the button is
        // pressed.
        auto press = row.press;
        button->OnClick.Connect(button, [self, press] {
            if (SettingsManager* m = self.Get()) (m->*press)();
        });
        // The list follows the window from top to bottom, with the close button added last.
        view->delayedButtons.emplace_back(button);
        y -= 190;
    }
    // Closes through the manager, unlike the notice window, whose button hides its view directly.
    view->delayedButtons.emplace_back(
        CloseButton(n, anim, "Close Settings Button", "Art/UI/button_blue.png", "button_close", [self] {
            if (SettingsManager* m = self.Get()) m->HidePopup();
        }));
    n->SetActive(false);
    return settings;
}

namespace {

// A dimmed window that rises into place and lists its rows group after group, once a fill has
// swept a label over its top.
PopupScroll* ScrollFrame(Node* layer, const std::string& name, Vec2 size, const std::string& titleKey) {
    auto* view = RisingFrame<PopupScroll>(layer, name, size, titleKey);
    Node* n = &view->node();

    // Captures nothing, so the view can keep the function and call it long after this one has
    // returned. The preset below comes from the same function, so both have the same place and
    // size.
    auto makeFill = [](Node* parent) -> LabelFill* {
        Node* f = parent->CreateChild("Window Fill");
        UiRect(f, {0.5f, 1}, {560, 48}, {0, -170});
        Picture(f, GlassRig::Art("Art/UI/progress_fill.png", 100), false);
        return f->AddComponent<LabelFill>();
    };
    LabelFill* preset = makeFill(n);
    preset->node().SetName("Window Fill Preset");
    // The preset is kept out of sight; the view gets it together with the maker.
    preset->node().SetActive(false);
    view->windowFillPreset = preset;
    view->makeWindowFill = makeFill;
    return view;
}

}  // namespace

// Makes a full-size area whose contents keep clear of the ad banner. Put a screen's widgets under
// the returned node, not under the screen itself, if they have to make way for it.
Node* AboveBannerArea(Node* screen) {
    Node* n = screen->CreateChild("Above Banner");
    Stretch(n);
    auto* above = n->AddComponent<AboveBanner>();
    AdsController* ads = AdsController::Instance();
    // The first screen of a run is built before the services have had their first frame.
    if (!ads)
        if (eng::Engine* engine = eng::Engine::Current()) ads = engine->FindObjectOfType<AdsController>(true);
    // The current height goes along with the signal, because a banner already on screen announced
    // its height before this area began to listen. With no ads controller found, the area simply
    // keeps the full size.
    if (ads) above->Listen(ads->OnSetAdBannerHeight, ads->AdBannerHeight());
    return n;
}

// Lays the rows out from the top in the order of rowKeys and hands them to the view group by
// group. emptyGroup is the index of a group that starts hidden; a negative value matches none.
PopupScroll* ListWindow(Node* layer, const std::string& name, const std::string& titleKey,
                        const std::vector<std::vector<std::string>>& rowKeys, int emptyGroup) {
    PopupScroll* view = ScrollFrame(layer, name, {900, 960}, titleKey);
    Node* n = &view->node();
    PopupAnimation* anim = view->animation.Get();

    // Runs on across the groups, so the step between groups equals the one between rows. Groups of
    // two rows and one row give -300, -440 and -580; rows 120 high leave gaps of 20.
    float y = -300;
    for (size_t g = 0; g < rowKeys.size(); ++g) {
        std::vector<eng::Ref<Node>> members;
        for (const std::string& key : rowKeys[g]) {
            Node* row = n->CreateChild("Row " + key);
            UiRect(row, {0.5f, 1}, {760, 120}, {0, y})->SetPivot({0.5f, 0.5f});
            Picture(row, Sliced("Art/UI/quest_item.png", {40, 40, 40, 40}), true);
            Node* text = row->CreateChild("Text");
            Stretch(text)->SetOffsetMin({40, 0});
            Label(text, 46, kInk, eng::TextAnchor::MiddleLeft, false, key);
            members.emplace_back(row);
            // The row is already among the members, so the view can still reach it. As y is not
            // moved, it shares its place with the next row laid out, and the two are not meant to
            // show together.
            if (int(g) == emptyGroup) {
                row->SetActive(false);  // takes no room in the list
                continue;
            }
            y -= 140;
        }
        // An entry is added for each group, hidden or without rows alike, so the groups keep the
        // order and numbering of rowKeys.
        view->delayedGroups.push_back(std::move(members));
    }
    eng::Ref<PopupScroll> self(view);
    CloseButton(n, anim, "Close Button", "Art/UI/button_blue.png", "button_close", [self] {
        if (PopupScroll* v = self.Get()) v->Hide();
    });
    n->SetActive(false);
    return view;
}

// The button is placed at the middle of its parent, and the caller moves it from there. The icon
// takes 0.6 of the size, 90 units on a button of 150, and lets the touch through to the face.
eng::Button* RoundButton(Node* parent, const std::string& name, const char* art, const char* icon,
                         float size) {
    Node* n = parent->CreateChild(name);
    UiRect(n, {0.5f, 0.5f}, {size, size}, {0, 0})->SetPivot({0.5f, 0.5f});
    n->AddComponent<eng::Image>(GlassRig::Art(art, 100));
    auto* button = n->AddComponent<eng::Button>();
    Node* i = n->CreateChild("Icon");
    UiRect(i, {0.5f, 0.5f}, {size * 0.6f, size * 0.6f}, {0, 0})->SetPivot({0.5f, 0.5f});
    i->AddComponent<eng::Image>(GlassRig::Art(icon, 100))->SetRaycastTarget(false);
    return button;
}

// Builds the counter's parts and returns them together. Nothing is animated or counted here: the
// balance starts blank and the glint waits at its starting point.
CoinCounter CoinPanel(Node* root) {
    CoinCounter c;
    Node* panel = root->CreateChild("Currency Image");
    c.panel = UiRect(panel, {0, 0.5f}, {360, 86}, {0, 0});
    Picture(panel, GlassRig::Art("Art/UI/panel_counter.png", 100), false);
    Node* coin = panel->CreateChild("Coin Image");
    UiRect(coin, {0, 0.5f}, {92, 92}, {-8, 0});
    c.coin = Picture(coin, GlassRig::Art("Art/UI/coin.png", 100), false);
    coin->AddComponent<eng::Mask>()->showMaskGraphic = true;  // the glint shows only over the coin
    // Two marks without pictures give the ends of the glint's path. They are children of the coin,
    // like the glint, so their positions can be used for it without conversion. At -80 the 44-wide
    // glint ends at -58, beyond the coin's edge at -46, so the mask hides it completely; the other
    // end mirrors this.
    Node* start = coin->CreateChild("Coin Blick Start");
    c.glintStart = UiRect(start, {0.5f, 0.5f}, {10, 10}, {-80, 0});
    Node* end = coin->CreateChild("Coin Blick End");
    c.glintEnd = UiRect(end, {0.5f, 0.5f}, {10, 10}, {80, 0});
    Node* glint = coin->CreateChild("Coin Blick Image");
    c.glint = UiRect(glint, {0.5f, 0.5f}, {44, 92}, {-80, 0});
    c.glint->SetPivot({0.5f, 0.5f});
    Picture(glint, GlassRig::Art("Art/UI/coin_glint.png", 100), false);
    Node* text = panel->CreateChild("Coin Text");
    UiRect(text, {1, 0.5f}, {240, 86}, {-26, 0});
    c.balance = Label(text, 58, kCream, eng::TextAnchor::MiddleRight, true);
    // A child of the root rather than the panel, tied to the root's right edge while the panel is
    // tied to the left one. The root's width therefore decides the space between them.
    Node* add = root->CreateChild("Add Money Button");
    UiRect(add, {1, 0.5f}, {86, 86}, {0, 0});
    add->AddComponent<eng::Image>(GlassRig::Art("Art/UI/button_round_green.png", 100));
    c.addMoney = add->AddComponent<eng::Button>();
    Node* plus = add->CreateChild("Icon");
    UiRect(plus, {0.5f, 0.5f}, {52, 52}, {0, 0})->SetPivot({0.5f, 0.5f});
    Picture(plus, GlassRig::Art("Art/UI/icon_plus.png", 100), false);
    return c;
}

// Offers TextButton, which is local to this source, to the other screens.
eng::Button* WideButton(Node* parent, const std::string& name, const char* art, Vec2 anchor, Vec2 size,
                        Vec2 pos, const std::string& key) {
    return TextButton(parent, name, art, anchor, size, pos, key);
}

// Builds the reward window with five day tiles, a cover over them and two buttons. The tiles' day
// texts stay blank here; the view has the key for the word "day" and each tile's number to fill
// them.
PopupDailyReward* DailyRewardWindow(Node* layer) {
    const std::string name = "Daily Reward Window";
    PopupBackground* dim = Dimmer(layer, name);
    Node* n = Frame(layer, name, {960, 1120}, "daily_title");
    auto* group = n->AddComponent<eng::CanvasGroup>();
    auto* anim = n->AddComponent<PopupTombstone>();
    anim->canvasGroup = group;
    anim->notParentBackground = dim;
    AddSounds(anim);
    auto* view = n->AddComponent<PopupDailyReward>();
    view->animation = anim;
    view->localeKeyDay = "daily_day";
    view->pastDaysColor = kInk;
    view->futureDaysColor = Color::Hex(0x9a8574);

    struct Tile {
        const char* reward;
        Vec2 pos;
    };
    // Three tiles above and two below. Neighbours are 290 apart and 250 wide, so 40 lies between
    // them, and the lower two are centred under the gaps of the upper row.
    const Tile tiles[] = {{"Art/UI/reward_coins.png", {-290, 200}},
                          {"Art/UI/reward_rainbow_ice.png", {0, 200}},
                          {"Art/UI/reward_golden_stickers.png", {290, 200}},
                          {"Art/UI/reward_extra_drink.png", {-145, -130}},
                          {"Art/UI/reward_golden_shaker.png", {145, -130}}};
    for (int d = 0; d < 5; ++d) {
        Node* row = n->CreateChild("Day " + std::to_string(d + 1));
        UiRect(row, {0.5f, 0.5f}, {250, 300}, tiles[d].pos)->SetPivot({0.5f, 0.5f});
        Picture(row, GlassRig::Art("Art/UI/daily_tile.png", 100), false);
        Node* icon = row->CreateChild("Reward");
        UiRect(icon, {0.5f, 0.5f}, {180, 180}, {0, 30})->SetPivot({0.5f, 0.5f});
        Picture(icon, GlassRig::Art(tiles[d].reward, 100), false);
        Node* label = row->CreateChild("Day Text");
        UiRect(label, {0.5f, 0}, {240, 70}, {0, 12});
        eng::Text* dayText = Label(label, 42, kInk, eng::TextAnchor::MiddleCenter, true);
        Node* mark = row->CreateChild("Achieved Mark");
        UiRect(mark, {1, 1}, {100, 100}, {14, 14})->SetPivot({0.5f, 0.5f});
        Picture(mark, GlassRig::Art("Art/UI/check_mark.png", 100), false);
        PopupDailyReward::DailyRewardItem item;
        item.itemGroup = row->AddComponent<eng::CanvasGroup>();
        // Days count from 1 while the tiles count from 0.
        item.day = d + 1;
        item.dayText = dayText;
        item.achievedMark = mark;
        // The item goes into the list as a copy, so its fields have to be set before this point.
        view->dailyRewards.push_back(item);
    }
    // The cover over the tiles while the window rises, in the window's own colour.
    Node* cover = n->CreateChild("Hide Panel");
    // Created after the tiles, so it lies over them. It spans -315 to 385 in height and 440 to
    // either side, enough for the tiles, which reach from -280 to 350 and 415 to either side.
    UiRect(cover, {0.5f, 0.5f}, {880, 700}, {0, 35})->SetPivot({0.5f, 0.5f});
    auto* coverImage = cover->AddComponent<eng::Image>();
    coverImage->SetColor(Color::Hex(0xfbe9c8));
    coverImage->SetRaycastTarget(false);
    view->hidePanel = coverImage;

    view->btnYes = TextButton(n, "Collect Button", "Art/UI/button_green.png", {0.5f, 0}, {380, 140},
                              {-210, 70}, "button_collect");
    view->btnNo = TextButton(n, "Close Button", "Art/UI/button_red.png", {0.5f, 0}, {380, 140}, {210, 70},
                             "button_close");
    // Back acts as a press of the Close button, which the view knows as its No.
    anim->escapeReaction = EscapeBehaviour::EscapeReaction::Custom;
    eng::Ref<eng::Button> no = view->btnNo;
    anim->escapeCustomEvent = {[no] {
        if (eng::Button* b = no.Get()) b->Press();
    }};
    n->SetActive(false);
    return view;
}

// Builds one row under the given node and returns its parts with the texts still blank. The row is
// left at the parent's top edge; QuestWindow moves it to its slot.
QuestView::SingleQuestView QuestRow(Node* under) {
    QuestView::SingleQuestView row;
    Node* n = under->CreateChild("Quest Row");
    UiRect(n, {0.5f, 1}, {820, 196}, {0, 0})->SetPivot({0.5f, 0.5f});
    Picture(n, Sliced("Art/UI/quest_item.png", {40, 40, 40, 40}), true);
    row.parent = n;

    // What to do on one or two lines from the top, the count below it, the reward on the right.
    Node* description = n->CreateChild("Description");
    UiRect(description, {0, 1}, {540, 110}, {36, -22});
    row.descriptionText = Label(description, 40, kInk, eng::TextAnchor::UpperLeft, true);

    Node* progress = n->CreateChild("Progress");
    UiRect(progress, {0, 0}, {300, 54}, {36, 14});
    row.progressText = Label(progress, 38, Color::Hex(0x9a6a4a), eng::TextAnchor::MiddleLeft, false);
    row.progressLayout = progress;

    Node* coin = n->CreateChild("Reward Coin");
    UiRect(coin, {1, 0.5f}, {68, 68}, {-70, 0})->SetPivot({0.5f, 0.5f});
    Picture(coin, GlassRig::Art("Art/UI/coin.png", 100), false);
    Node* reward = n->CreateChild("Reward");
    // The pivot on the right fixes the number's right edge 112 from the row's edge, so longer
    // numbers grow to the left. The coin, centred at 70 and 68 wide, begins at 104, which leaves 8
    // between them.
    UiRect(reward, {1, 0.5f}, {120, 90}, {-112, 0})->SetPivot({1, 0.5f});
    row.rewardText = Label(reward, 52, Color::Hex(0xd9822b), eng::TextAnchor::MiddleRight, true);
    auto* shadow = reward->AddComponent<eng::Shadow>();
    shadow->SetEffectColor(Color(0.35f, 0.18f, 0.05f, 0.35f));
    shadow->SetEffectDistance({2, -2});

    // A done quest is stamped at the row's corner.
    Node* check = n->CreateChild("Done Check Mark");
    UiRect(check, {1, 1}, {84, 84}, {-14, 10})->SetPivot({0.5f, 0.5f});
    Picture(check, GlassRig::Art("Art/UI/check_mark.png", 100), false);
    check->SetActive(false);
    row.isDoneCheckmark = check;

    // Makes a twin by running QuestRow again under another parent. The twin has the same layout
    // but blank texts and a hidden check mark, so whoever asks for it has to fill it. Nothing is
    // captured, so the function does not depend on the row it came from.
    row.makeSnapshot = [](Node* parent) -> Node* {
        QuestView::SingleQuestView copy = QuestRow(parent);
        Node* root = copy.parent.Get();
        if (root) root->SetName("Quest Row Snapshot");
        return root;
    };
    return row;
}

// Builds the quest window with a fixed number of row slots and connects it to a QuestView, which
// gets the popup, the rows and the "no more quests" text. With no slots the window holds just that
// text and the close button.
QuestView* QuestWindow(Node* layer, int slots) {
    PopupScroll* popup = ScrollFrame(layer, "Quest Window", {940, 1140}, "quest_title");
    Node* n = &popup->node();
    PopupAnimation* anim = popup->animation.Get();

    // The rows lie in a list of their own, so a row's snapshot sits beside it and nowhere else.
    Node* list = n->CreateChild("Quest List");
    UiRect(list, {0.5f, 1}, {820, 700}, {0, -230});
    // Sits on a node of its own in the layer, so it stays active while the window is switched off.
    auto* view = layer->CreateChild("Quest View")->AddComponent<QuestView>();
    view->questsPopup = popup;
    // Rows are 196 high and 220 apart, at -95, -315, -535 and so on. Three of them end at 633 and
    // fit the list's 700; a fourth would reach 853.
    float y = -95;
    for (int i = 0; i < slots; ++i) {
        QuestView::SingleQuestView row = QuestRow(list);
        row.parent.Get()->SetName("Quest Row " + std::to_string(i));
        row.parent.Get()->GetComponent<eng::RectTransform>()->SetAnchoredPosition({0, y});
        // Each row is a group of its own, so the rows appear one after another. This must come
        // before the next line, which moves the row's contents away.
        popup->delayedGroups.push_back({row.parent});
        view->singleViews.push_back(std::move(row));
        y -= 220;
    }
    Node* none = n->CreateChild("No More Quests");
    UiRect(none, {0.5f, 0.5f}, {760, 300}, {0, 60})->SetPivot({0.5f, 0.5f});
    Label(none, 52, kInk, eng::TextAnchor::MiddleCenter, true, "quest_no_more");
    none->SetActive(false);
    view->noMoreQuests = none;

    eng::Ref<QuestView> self(view);
    // Closes through the quest view, so the view takes part in the closing rather than having its
    // popup hidden from under it.
    CloseButton(n, anim, "Close Button", "Art/UI/button_blue.png", "button_close", [self] {
        if (QuestView* v = self.Get()) v->HideQuestPanel();
    });
    n->SetActive(false);
    return view;
}

// Hangs a counter on a button outside the window and gives it to the quest view, which must
// therefore be made first. The view holds one badge: a second call would replace the first in its
// fields.
void QuestBadge(QuestView* view, Node* button) {
    Node* badge = button->CreateChild("Quest Badge");
    UiRect(badge, {1, 1}, {72, 72}, {-8, -8})->SetPivot({0.5f, 0.5f});
    Picture(badge, GlassRig::Art("Art/UI/button_round_red.png", 100), false);
    Node* text = badge->CreateChild("Count");
    // The inset of 4 at the bottom lifts the middle of the number by 2 units.
    Stretch(text)->SetOffsetMin({0, 4});
    view->notificationText = Label(text, 40, Color::White(), eng::TextAnchor::MiddleCenter, true);
    badge->SetActive(false);
    view->notificationGroup = badge;
}

CustomToast* Toast(Node* canvas) {
    Node* n = canvas->CreateChild("Toast");
    UiRect(n, {0.5f, 0}, {760, 130}, {0, 420});
    Picture(n, Sliced("Art/UI/toast_background.png", {56, 0, 56, 0}), true);
    auto* group = n->AddComponent<eng::CanvasGroup>();
    group->blocksRaycasts = false;  // a message, not a button: taps go through
    // Unlike the windows, the toast stays switched on and is hidden by its alpha, so its component
    // remains active between messages.
    group->SetAlpha(0);
    Node* text = n->CreateChild("Text");
    Stretch(text)->SetOffsetMin({50, 0});
    text->GetComponent<eng::RectTransform>()->SetOffsetMax({-50, 0});
    auto* toast = n->AddComponent<CustomToast>();
    toast->canvasGroup = group;
    toast->text = Label(text, 46, kCream, eng::TextAnchor::MiddleCenter, true);
    return toast;
}

// Builds a full-screen panel directly on the canvas, without frame, cover or popup animation. The
// panel is both the node that carries the view and the one the view is given as viewParent.
ErrorView* ErrorPanel(Node* canvas) {
    Node* panel = canvas->CreateChild("Error View");
    Stretch(panel);
    auto* cover = panel->AddComponent<eng::Image>();
    cover->SetColor(Color(0.08f, 0.03f, 0.05f, 0.92f));  // catches every touch while shown
    Node* title = panel->CreateChild("Title");
    UiRect(title, {0.5f, 1}, {960, 140}, {0, -160});
    Label(title, 72, Color::Hex(0xff8a7a), eng::TextAnchor::MiddleCenter, true, "error_title");

    auto* view = panel->AddComponent<ErrorView>();
    view->viewParent = panel;
    struct Row {
        const char* key;
        // Points to the view's own field, so the loop can fill four different fields with one line
        // of code.
        eng::Ref<eng::Text>* label;
        float height;
    };
    const Row rows[] = {{"error_type", &view->errorType, 110},
                        {"error_source", &view->errorSource, 110},
                        {"error_message", &view->errorMessage, 220},
                        {"error_stack_trace", &view->errorStackTrace, 500}};
    float y = -340;
    for (const Row& r : rows) {
        Node* caption = panel->CreateChild(std::string("Caption ") + r.key);
        UiRect(caption, {0.5f, 1}, {960, 70}, {0, y});
        Label(caption, 40, Color::Hex(0xd9b8a8), eng::TextAnchor::MiddleLeft, true, r.key);
        Node* value = panel->CreateChild(std::string("Value ") + r.key);
        UiRect(value, {0.5f, 1}, {960, r.height}, {0, y - 70});
        *r.label = Label(value, 42, kCream, eng::TextAnchor::UpperLeft, false);
        // A caption of 70, the value's height and a gap of 20: the captions fall at -340, -540,
        // -740 and -1050, and the last value ends at -1620.
        y -= 70 + r.height + 20;
    }
    eng::Button* close = TextButton(panel, "Close Button", "Art/UI/button_red.png", {0.5f, 0}, {380, 140},
                                    {0, 120}, "button_close");
    eng::Ref<ErrorView> self(view);
    close->OnClick.Connect(close, [self] {
        if (ErrorView* v = self.Get()) v->Hide();
    });
    // Switched off last, once the texts, the view and the close handler are in place.
    panel->SetActive(false);
    return view;
}

}  // namespace WindowKit
