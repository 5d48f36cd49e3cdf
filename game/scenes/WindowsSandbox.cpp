/*
 * Builds a scene with a two-column grid of buttons and the windows they open. Build makes the
 * canvas, title and windows first, then connects each button's click to its window; Definition
 * hands Build to the engine. The handlers that open a window hold a weak reference and check it on
 * every click, so a click after the window is gone does nothing. Toast messages go through
 * ToastMessage, which looks the toast up itself.
 */
#include "game/scenes/WindowsSandbox.h"

#include <stdexcept>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/localization/LoomLocalizationManager.h"
#include "game/localization/LoomLocalizeMe.h"
#include "game/scenes/GlassRig.h"
#include "game/scenes/WindowKit.h"

namespace WindowsSandbox {
namespace {

using eng::Color;
using eng::Node;
using eng::Vec2;
using GlassRig::UiRect;

// Called inside the click handlers, so the lookup happens at the click and not while the scene is
// built. Without a localization manager the result is an empty string.
std::string Text(const char* key) {
    auto* texts = LoomTools::LoomLocalizationManager::Instance();
    return texts ? texts->GetLocalText(key) : std::string();
}

// Places a button by its index: even ones go left at x -250, odd ones right at 250, and every
// second index starts a row 190 lower. Index 5 is row 2, so it lands at x 250, y 520 - 380 = 140.
// The caller connects the click on the returned button.
eng::Button* OpenButton(Node* parent, const char* name, const char* key, int index) {
    const float x = index % 2 == 0 ? -250.0f : 250.0f;
    const int row = index / 2;
    const float y = 520.0f - float(row) * 190.0f;
    Node* n = parent->CreateChild(name);
    UiRect(n, {0.5f, 0.5f}, {460, 150}, {x, y})->SetPivot({0.5f, 0.5f});
    auto t = GlassRig::Picture("Art/UI/button_blue.png");
    // A picture that fails to load leaves the sprite null; the image and the button are still
    // made.
    auto sprite = t ? eng::Sprite::Create(t, {0, 0, float(t->Width()), float(t->Height())}, {0.5f, 0.5f}, 100,
                                          {70, 0, 70, 0}, "Art/UI/button_blue.png")
                    : nullptr;
    n->AddComponent<eng::Image>(sprite)->SetType(eng::Image::Type::Sliced);
    auto* b = n->AddComponent<eng::Button>();
    Node* label = n->CreateChild("Label");
    // The label fills the button except for 30 units at the left and right.
    WindowKit::Stretch(label)->SetOffsetMin({30, 0});
    label->GetComponent<eng::RectTransform>()->SetOffsetMax({-30, 0});
    auto* text = label->AddComponent<eng::Text>();
    text->SetFontSize(44);
    text->SetBold(true);
    text->SetColor(Color::White());
    text->SetAlignment(eng::TextAnchor::MiddleCenter);
    // The label lies over the button's image, so it must not take the touch meant for the button.
    text->SetRaycastTarget(false);
    // Only the key is stored here; the localizing component supplies the words.
    label->AddComponent<LoomTools::LoomLocalizeMe>()->code = key;
    return b;
}

void Build(eng::Scene& scene) {
    Node* canvas = GlassRig::BuildBar(scene);

    Node* title = canvas->CreateChild("Title");
    UiRect(title, {0.5f, 1}, {1000, 160}, {0, -120});
    auto* titleText = title->AddComponent<eng::Text>();
    titleText->SetFontSize(76);
    titleText->SetBold(true);
    titleText->SetColor(Color::Hex(0xfff3d6));
    titleText->SetAlignment(eng::TextAnchor::MiddleCenter);
    titleText->SetRaycastTarget(false);
    title->AddComponent<LoomTools::LoomLocalizeMe>()->code = "sandbox_windows_title";
    auto* shadow = title->AddComponent<eng::Shadow>();
    shadow->SetEffectColor(Color(0.12f, 0.05f, 0.2f, 0.6f));
    shadow->SetEffectDistance({4, -4});

    Node* buttons = canvas->CreateChild("Buttons");
    WindowKit::Stretch(buttons);
    Node* layer = WindowKit::PopupLayer(canvas);
    MiscPopup* misc = WindowKit::UnlockConfirmations(layer);
    PopupDelayedButtons* notice =
        WindowKit::NoticeWindow(layer, "Notice Window", "sandbox_notice_title", "sandbox_notice_message");
    // The rows come in three groups, of two, one and one.
    PopupScroll* list = WindowKit::ListWindow(
        layer, "List Window", "sandbox_list_title",
        {{"sandbox_list_row_1", "sandbox_list_row_2"}, {"sandbox_list_row_3"}, {"sandbox_list_row_4"}}, 1);
    RateApp* rate = WindowKit::RatePrompt(layer, 0, 0);
    CustomToast* toast = WindowKit::Toast(canvas);
    ErrorView* error = WindowKit::ErrorPanel(canvas);
    (void)toast;

    struct Unlock {
        MiscPopup::Case id;
        const char* name;
        const char* key;
        const char* price;
    };
    const Unlock unlocks[] = {
        {MiscPopup::Case::UnlockCocktail, "Open Unlock Cocktail", "sandbox_open_unlock_cocktail", "250"},
        {MiscPopup::Case::UnlockAddition, "Open Unlock Addition", "sandbox_open_unlock_addition", "40"},
        {MiscPopup::Case::UnlockGlass, "Open Unlock Glass", "sandbox_open_unlock_glass", "120"},
        {MiscPopup::Case::UnlockSticker, "Open Unlock Sticker", "sandbox_open_unlock_sticker", "75"},
    };
    // One counter runs through the loop and the single buttons after it: the unlocks take 0 to 3,
    // then notice 4, list 5, toast 6, rate 7 and error 8. A new unlock entry shifts all the later
    // buttons by one place.
    int index = 0;
    eng::Ref<MiscPopup> miscRef(misc);
    for (const Unlock& u : unlocks) {
        eng::Button* b = OpenButton(buttons, u.name, u.key, index++);
        // The handler outlives this function and its local table, so it captures copies of the
        // values and not a reference to the entry.
        MiscPopup::Case id = u.id;
        std::string price = u.price;
        b->OnClick.Connect(b, [miscRef, id, price] {
            if (MiscPopup* m = miscRef.Get())
                m->ShowPopup(id, [] { ToastMessage::ShowCustom(Text("sandbox_unlocked")); }, {price});
        });
    }
    eng::Ref<PopupDelayedButtons> noticeRef(notice);
    OpenButton(buttons, "Open Notice", "sandbox_open_notice", index++)->OnClick.Connect(notice, [noticeRef] {
        if (PopupDelayedButtons* v = noticeRef.Get()) v->Show();
    });
    eng::Ref<PopupScroll> listRef(list);
    OpenButton(buttons, "Open List", "sandbox_open_list", index++)->OnClick.Connect(list, [listRef] {
        if (PopupScroll* v = listRef.Get()) v->Show();
    });
    // No window is captured here: the toast is looked up at the click, so the connection is made
    // on the button container instead.
    OpenButton(buttons, "Open Toast", "sandbox_open_toast", index++)->OnClick.Connect(buttons, [] {
        ToastMessage::ShowCustom(Text("sandbox_toast_message"));
    });
    eng::Ref<RateApp> rateRef(rate);
    OpenButton(buttons, "Open Rate", "sandbox_open_rate", index++)->OnClick.Connect(rate, [rateRef] {
        if (RateApp* r = rateRef.Get()) r->ShowPopup();
    });
    eng::Ref<ErrorView> errorRef(error);
    // Throws on purpose inside the guarded action, so the view shows std::runtime_error as the
    // type and the localized text as the message.
    OpenButton(buttons, "Open Error", "sandbox_open_error", index++)->OnClick.Connect(error, [errorRef] {
        if (ErrorView* v = errorRef.Get())
            v->TryCatch([] { throw std::runtime_error(Text("sandbox_error_message")); });
    });
}

}  // namespace

// Only describes the scene; nothing is built until the stored function is called with a scene.
eng::SceneDef Definition() {
    return eng::SceneDef{"WindowsSandbox", [](eng::Scene& s) { Build(s); }, {}};
}

}  // namespace WindowsSandbox
