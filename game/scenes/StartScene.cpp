/*
 * Builds the start scene in code: one canvas with two full-screen pages, a title page and a
 * cocktail carousel, plus the popups, music and managers they need. The builders create nodes and
 * write pointers to them into the tweens, the screen manager, the daily rewards and the carousel
 * list, which hold the behaviour. Button clicks go the other way, through small handlers that call
 * those components. The components therefore have to exist before the pages that fill them in, and
 * the popup layer comes after the pages so that it lies above them. The content tables must be
 * loaded first, because the label templates and the preload list are read from them.
 */
#include "game/scenes/StartScene.h"

#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/ads/offers/RewardedAds.h"
#include "game/audio/AudioComponent.h"
#include "game/bar/SelectScreenCocktails.h"
#include "game/content/CocktailData.h"
#include "game/localization/LoomLocalizeMe.h"
#include "game/progress/daily/DailyRewardManager.h"
#include "game/progress/daily/PopupDailyReward.h"
#include "game/progress/view/MoneyManager.h"
#include "game/scenes/GlassRig.h"
#include "game/scenes/WindowKit.h"
#include "game/screens/LabelFill.h"
#include "game/screens/UiStarBurst.h"
#include "game/screens/start/StartScreenManager.h"
#include "game/screens/start/StartScreenTweens.h"

