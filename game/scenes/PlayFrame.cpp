#include "game/scenes/PlayFrame.h"

#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/audio/AudioComponent.h"
#include "game/localization/LoomLocalizeMe.h"
#include "game/progress/view/MoneyManager.h"
#include "game/progress/view/QuestManager.h"
#include "game/scenes/GlassRig.h"
#include "game/scenes/WindowKit.h"
#include "game/screens/PlayScreenManager.h"
#include "game/screens/PlayScreenTweens.h"
#include "game/screens/SettingsManager.h"

namespace PlayFrame {
namespace {

using eng::Color;
using eng::Node;
using eng::Vec2;
using GlassRig::UiRect;

// A group that slides as one, pivoting on its anchor.
eng::RectTransform* Root(Node* canvas, const char* name, Vec2 anchor, Vec2 size, Vec2 pos) {
    return UiRect(canvas->CreateChild(name), anchor, size, pos);
}

// A round button with an icon, filling its root.
eng::Button* RoundButton(Node* root, const char* name, const char* art, const char* icon, float size) {
    Node* n = root->CreateChild(name);
    UiRect(n, {0.5f, 0.5f}, {size, size}, {0, 0})->SetPivot({0.5f, 0.5f});  // turns about its centre
    n->AddComponent<eng::Image>(GlassRig::Art(art, 100));
    auto* button = n->AddComponent<eng::Button>();
    Node* i = n->CreateChild("Icon");
    UiRect(i, {0.5f, 0.5f}, {size * 0.6f, size * 0.6f}, {0, 0})->SetPivot({0.5f, 0.5f});
    i->AddComponent<eng::Image>(GlassRig::Art(icon, 100))->SetRaycastTarget(false);
    button->SetInteractable(false);  // the entry makes it clickable
    return button;
}

// A light panel filling `n`, behind a hint's text so it reads over any drink and bar.
void HintPanel(Node* n) {
    Node* p = n->CreateChild("Panel");
    WindowKit::Stretch(p);
    std::shared_ptr<eng::Texture> art = GlassRig::Picture("Art/UI/quest_item.png");
    std::shared_ptr<eng::Sprite> sprite;
    if (art)
        sprite = eng::Sprite::Create(art, {0, 0, float(art->Width()), float(art->Height())}, {0.5f, 0.5f},
                                     100, {40, 40, 40, 40}, "Art/UI/quest_item.png");
    auto* image = p->AddComponent<eng::Image>(sprite);
    image->SetType(eng::Image::Type::Sliced);
    image->SetRaycastTarget(false);
}

// A hint's text in the hints' dark brown on their light panel.
void HintText(Node* n, const char* code, Vec2 size, Vec2 pos, Vec2 anchor, int fontSize = 58) {
    UiRect(n, anchor, size, pos);
    auto* label = n->AddComponent<eng::Text>();
    label->SetRaycastTarget(false);
    label->SetFontSize(fontSize);
    label->SetBold(true);
    label->SetAlignment(eng::TextAnchor::MiddleCenter);
    label->SetColor(Color::Hex(0x5a3422));
    n->AddComponent<LoomTools::LoomLocalizeMe>()->code = code;
}

// A first-time hint: its text on a panel above the glass, faded by its group.
Node* FirstTimeHint(Node* canvas, const char* name, const char* code) {
    Node* hint = canvas->CreateChild(name);
    UiRect(hint, {0.5f, 0.5f}, {800, 250}, {0, 590})->SetPivot({0.5f, 0.5f});
    auto* group = hint->AddComponent<eng::CanvasGroup>();
    group->interactable = false;
    group->blocksRaycasts = false;  // a hint never catches the tap it asks for
    HintPanel(hint);
    // Room for two lines of the longest language (three in Russian at this size would not fit).
    HintText(hint->CreateChild("Text"), code, {740, 220}, {0, 0}, {0.5f, 0.5f}, 52);
    hint->SetActive(false);
    return hint;
}

}  // namespace

std::vector<QuestBook::QuestTypeInfo> QuestTypeSettings() {
    using T = QuestType;
    auto type = [](T t, int orderMin, int min, int max, int step) {
        QuestBook::QuestTypeInfo info;
        info.type = t;
        info.orderMin = orderMin;
        info.requirementMin = min;
        info.requirementMax = max;
        info.requirementStep = step;
        return info;
    };
    // (type, from which quest on, first count, last count, step). The counts a quest names are
    // never 21, 31, 41 ... (where the counted word would take the form of one), and a fruit to buy
    // is always one: see the quest texts.
    return {
        type(T::Fill, 0, 5, 50, 5),         // 5, 10 ... 50
        type(T::Drink, 0, 3, 43, 5),        // 3, 8 ... 43
        type(T::AddIceCubes, 0, 4, 44, 4),  // 4, 8 ... 44
        type(T::AddFruits, 2, 4, 44, 4),    // from the second quest on
        type(T::Mix, 3, 2, 42, 5),          // 2, 7 ... 42
        type(T::Shake, 3, 2, 42, 5),        // 2, 7 ... 42
        type(T::BuyFruit, 3, 1, 1, 1),      // one, once
        type(T::BuyStraw, 4, 1, 2, 1),      // 1, 2
        type(T::BuyGlass, 4, 1, 3, 1),      // 1, 2, 3
        type(T::BuySticker, 4, 1, 3, 1),    // 1, 2, 3
        type(T::VideoAds, 5, 1, 5, 1),      // 1 ... 5
        type(T::Minigames, 4, 1, 3, 1),     // 1, 2, 3 minigames won
    };
}

Quests BuildQuests(eng::Scene& scene, Node* popups, eng::Button* openButton) {
    // The view first, so the quests a first start makes already count on the badge.
    QuestView* view = WindowKit::QuestWindow(popups, kMaxQuests);
    if (openButton) {
        WindowKit::QuestBadge(view, &openButton->node());
        eng::Ref<QuestView> viewRef(view);
        openButton->OnClick.Connect(view, [viewRef] {
            if (QuestView* v = viewRef.Get()) v->ShowQuestPanel();
        });
    }
    auto* manager = scene.CreateNode("Quests")->AddComponent<QuestManager>();
    manager->maxQuests = kMaxQuests;
    manager->typeSettings = QuestTypeSettings();
    manager->completeSound =
        WindowKit::Sound(&manager->node(), "Complete Sound", "Sounds/quest_complete.wav", 0.8f);
    return {manager, view};
}

Frame Build(eng::Scene& scene, Node* canvas, AudioComponent* music) {
    Frame f;
    // Each root sits close enough to its edge that its hide offset takes it fully off-screen.
    auto* tweens = scene.CreateNode("Play Screen Tweens")->AddComponent<PlayScreenTweens>();
    f.tweens = tweens;

    eng::RectTransform* back = Root(canvas, "Root Back", {0, 1}, {160, 160}, {30, -30});
    eng::RectTransform* settings = Root(canvas, "Root Settings", {1, 1}, {160, 160}, {-30, -30});
    eng::RectTransform* currency = Root(canvas, "Root Currency", {0.5f, 1}, {440, 90}, {0, -10});
    // The bottom corners' buttons stand on the banner ad, a little above it, at every screen size
    // (on a small screen the banner takes more of the canvas).
    Node* bottom = WindowKit::AboveBannerArea(canvas);
    eng::RectTransform* openBar = Root(bottom, "Root Open Bar", {0, 0}, {190, 190}, {10, 50});
    eng::RectTransform* openQuests = Root(bottom, "Root Open Quests", {1, 0}, {170, 170}, {-25, 60});
    tweens->rootBack = back;
    tweens->rootSettings = settings;
    tweens->rootCurrency = currency;
    tweens->rootOpenBar = openBar;
    tweens->rootOpenQuests = openQuests;

    tweens->backButton = RoundButton(&back->node(), "Back Button", "Art/UI/button_round_orange.png",
                                     "Art/UI/icon_back.png", 150);
    tweens->settingsButton = RoundButton(&settings->node(), "Settings Button", "Art/UI/button_round_blue.png",
                                         "Art/UI/icon_settings.png", 150);
    tweens->openBarButton = RoundButton(&openBar->node(), "Open Bar Button", "Art/UI/button_round_purple.png",
                                        "Art/UI/icon_bar.png", 186);
    tweens->openQuestsButton = RoundButton(&openQuests->node(), "Open Quests Button",
                                           "Art/UI/button_round_green.png", "Art/UI/icon_quests.png", 160);

    // The coin counter: a panel that slides in, the coin with a glint crossing it, the balance
    // and the button that will offer coins for a video.
    WindowKit::CoinCounter counter = WindowKit::CoinPanel(&currency->node());
    WindowKit::GiveCounterTo(*tweens, counter);
    eng::Text* coinLabel = counter.balance;
    eng::Button* addButton = counter.addMoney;
    f.money = scene.CreateNode("Money")->AddComponent<MoneyManager>();
    f.money->currencyText = coinLabel;
    f.money->rewardAudio =
        WindowKit::Sound(&f.money->node(), "Reward Sound", "Sounds/coins_reward.wav", 0.9f);
    eng::Ref<MoneyManager> moneyRef(f.money);
    addButton->OnClick.Connect(f.money, [moneyRef] {
        if (MoneyManager* m = moneyRef.Get()) m->OfferRewardedAds();
    });

    // The shake hint grows in when the glass waits for a shake: the phone and the text on a
    // light panel, so it reads on every drink and bar, above the glass's rim and below the coins.
    Node* hint = canvas->CreateChild("Shake Hint");
    UiRect(hint, {0.5f, 0.5f}, {700, 360}, {0, 600})->SetPivot({0.5f, 0.5f});
    HintPanel(hint);
    Node* hintIcon = hint->CreateChild("Icon");
    UiRect(hintIcon, {0.5f, 1}, {210, 210}, {0, -14});
    hintIcon->AddComponent<eng::Image>(GlassRig::Art("Art/UI/hint_shake.png", 100))->SetRaycastTarget(false);
    HintText(hint->CreateChild("Text"), "shake_to_refill", {660, 120}, {0, 18}, {0.5f, 0});
    auto* pop = hint->AddComponent<PopupWow>();
    pop->SetMainDuration(0.35f);
    hint->SetActive(false);
    f.hintShake = pop;
    f.addHint = FirstTimeHint(canvas, "Add Hint", "hint_add_something");
    f.drinkHint = FirstTimeHint(canvas, "Drink Hint", "hint_tilt_to_drink");

    // The screen's windows, over everything else; they fade out with the buttons while a tool works.
    Node* popups = WindowKit::PopupLayer(canvas);
    tweens->groupPopups = popups->GetComponent<eng::CanvasGroup>();
    f.toolButtons = popups->CreateChild("Tool Buttons");
    UiRect(f.toolButtons, {1, 0.5f}, {170, 380}, {-25, 0});
    WindowKit::UnlockConfirmations(popups);
    WindowKit::RewardedOffers(popups);
    WindowKit::RatePrompt(popups, 60, 180);
    SettingsManager* settingsWindow = WindowKit::SettingsWindow(popups);
    eng::Ref<SettingsManager> settingsRef(settingsWindow);
    tweens->settingsButton.Get()->OnClick.Connect(settingsWindow, [settingsRef] {
        if (SettingsManager* s = settingsRef.Get()) s->ShowPopup();
    });
    f.settings = settingsWindow;
    WindowKit::Toast(canvas);
    f.popups = popups;

    Quests quests = BuildQuests(scene, popups, tweens->openQuestsButton.Get());
    f.quests = quests.manager;
    f.questView = quests.view;

    auto* manager = scene.CreateNode("Screen Manager")->AddComponent<PlayScreenManager>();
    manager->escapeReaction = EscapeBehaviour::EscapeReaction::Virtual;
    manager->mainLoop = music;
    manager->generalVolume = music ? music->volume : 1;
    eng::Ref<PlayScreenManager> managerRef(manager);
    tweens->backButton.Get()->OnClick.Connect(manager, [managerRef] {
        if (PlayScreenManager* m = managerRef.Get()) m->ClickBackFromPlay();
    });
    f.manager = manager;
    return f;
}

}  // namespace PlayFrame