namespace StartScene {
namespace {

using eng::Color;
using eng::Node;
using eng::Vec2;
using GlassRig::UiRect;

const Color kCream = Color::Hex(0xfff3d6);

// The carousel: pictures this far apart; the neighbours wait off-screen.
constexpr float kPictureSpacing = 1000;
// Also enters the slide arithmetic: half the width, 260, is subtracted from the spacing to place
// the neighbours, so changing the width moves their edges too.
constexpr Vec2 kPictureSize{520, 650};

// The pivot is the centre, so pos gives the picture's middle relative to the anchor. Raycasts are
// off so that decoration lying on a button, such as the coin on the price button, does not take
// the tap meant for it.
eng::Image* Picture(Node* parent, const char* name, const char* art, Vec2 anchor, Vec2 size, Vec2 pos) {
    Node* n = parent->CreateChild(name);
    UiRect(n, anchor, size, pos)->SetPivot({0.5f, 0.5f});
    auto* img = n->AddComponent<eng::Image>(GlassRig::Art(art, 100));
    img->SetRaycastTarget(false);
    return img;
}

// Without a key no localizer is attached, and the text is left to whoever receives the returned
// component, as with the carousel's counter.
eng::Text* Label(Node* n, float size, Color color, const std::string& key = {}) {
    auto* t = n->AddComponent<eng::Text>();
    t->SetFontSize(size);
    t->SetBold(true);
    t->SetColor(color);
    t->SetAlignment(eng::TextAnchor::MiddleCenter);
    t->SetRaycastTarget(false);
    auto* shadow = n->AddComponent<eng::Shadow>();
    shadow->SetEffectColor(Color(0.12f, 0.05f, 0.2f, 0.55f));
    shadow->SetEffectDistance({3, -3});
    if (!key.empty()) n->AddComponent<LoomTools::LoomLocalizeMe>()->code = key;
    return t;
}

// Both anchors are set to the same point, so the button keeps its size on any screen shape and pos
// is its offset from that point.
eng::Button* Round(Node* parent, const char* name, const char* art, const char* icon, float size, Vec2 anchor,
                   Vec2 pos) {
    eng::Button* b = WindowKit::RoundButton(parent, name, art, icon, size);
    auto* rt = b->GetComponent<eng::RectTransform>();
    rt->SetAnchors(anchor, anchor);
    rt->SetAnchoredPosition(pos);
    return b;
}

// Each loop gets a child node of its own, so the two tracks of this screen can be controlled
// separately by the manager that receives them.
AudioComponent* Music(Node* parent, const char* name, const char* clip) {
    auto* a = parent->CreateChild(name)->AddComponent<AudioComponent>();
    a->type = AudioType::Music;
    a->clip = eng::AudioClip::Load(clip);
    a->loop = true;
    return a;
}

// The owner is handed to Connect together with the handler. Handlers in this scene still capture
// an eng::Ref and test it before each call, so they never reach a component through a stale raw
// pointer.
template <class F>
void OnClick(eng::Button* b, eng::Object* owner, F fn) {
    b->OnClick.Connect(owner, std::move(fn));
}

// A copy of a label template under `parent`: the same place, picture and fill direction.
LabelFill* CopyLabel(Node* parent, LabelFill* preset) {
    // A preset without a rect leaves the new label at the default placement, and one without an
    // image gives it no sprite; neither case stops the copy.
    auto* from = preset->node().GetComponent<eng::RectTransform>();
    eng::Image* image = preset->ThisImage();
    Node* n = parent->CreateChild("Label");
    auto* rt = n->AddComponent<eng::RectTransform>();
    if (from) {
        rt->SetAnchors(from->AnchorMin(), from->AnchorMax());
        rt->SetPivot(from->Pivot());
        rt->SetSizeDelta(from->SizeDelta());
        rt->SetAnchoredPosition(from->AnchoredPosition());
    }
    auto* img = n->AddComponent<eng::Image>(image ? image->GetSprite() : nullptr);
    img->SetRaycastTarget(false);
    auto* fill = n->AddComponent<LabelFill>();
    // Nothing else carries over. The presets are switched off, and because the label is a new node
    // rather than a clone, that state does not come with it.
    fill->fillDirection = preset->fillDirection;
    return fill;
}

// The returned group covers the whole page, so one component can fade it or block its input. Build
// gives both groups to the tweens.
eng::CanvasGroup* Page(Node* canvas, const char* name) {
    Node* n = canvas->CreateChild(name);
    WindowKit::Stretch(n);
    return n->AddComponent<eng::CanvasGroup>();
}

// Children are created from back to front, since later siblings are drawn over earlier ones:
// island, shadow, umbrella, leaves, title, buttons. Moving a block changes what covers what.
void BuildStartPage(Node* page, StartScreenTweens* tweens, StartScreenManager* manager,
                    DailyRewardManager* rewards) {
    tweens->island = Picture(page, "Island", "Art/Start/island.png", {0.5f, 0.5f}, {1000, 520}, {0, -250});
    Node* shadow = page->CreateChild("Umbrella Shadow");
    UiRect(shadow, {0.5f, 0.5f}, {600, 137}, {30, -268})->SetPivot({0.5f, 0.5f});
    shadow->AddComponent<eng::Image>(GlassRig::Art("Art/Start/umbrella_shadow.png", 100))
        ->SetRaycastTarget(false);
    tweens->umbrellaShadow = shadow->GetComponent<eng::RectTransform>();
    Node* umbrella = page->CreateChild("Umbrella");
    // A pivot at 0.2 of the 571 height lies about 114 above the bottom edge. Placed at -140, the
    // picture reaches from about -254 to 317, so its foot lands near the shadow's centre at -268.
    UiRect(umbrella, {0.5f, 0.5f}, {620, 571}, {0, -140})->SetPivot({0.5f, 0.2f});  // squeezes from its pole
    // Raycasts stay on here, unlike for the other pictures of this page, because the event trigger
    // below needs the pointer to hit the umbrella.
    umbrella->AddComponent<eng::Image>(GlassRig::Art("Art/Start/umbrella.png", 100));
    tweens->umbrella = umbrella->GetComponent<eng::RectTransform>();
    auto* trigger = umbrella->AddComponent<eng::EventTrigger>();
    eng::Ref<StartScreenTweens> t(tweens);
    // Press and release are a pair: holding starts on pointer down and ends on pointer up, so a
    // change to one handler has to be matched in the other.
    trigger->OnPointerDownEvent.Connect(umbrella, [t](eng::PointerEventData&) {
        if (StartScreenTweens* s = t.Get()) s->HoldUmbrella();
    });
    trigger->OnPointerUpEvent.Connect(umbrella, [t](eng::PointerEventData&) {
        if (StartScreenTweens* s = t.Get()) s->ReleaseUmbrella();
    });
    struct Leaf {
        const char* name;
        const char* art;
        Vec2 anchor, size, pos, pivot;
    };
    // Each leaf hangs from a screen corner with its pivot near the outer side, so it sways from
    // there and its cut end stays out of view. Leaf 1 has its pivot 62 units from its left edge
    // and sits at x -80, so that edge lies 142 units outside the screen.
    const Leaf leaves[] = {
        {"Leaf 1", "Art/Start/leaf_1.png", {0, 1}, {620, 448}, {-80, -720}, {0.1f, 0.6f}},
        {"Leaf 2", "Art/Start/leaf_2.png", {1, 1}, {560, 420}, {80, -800}, {0.9f, 0.6f}},
        {"Leaf 3", "Art/Start/leaf_3.png", {0, 0}, {500, 375}, {-70, 720}, {0.1f, 0.4f}},
    };
    // Runs parallel to the leaves table: entry i receives the rect of leaf i. A new leaf needs an
    // entry in both arrays and a higher loop bound.
    eng::Ref<eng::RectTransform>* slots[] = {&tweens->leaf1, &tweens->leaf2, &tweens->leaf3};
    for (int i = 0; i < 3; ++i) {
        Node* n = page->CreateChild(leaves[i].name);
        UiRect(n, leaves[i].anchor, leaves[i].size, leaves[i].pos)->SetPivot(leaves[i].pivot);
        n->AddComponent<eng::Image>(GlassRig::Art(leaves[i].art, 100))->SetRaycastTarget(false);
        *slots[i] = n->GetComponent<eng::RectTransform>();
    }
    // Over the leaves: they frame the sign, never hide it.
    tweens->title = Picture(page, "Title", "Art/Start/title.png", {0.5f, 1}, {860, 400}, {0, -360});

    eng::Ref<StartScreenManager> m(manager);
    // The buttons below are children of this area, so their heights count from its bottom edge and
    // not from the page's.
    Node* bottom = WindowKit::AboveBannerArea(page);
    eng::Button* play = WindowKit::WideButton(bottom, "Play Button", "Art/UI/button_green.png", {0.5f, 0},
                                              {540, 180}, {0, 380}, "button_play");
    // With the pivot in the middle, 380 is the height of the button's centre, so its 180 units
    // span 290 to 470. Scaling also works from the centre.
    play->GetComponent<eng::RectTransform>()->SetPivot({0.5f, 0.5f});
    OnClick(play, manager, [m] {
        if (StartScreenManager* s = m.Get()) s->ToSelect();
    });
    tweens->playButton = play;
    eng::Button* more = Round(bottom, "More Games Button", "Art/UI/button_round_purple.png",
                              "Art/UI/icon_more_games.png", 170, {0.5f, 0}, {-330, 150});
    OnClick(more, manager, [m] {
        if (StartScreenManager* s = m.Get()) s->MoreGames();
    });
    tweens->moreGamesButton = more;
    eng::Button* reward = Round(bottom, "Daily Reward Button", "Art/UI/button_round_orange.png",
                                "Art/UI/icon_gift.png", 170, {0.5f, 0}, {330, 150});
    // Starts without input. Nothing in this scene's code switches it on; the button is handed to
    // the daily reward manager below, together with its animator and star burst.
    reward->SetInteractable(false);
    eng::Ref<DailyRewardManager> r(rewards);
    OnClick(reward, rewards, [r] {
        if (DailyRewardManager* d = r.Get()) d->ShowPopup();
    });
    rewards->rewardButton = reward;
    rewards->rewardButtonAnimator = reward->node().AddComponent<eng::Animator>();
    auto* stars = reward->node().AddComponent<UiStarBurst>();
    stars->sprite = GlassRig::Art("Art/Particles/star.png", 100);
    rewards->starParticleSystem = stars;
    // A child of the page and not of the bottom area, because it is placed from the top right
    // corner.
    eng::Button* privacy = Round(page, "Privacy Button", "Art/UI/button_round_blue.png",
                                 "Art/UI/icon_privacy.png", 110, {1, 1}, {-90, -90});
    OnClick(privacy, manager, [m] {
        if (StartScreenManager* s = m.Get()) s->PrivacyPolicy();
    });
}

// Returns the list because Build still has to connect its video offers, which depend on the popup
// layer made later.
SelectScreenCocktails* BuildSelectPage(Node* page, StartScreenTweens* tweens, StartScreenManager* manager) {
    eng::Ref<StartScreenManager> m(manager);
    eng::Button* back = Round(page, "Back Button", "Art/UI/button_round_orange.png", "Art/UI/icon_back.png",
                              150, {0, 1}, {105, -105});
    // Both pages are built together while the player begins on the start page, so this button
    // starts without input.
    back->SetInteractable(false);
    OnClick(back, manager, [m] {
        if (StartScreenManager* s = m.Get()) s->ClickBackFromSelect();
    });
    tweens->backButton = back;

    // The coin counter, as the play screen has it: the panel slides in, a glint crosses the coin.
    Node* currency = page->CreateChild("Root Currency");
    UiRect(currency, {0.5f, 1}, {440, 90}, {0, -60});
    WindowKit::CoinCounter counter = WindowKit::CoinPanel(currency);
    WindowKit::GiveCounterTo(*tweens, counter);
    eng::Text* coinLabel = counter.balance;
    eng::Button* addButton = counter.addMoney;
    OnClick(addButton, manager, [m] {
        if (StartScreenManager* s = m.Get()) s->AddMoney();
    });
    // Other code finds the balance through MoneyManager::Instance(): the coin offer set up in
    // Build and the analytics balance both ask for it there and accept null.
    auto* money = page->CreateChild("Money")->AddComponent<MoneyManager>();
    money->currencyText = coinLabel;

    // The carousel.
    auto* list = page->AddComponent<SelectScreenCocktails>();
    Node* carousel = page->CreateChild("Carousel");
    UiRect(carousel, {0.5f, 0.5f}, {1080, 700}, {0, 140})->SetPivot({0.5f, 0.5f});
    // The three pictures and the label presets are all children of this rect, so moving it moves
    // them together and keeps their spacing.
    list->root = carousel->GetComponent<eng::RectTransform>();
    // The images start without a sprite; the list receives them below. Keeping the aspect fits
    // pictures of other proportions inside the 520 by 650 box instead of stretching them.
    auto picture = [&](const char* name, Vec2 pivot, float x) {
        Node* n = carousel->CreateChild(name);
        UiRect(n, {0.5f, 0.5f}, kPictureSize, {x, 0})->SetPivot(pivot);
        auto* img = n->AddComponent<eng::Image>();
        img->SetPreserveAspect(true);
        img->SetRaycastTarget(false);
        return img;
    };
    // The neighbours are placed by their inner edges, so one step of the slide (the distance to
    // the neighbour's edge and half a picture) brings a neighbour's centre to the middle.
    const float edge = kPictureSpacing - kPictureSize.x * 0.5f;
    // Here edge is 1000 - 260 = 740. The previous picture has its right edge at -740 and so its
    // centre at -1000; the next one mirrors it. One step is 740 + 260 = 1000. The pivots and the
    // signs of x belong together: with a centre pivot the neighbours would sit 260 units too
    // close.
    list->previousCocktail = picture("Previous Cocktail", {1, 0.5f}, -edge);
    list->nextCocktail = picture("Next Cocktail", {0, 0.5f}, edge);
    // Created after its neighbours, so it is drawn over them if they ever overlap.
    list->currentCocktail = picture("Current Cocktail", {0.5f, 0.5f}, 0);
    // The label templates sit where a label goes over the current picture.
    Node* presets = carousel->CreateChild("Label Presets");
    // Same size and centre as the current picture, so a template's offset can be used unchanged
    // for a label placed on that picture.
    UiRect(presets, {0.5f, 0.5f}, kPictureSize, {0, 0})->SetPivot({0.5f, 0.5f});
    if (CocktailData* cocktails = CocktailData::Instance()) {
        for (auto& unit : cocktails->units) {
            // A negative index means the cocktail has no label template. The test must come before
            // the cast, which would turn -1 into a huge size.
            if (unit->labelIndex < 0) continue;
            size_t index = size_t(unit->labelIndex);
            // Units may come in any index order. With indices 2, 0, 2 the first grows the vector
            // to three slots and fills slot 2, the second fills slot 0, and the third is skipped.
            // Slot 1 stays empty, so a reader of the vector has to expect gaps.
            if (list->labelPresets.size() <= index) list->labelPresets.resize(index + 1);
            // The first unit with a given index decides the sprite for every cocktail sharing that
            // index.
            if (list->labelPresets[index].Get()) continue;
            Node* n = presets->CreateChild("Label Preset " + std::to_string(index));
            UiRect(n, {0.5f, 0.5f}, {420, 112}, {0, -150})->SetPivot({0.5f, 0.5f});
            n->AddComponent<eng::Image>(GlassRig::Art(unit->labelSprite, 100))->SetRaycastTarget(false);
            auto* fill = n->AddComponent<LabelFill>();
            fill->fillDirection = LabelFill::FillDirection::LeftToRight;
            // A template is there to be copied, not seen. Its rect, sprite and fill direction can
            // still be read while it is inactive.
            n->SetActive(false);
            list->labelPresets[index] = fill;
        }
    }
    // The list gets the copying routine as a callback, so it can make labels without knowing how
    // this scene builds them.
    list->makeLabel = CopyLabel;

    Node* counterText = page->CreateChild("Counter Text");
    UiRect(counterText, {0.5f, 0.5f}, {400, 90}, {0, -280})->SetPivot({0.5f, 0.5f});
    list->counterText = Label(counterText, 64, kCream);

    eng::Ref<SelectScreenCocktails> l(list);
    eng::Button* prev = Round(page, "Previous Button", "Art/UI/button_round_blue.png",
                              "Art/UI/icon_arrow_left.png", 150, {0.5f, 0.5f}, {-420, 140});
    OnClick(prev, list, [l] {
        if (SelectScreenCocktails* s = l.Get()) s->PreviousCocktail();
    });
    eng::Button* next = Round(page, "Next Button", "Art/UI/button_round_blue.png",
                              "Art/UI/icon_arrow_right.png", 150, {0.5f, 0.5f}, {420, 140});
    OnClick(next, list, [l] {
        if (SelectScreenCocktails* s = l.Get()) s->NextCocktail();
    });
    // Like the back button, the arrows start without input; the list gets both pointers and can
    // switch them.
    prev->SetInteractable(false);
    next->SetInteractable(false);
    list->prevButton = prev;
    list->nextButton = next;

    Node* bottom = WindowKit::AboveBannerArea(page);
    // All three main buttons share one place and size, so they would cover each other if shown
    // together. The list holds all of them and can show the one that fits the current cocktail.
    auto main = [&](const char* name, const char* art, const char* key) {
        eng::Button* b = WindowKit::WideButton(bottom, name, art, {0.5f, 0}, {560, 180}, {0, 170}, key);
        b->GetComponent<eng::RectTransform>()->SetPivot({0.5f, 0.5f});
        return b;
    };
    eng::Button* drink = main("Drink Button", "Art/UI/button_green.png", "button_drink");
    OnClick(drink, list, [l, m] {
        // The order matters: Select() runs first, and the move to the play screen happens only if
        // it returns true. If either component is gone, the tap does nothing.
        SelectScreenCocktails* s = l.Get();
        StartScreenManager* sm = m.Get();
        if (s && sm && s->Select()) sm->ToPlay();
    });
    eng::Button* coins = main("Unlock For Coins Button", "Art/UI/button_orange.png", "");
    // The price with a coin beside it.
    if (Node* labelNode = coins->node().Find("Label")) {
        auto* rt = labelNode->GetComponent<eng::RectTransform>();
        // Moves the label's left edge in to 130 units, which pushes the text to the right to make
        // room for the coin centred 110 units from the button's left edge.
        rt->SetOffsetMin({130, 10});
        list->coinsPriceText = labelNode->GetComponent<eng::Text>();
    }
    Picture(&coins->node(), "Coin", "Art/UI/coin.png", {0, 0.5f}, {100, 100}, {110, 0});
    // The list decides what a tap does, including the case of too few coins, for which it can ask
    // for a video through the offer callback set in Build.
    OnClick(coins, list, [l] {
        if (SelectScreenCocktails* s = l.Get()) s->UnlockByCoins();
    });
    eng::Button* video = main("Unlock For Ads Button", "Art/UI/button_purple.png", "button_unlock_video");
    if (Node* labelNode = video->node().Find("Label"))
        labelNode->GetComponent<eng::RectTransform>()->SetOffsetMin({130, 10});
    Picture(&video->node(), "Video", "Art/UI/icon_video.png", {0, 0.5f}, {96, 96}, {110, 0});
    OnClick(video, list, [l] {
        if (SelectScreenCocktails* s = l.Get()) s->UnlockByAds();
    });
    list->mainButtonDrink = drink;
    list->mainButtonUnlockForCoins = coins;
    list->mainButtonUnlockForADS = video;
    list->unlockCocktailSound = WindowKit::Sound(page, "Unlock Sound", "Sounds/unlock.wav", 0.8f);
    // The tweens work on both pages, so they need the list as well as the page groups.
    tweens->cocktailsView = list;
    return list;
}

}  // namespace

// Besides the fixed pictures, the label sprites of all cocktails are added, which is why this has
// to be called after the content tables are loaded. Without a CocktailData instance just the fixed
// pictures are preloaded.
eng::SceneDef Definition() {
    std::vector<std::string> pictures = {"Art/Start/background.png",
                                         "Art/Start/title.png",
                                         "Art/Start/island.png",
                                         "Art/Start/umbrella.png",
                                         "Art/Start/umbrella_shadow.png",
                                         "Art/Start/leaf_1.png",
                                         "Art/Start/leaf_2.png",
                                         "Art/Start/leaf_3.png",
                                         "Art/UI/daily_tile.png",
                                         "Art/UI/check_mark.png",
                                         "Art/UI/reward_coins.png",
                                         "Art/UI/reward_rainbow_ice.png",
                                         "Art/UI/reward_golden_stickers.png",
                                         "Art/UI/reward_extra_drink.png",
                                         "Art/UI/reward_golden_shaker.png"};
    if (CocktailData* cocktails = CocktailData::Instance())
        for (auto& unit : cocktails->units) pictures.push_back(unit->labelSprite);
    std::vector<std::function<void()>> preload;
    preload.reserve(pictures.size());
    // The jobs run after this function has returned, so each closure takes its own path by move.
    // Capturing by reference would leave it pointing into a destroyed vector.
    for (std::string& path : pictures)
        preload.push_back([path = std::move(path)] { eng::DecodeAhead(path); });
    return eng::SceneDef{"Start", Build, std::move(preload)};
}

// The order of the steps counts twice: components are created before the builders that write into
// them, and canvas children are created from back to front, from the backdrop through the pages
// and popups to the toast.
void Build(eng::Scene& scene) {
    Node* camNode = scene.CreateNode("Main Camera");
    camNode->AddComponent<eng::Camera>()->backgroundColor = Color::Hex(0x2e1f52);
    Node* canvas = scene.CreateNode("Canvas");
    canvas->SetLayer(5);
    canvas->AddComponent<eng::Canvas>();
    canvas->AddComponent<eng::CanvasScaler>();

    // Larger than the screen on every side, so the tilt never shows its edge.
    Node* backdrop = canvas->CreateChild("Background");
    UiRect(backdrop, {0.5f, 0.5f}, {1400, 2320}, {0, 0})->SetPivot({0.5f, 0.5f});
    backdrop->AddComponent<eng::Image>(GlassRig::Art("Art/Start/background.png", 100))
        ->SetRaycastTarget(false);

    auto* tweens = scene.CreateNode("Start Screen Tweens")->AddComponent<StartScreenTweens>();
    tweens->background = backdrop->GetComponent<eng::RectTransform>();
    auto* manager = scene.CreateNode("Screen Manager")->AddComponent<StartScreenManager>();
    manager->escapeReaction = EscapeBehaviour::EscapeReaction::Virtual;
    manager->screenTweens = tweens;
    manager->LoadLinks();
    // Quitting is passed in as a callback, so the manager does not depend on the application
    // object. With no current app the request is ignored.
    manager->quitApplication = [] {
        if (eng::App* app = eng::App::Current()) app->Quit();
    };
    Node* music = scene.CreateNode("Music");
    manager->startLoop = Music(music, "Start Music", "Music/start_loop.ogg");
    manager->selectLoop = Music(music, "Select Music", "Music/select_loop.ogg");
    manager->generalVolume = 0.45f;
    // Completed in three steps: the sound here, the button with its effects in BuildStartPage, and
    // the popup view at the end, once the popup layer exists.
    auto* rewards = scene.CreateNode("Daily Rewards")->AddComponent<DailyRewardManager>();
    rewards->getRewardSound = WindowKit::Sound(&rewards->node(), "Reward Sound", "Sounds/reward.wav", 0.8f);

    // Both pages fill the same canvas, with the select page on top. The tweens get both groups,
    // since switching pages means changing the two together.
    eng::CanvasGroup* start = Page(canvas, "Start Page");
    eng::CanvasGroup* select = Page(canvas, "Select Page");
    tweens->groupStart = start;
    tweens->groupSelect = select;
    BuildStartPage(&start->node(), tweens, manager, rewards);
    SelectScreenCocktails* list = BuildSelectPage(&select->node(), tweens, manager);

    Node* popups = WindowKit::PopupLayer(canvas);
    WindowKit::UnlockConfirmations(popups);
    // The coins-for-a-video offer and the carousel's video offers, as on the play screen.
    WindowKit::RewardedOffers(popups);
    // The money manager is looked up at the time of the tap, so no pointer to it is kept here.
    manager->offerCoinsForVideo = [] {
        if (MoneyManager* m = MoneyManager::Instance()) m->OfferRewardedAds();
    };
    // The list states what it wants and this callback turns it into a rewarded-ad popup. If there
    // is no RewardedAds instance, a warning is logged and onSuccess is dropped uncalled, so
    // nothing is granted.
    list->offerRewardedVideo = [](SelectScreenCocktails::VideoOffer offer,
                                  const std::vector<std::string>& values, std::function<void()> onSuccess) {
        RewardedAds* ads = RewardedAds::Instance();
        if (!ads) {
            eng::Log::Warning("SELECT: no rewarded-video offers on this screen");
            return;
        }
        // NotEnoughCoins keeps its own case, and any other offer is shown as a video unlock. A new
        // kind of offer would fall into the second group unless it is added here.
        ads->ShowPopup(offer == SelectScreenCocktails::VideoOffer::NotEnoughCoins ? AdsCase::NotEnoughCoins
                                                                                  : AdsCase::UnlockVideo,
                       std::move(onSuccess), values);
    };
    rewards->popupView = WindowKit::DailyRewardWindow(popups);
    // Attached to the canvas after the popup layer, so a toast is drawn over an open window.
    WindowKit::Toast(canvas);
}

}  // namespace StartScene
