/*
 * Assembles the bar popup node by node and wires it to a BarManager. The helpers at the top make
 * pictures, labels, cards, scrolling lines, pages and tool buttons, and Build puts them together.
 * Build gives the pool its card factories first, then creates the popup, the manager with its
 * sounds, the tabs, the four pages, the places for stickers and the hooks that change the glass on
 * the play screen. Callbacks that run after Build has returned reach the scene's objects through
 * eng::Ref handles and test them before use. The popup is handed back inactive, with its pages
 * transparent.
 */
#include "game/scenes/BarKit.h"

#include <string>

#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/audio/AudioComponent.h"
#include "game/bar/BarItem.h"
#include "game/layout/FollowWorldNode.h"
#include "game/layout/RowLayout.h"
#include "game/localization/LoomLocalizeMe.h"
#include "game/scenes/GlassRig.h"
#include "game/scenes/WindowKit.h"

namespace BarKit {
namespace {

using eng::Color;
using eng::Node;
using eng::Vec2;
using GlassRig::UiRect;

// Side of the square card in UI units. MakeCard derives the inner sizes from it: the picture is
// 0.72 * 180 = 129.6 wide and the price pad 0.86 * 180 = 154.8.
constexpr float kCard = 180;
// The stickers' places are laid out for the play screen's reference height of 1920 UI units
// over the camera's 4.8 world units.
constexpr float kStickerUiUnitsPerWorldUnit = 1920.0f / 4.8f;
// Dark green and dark red. They reach the manager together with the two price pad sprites, so a
// pad and the shadow of its price can change as a pair.
constexpr Color kPriceShadowCan = Color(0.12f, 0.35f, 0.08f, 0.9f);
constexpr Color kPriceShadowCannot = Color(0.45f, 0.08f, 0.08f, 0.9f);

std::shared_ptr<eng::Sprite> Ui(const char* path) {
    return GlassRig::Art(path, 100);
}

// Pictures let touches through unless `catches` is set, so a decoration laid over a button does
// not swallow its taps. A null sprite is allowed where the picture is chosen later, as for a
// card's item or a sticker on the glass.
eng::Image* Picture(Node* n, std::shared_ptr<eng::Sprite> sprite, bool catches = false) {
    auto* img = n->AddComponent<eng::Image>(std::move(sprite));
    img->SetRaycastTarget(catches);
    return img;
}

// A non-empty key attaches the localizing component with that key as its code. With an empty key
// the text is left for other code to write, as the price on a card is.
eng::Text* Label(Node* n, float size, const std::string& key, Color color = Color::White()) {
    auto* t = n->AddComponent<eng::Text>();
    t->SetFontSize(size);
    t->SetColor(color);
    t->SetAlignment(eng::TextAnchor::MiddleCenter);
    t->SetBold(true);
    t->SetRaycastTarget(false);
    if (!key.empty()) n->AddComponent<LoomTools::LoomLocalizeMe>()->code = key;
    return t;
}

// One bar card: its frame and button, the item's picture, the lock with the price pad, and the tick.
Node* MakeCard(Node* parent) {
    Node* n = parent->CreateChild("Bar Item");
    UiRect(n, {0.5f, 0.5f}, {kCard, kCard}, {0, 0})->SetPivot({0.5f, 0.5f});
    // The frame is the one graphic of the card that catches touches. The picture, lock, pad and
    // price above it let taps through to the button that sits on this node.
    auto* frame = Picture(n, Ui("Art/UI/card_item.png"), true);
    auto* item = n->AddComponent<BarItem>();
    item->BindButton(n->AddComponent<eng::Button>());

    Node* pic = n->CreateChild("Main Image");
    UiRect(pic, {0.5f, 0.5f}, {kCard * 0.72f, kCard * 0.72f}, {0, 6})->SetPivot({0.5f, 0.5f});
    // No sprite yet: the same card shape serves ingredients, glasses and stickers. The aspect is
    // preserved so that a tall bottle and a wide fruit both fit the square without being
    // stretched.
    item->mainImage = Picture(pic, nullptr);
    item->mainImage.Get()->SetPreserveAspect(true);

    Node* tick = n->CreateChild("Check Box Filled");
    UiRect(tick, {0.5f, 0.5f}, {kCard, kCard}, {0, 0})->SetPivot({0.5f, 0.5f});
    Picture(tick, Ui("Art/UI/card_selected.png"));
    Node* mark = tick->CreateChild("Check Mark");
    UiRect(mark, {1, 1}, {64, 64}, {8, 8})->SetPivot({0.75f, 0.75f});
    Picture(mark, Ui("Art/UI/check_mark.png"));
    // The mark is a child of the tick, so switching this one node shows or hides the selected
    // frame and the mark together.
    tick->SetActive(false);
    item->checkBoxFilled = tick;

    Node* lock = n->CreateChild("Lock");
    UiRect(lock, {0.5f, 0.5f}, {kCard, kCard}, {0, 0})->SetPivot({0.5f, 0.5f});
    Node* lockIcon = lock->CreateChild("Lock Icon");
    UiRect(lockIcon, {1, 1}, {60, 60}, {6, 6})->SetPivot({0.8f, 0.8f});
    Picture(lockIcon, Ui("Art/UI/lock.png"));
    Node* pad = lock->CreateChild("Unlock Pad");
    // The pad is centred 14 units below the card's bottom edge. Being 62 high, it reaches 45 units
    // below the card and 17 above the edge, which the scrolling line's height has to leave room
    // for, as its mask cuts off what sticks out.
    UiRect(pad, {0.5f, 0}, {kCard * 0.86f, 62}, {0, -14})->SetPivot({0.5f, 0.5f});
    item->unlockButtonImage = Picture(pad, Ui("Art/UI/price_pad_can.png"));
    Node* coin = pad->CreateChild("Coin");
    UiRect(coin, {0, 0.5f}, {44, 44}, {10, 0});
    Picture(coin, Ui("Art/UI/coin.png"));
    Node* price = pad->CreateChild("Price");
    UiRect(price, {0, 0.5f}, {kCard * 0.86f - 60, 60}, {52, 0});
    item->unlockPriceText = Label(price, 38, {});
    auto* shadow = price->AddComponent<eng::Shadow>();
    shadow->SetEffectDistance({2, -2});

    // The two looks of the "Locked" flag: the lock and its price pad, a dimmed picture.
    auto* animator = n->AddComponent<eng::Animator>();
    // The lambda below lives on in the animator, so it holds handles instead of raw pointers. Each
    // part is tested by itself, and one that is gone does not stop the others from changing.
    eng::Ref<Node> lockRef(lock);
    eng::Ref<eng::Image> frameRef(frame), picRef(item->mainImage);
    // Both frame sprites are loaded once per card and kept alive by the lambda's copies, so a
    // change of the flag swaps pointers and loads nothing.
    auto locked = Ui("Art/UI/card_item_locked.png"), open = Ui("Art/UI/card_item.png");
    // Each call must set the whole look in both directions, because a card can be locked at one
    // time and open at another. With `on` true the lock appears, the frame changes and the picture
    // is tinted grey at 0.62; with false all three go back.
    animator->Bind(BarItem::ANIMATOR_FLAG_LOCKED, [lockRef, frameRef, picRef, locked, open](bool on) {
        if (Node* l = lockRef.Get()) l->SetActive(on);
        if (eng::Image* f = frameRef.Get()) f->SetSprite(on ? locked : open);
        if (eng::Image* p = picRef.Get()) p->SetColor(on ? Color(0.62f, 0.62f, 0.66f, 1) : Color::White());
    });
    item->animator = animator;
    n->SetActive(false);
    return n;
}

// A line of cards that scrolls sideways; returns the row the cards go into.
Node* Line(Node* page, const char* name, float y, float height) {
    Node* view = page->CreateChild(name);
    UiRect(view, {0.5f, 1}, {940, height}, {0, y})->SetPivot({0.5f, 1});
    view->AddComponent<eng::Image>()->SetColor(Color(1, 1, 1, 0.01f));  // catches drags between cards
    // The mask needs the image on its node for its shape, and clips the cards to the view. Its own
    // graphic stays undrawn.
    view->AddComponent<eng::Mask>()->showMaskGraphic = false;
    auto* scroll = view->AddComponent<eng::ScrollRect>();
    scroll->horizontal = true;
    scroll->vertical = false;
    Node* row = view->CreateChild("Content");
    // The content starts with no width. Anchored and pivoted at its left edge, it grows to the
    // right as it gets wider, so the first card stays at the start of the line.
    auto* rt = UiRect(row, {0, 0.5f}, {0, height}, {0, 0});
    rt->SetPivot({0, 0.5f});
    row->AddComponent<RowLayout>();
    scroll->content = rt;
    return row;
}

// The pages lie on the same rectangle, one over another. A page therefore starts transparent and
// also deaf to touches: with alpha 0 alone, a hidden page on top would still take the taps meant
// for the one below it.
eng::CanvasGroup* Page(Node* panel, const char* name) {
    Node* n = panel->CreateChild(name);
    UiRect(n, {0.5f, 1}, {1040, 640}, {0, -40})->SetPivot({0.5f, 1});
    auto* g = n->AddComponent<eng::CanvasGroup>();
    g->SetAlpha(0);
    g->interactable = false;
    g->blocksRaycasts = false;
    return g;
}

// The icon and label are kept under `content`, apart from the button's card frame, so the manager
// can treat them separately from the button.
struct Tool {
    eng::Button* button;
    Node* content;
};

// The two tools are placed at x = -230 and 230. At 400 wide, their inner edges are at -30 and 30,
// which leaves a gap of 60.
Tool ToolButton(Node* page, const char* name, const char* icon, const char* key, float x) {
    Node* n = page->CreateChild(name);
    UiRect(n, {0.5f, 0.5f}, {400, 460}, {x, 0})->SetPivot({0.5f, 0.5f});
    Picture(n, Ui("Art/UI/card_item.png"), true);
    auto* b = n->AddComponent<eng::Button>();
    Node* content = n->CreateChild("Content");
    UiRect(content, {0.5f, 0.5f}, {400, 460}, {0, 0})->SetPivot({0.5f, 0.5f});
    Node* i = content->CreateChild("Icon");
    UiRect(i, {0.5f, 1}, {260, 260}, {0, -30})->SetPivot({0.5f, 1});
    Picture(i, Ui(icon))->SetPreserveAspect(true);
    Node* t = content->CreateChild("Label");
    UiRect(t, {0.5f, 0}, {380, 100}, {0, 30})->SetPivot({0.5f, 0});
    Label(t, 56, key, Color::Hex(0x5a2d1a));
    return {b, content};
}

}  // namespace

// `def` is read during this call, and what the later callbacks need is copied into them. `canvas`
// must be set, since the sticker places are created under it without a test, while `stickerTarget`
// may be null.
Bar Build(eng::Scene& scene, const Def& def) {
    Bar bar;
    auto* pool = scene.CreateNode("Pool")->AddComponent<Pool>();
    pool->node().SetActive(true);
    for (Pool::ItemLabel label : {Pool::ItemLabel::BarItemIngredient, Pool::ItemLabel::BarItemGlass,
                                  Pool::ItemLabel::BarItemSticker}) {
        int size = label == Pool::ItemLabel::BarItemIngredient ? 24
                   : label == Pool::ItemLabel::BarItemGlass    ? 8
                                                               : 16;
        // The three labels share one card factory and differ in their label and size: 24 for
        // ingredients, 8 for glasses, 16 for stickers.
        pool->setups.push_back({label, [](Node* parent) { return MakeCard(parent); }, size});
    }
    bar.pool = pool;

    // The popup: a panel at the bottom that rises in; the back key closes it.
    // It stands on the banner ad, as the play screen's bottom buttons do, at every screen size.
    Node* aboveBanner = WindowKit::AboveBannerArea(def.layer);
    // The popup is 850 high and the panel inside it 720, both standing on the same bottom edge.
    // The upper 130 units belong to the tabs, which are 150 high and so overlap the panel by 20.
    Node* popup = aboveBanner->CreateChild("Bar Popup");
    UiRect(popup, {0.5f, 0}, {1080, 850}, {0, 10})->SetPivot({0.5f, 0});
    auto* group = popup->AddComponent<eng::CanvasGroup>();
    auto* anim = popup->AddComponent<PopupTombstone>();
    anim->canvasGroup = group;
    anim->soundShow = WindowKit::Sound(popup, "Show Sound", "Sounds/popup_show.wav", 0.7f);
    Node* panel = popup->CreateChild("Panel");
    UiRect(panel, {0.5f, 0}, {1080, 720}, {0, 0})->SetPivot({0.5f, 0});
    auto* panelImage = Picture(panel, GlassRig::Art("Art/UI/bar_panel.png", 100), true);
    panelImage->SetType(eng::Image::Type::Sliced);

    auto* manager = scene.CreateNode("Bar Manager")->AddComponent<BarManager>();
    bar.manager = manager;
    manager->popupAnimation = anim;
    anim->escapeReaction = EscapeBehaviour::EscapeReaction::Custom;
    // Shared by the callbacks below. Once the manager is destroyed the handle gives null, and a
    // late tap or key press does nothing.
    eng::Ref<BarManager> managerRef(manager);
    anim->escapeCustomEvent = {[managerRef] {
        if (BarManager* m = managerRef.Get()) {
            // The key took the bar off the back-key stack; closing it plays the close sound.
            m->ShowHidePopup();
        }
    }};
    // These sounds sit on the manager's node, outside the popup, so switching the popup off does
    // not switch off the node that plays the closing sound.
    Node* sounds = &manager->node();
    manager->closeBarSound = WindowKit::Sound(sounds, "Close Bar", "Sounds/bar_close.wav", 0.8f);
    manager->itemClickSound = WindowKit::Sound(sounds, "Item Click", "Sounds/item_click.wav", 0.8f);
    manager->unlockSound = WindowKit::Sound(sounds, "Unlock", "Sounds/unlock.wav", 0.9f);
    manager->glassSelectSound = WindowKit::Sound(sounds, "Glass Select", "Sounds/glass_select.wav", 0.8f);
    manager->stickerSelectSound =
        WindowKit::Sound(sounds, "Sticker Select", "Sounds/sticker_select.wav", 0.8f);
    manager->spriteCanUnlock = Ui("Art/UI/price_pad_can.png");
    manager->spriteCanNotUnlock = Ui("Art/UI/price_pad_cannot.png");
    manager->textShadowCanUnlock = kPriceShadowCan;
    manager->textShadowCanNotUnlock = kPriceShadowCannot;

    // A close button on the panel's corner: the bar button lies under the open bar.
    Node* close = popup->CreateChild("Close Bar Button");
    // The centre is 70 above the popup's top edge and the button is 110 high, so it begins 15
    // units above the tabs and does not cover the last one.
    UiRect(close, {1, 1}, {110, 110}, {-70, 70})->SetPivot({0.5f, 0.5f});
    Picture(close, Ui("Art/UI/popup_close.png"), true);
    close->AddComponent<eng::Button>()->OnClick.Connect(manager, [managerRef] {
        if (BarManager* m = managerRef.Get()) m->ShowHidePopup();
    });

    // The tabs along the top of the panel.
    struct TabDef {
        const char* name;
        const char* icon;
        const char* key;
    };
    // The order is a contract with the manager: the position in this table is the number given to
    // SetTab and also the index in `tabButtons`. Moving an entry changes which page its tab asks
    // for.
    const TabDef tabs[] = {{"Tab Ingredients", "Art/UI/tab_ingredients.png", "bar_tab_ingredients"},
                           {"Tab Glasses", "Art/UI/tab_glasses.png", "bar_tab_glasses"},
                           {"Tab Stickers", "Art/UI/tab_stickers.png", "bar_tab_stickers"},
                           {"Tab Tools", "Art/UI/tab_tools.png", "bar_tab_tools"}};
    for (int i = 0; i < 4; ++i) {
        Node* t = popup->CreateChild(tabs[i].name);
        // The centres fall at -390, -130, 130 and 390. With tabs 250 wide, 10 units stay free
        // between neighbours.
        UiRect(t, {0.5f, 1}, {250, 150}, {-390.0f + 260.0f * float(i), 0})->SetPivot({0.5f, 1});
        // The nearly invisible image takes the taps for the whole tab, because the two looks
        // stacked on it catch none.
        Picture(t, nullptr, true)->SetColor(Color(1, 1, 1, 0.01f));
        auto* b = t->AddComponent<eng::Button>();
        BarTabButton look;
        for (bool active : {true, false}) {
            Node* l = t->CreateChild(active ? "Tab Active" : "Tab Inactive");
            WindowKit::Stretch(l);
            Picture(l, Ui(active ? "Art/UI/tab_active.png" : "Art/UI/tab_inactive.png"))
                ->SetType(eng::Image::Type::Sliced);
            Node* icon = l->CreateChild("Icon");
            UiRect(icon, {0.5f, 1}, {84, 84}, {0, -12})->SetPivot({0.5f, 1});
            Picture(icon, Ui(tabs[i].icon))->SetPreserveAspect(true);
            Node* label = l->CreateChild("Label");
            UiRect(label, {0.5f, 0}, {240, 50}, {0, 6})->SetPivot({0.5f, 0});
            Label(label, 34, tabs[i].key, active ? Color::Hex(0x7a3b1c) : Color(1, 1, 1, 0.85f));
            (active ? look.tabActive : look.tabInactive) = l;
        }
        manager->tabButtons.push_back(look);
        // `i` is captured by value, so each tab keeps its own number after the loop has moved on.
        b->OnClick.Connect(manager, [managerRef, i] {
            if (BarManager* m = managerRef.Get()) m->SetTab(i);
        });
    }

    eng::CanvasGroup* ingredients = Page(panel, "Page Ingredients");
    manager->groupIngredients = ingredients;
    // The first line spans 40 to 290 units below the page's top and the second 320 to 570, which
    // leaves 30 between them and fits the page's 640.
    manager->ingredientLine1 = Line(&ingredients->node(), "Line 1", -40, 250);
    manager->ingredientLine2 = Line(&ingredients->node(), "Line 2", -320, 250);
    eng::CanvasGroup* glasses = Page(panel, "Page Glasses");
    manager->groupGlasses = glasses;
    manager->glassLine = Line(&glasses->node(), "Glass Line", -180, 250);
    eng::CanvasGroup* stickers = Page(panel, "Page Stickers");
    manager->groupStickers = stickers;
    manager->stickerLine = Line(&stickers->node(), "Sticker Line", -180, 250);
    eng::CanvasGroup* tools = Page(panel, "Page Tools");
    manager->groupTools = tools;
    Tool mixer = ToolButton(&tools->node(), "Mixer Button", "Art/UI/icon_mixer.png", "bar_tool_mixer", -230);
    Tool shaker =
        ToolButton(&tools->node(), "Shaker Button", "Art/UI/icon_shaker.png", "bar_tool_shaker", 230);
    manager->buttonMixer = mixer.button;
    manager->buttonShaker = shaker.button;
    manager->contentMixer = mixer.content;
    manager->contentShaker = shaker.content;
    // `launchMixer` is filled in from outside this builder. It is tested at the time of the tap,
    // so it may be set after Build, and until then the button does nothing.
    mixer.button->OnClick.Connect(manager, [managerRef] {
        if (BarManager* m = managerRef.Get(); m && m->launchMixer) m->launchMixer();
    });
    shaker.button->OnClick.Connect(manager, [managerRef] {
        if (BarManager* m = managerRef.Get(); m && m->showShaker) m->showShaker();
    });

    // The places on the glass where a sticker is laid on, and the template of a sticker.
    Node* places = def.canvas->CreateChild("Sticker Places");
    UiRect(places, {0.5f, 0.5f}, {10, 10}, {0, -48})->SetPivot({0.5f, 0.5f});
    // Offsets from the middle of the parent node in UI units, so the first place is 70 to the left
    // and 40 down. Their order is the order of `gameStickerParents`.
    const Vec2 at[] = {{-70, -40}, {60, 20}, {0, -170}, {-40, 90}};
    for (Vec2 p : at) {
        Node* place = places->CreateChild("Sticker Place");
        UiRect(place, {0.5f, 0.5f}, {210, 210}, p)->SetPivot({0.5f, 0.5f});
        manager->gameStickerParents.emplace_back(place);
    }
    places->SetSiblingIndex(0);  // under the windows and the buttons
    // Laid on the glass, a sticker turns with it when the glass is tilted.
    if (def.stickerTarget) {
        auto* follow = places->AddComponent<FollowWorldNode>();
        // The scale that goes with the target is 1920 / 4.8 = 400 UI units to one world unit.
        follow->target = def.stickerTarget;
        follow->uiUnitsPerWorldUnit = kStickerUiUnitsPerWorldUnit;
    }
    // The new sticker has the same 210 square as its place and is centred in it. It has no sprite
    // yet, and it lets touches through to whatever lies below.
    manager->makeGameSticker = [](Node* parent) {
        Node* n = parent->CreateChild("Game Sticker");
        UiRect(n, {0.5f, 0.5f}, {210, 210}, {0, 0})->SetPivot({0.5f, 0.5f});
        Picture(n, nullptr)->SetPreserveAspect(true);
        return n->AddComponent<LabelFill>();
    };

    eng::Ref<eng::SpriteRenderer> glassRef(def.glassPicture);
    const float ppu = def.glassPixelsPerUnit;
    // The glass catalog loads the picture; the play screen draws it at the glass's own scale.
    eng::Ref<eng::MeshRenderer> liquidRef(def.liquidRenderer);
    // Without a renderer or a texture this returns before touching anything, so the previous glass
    // stays on screen and `shown` is not called. `ppu` and `shown` are copies, because `def` may
    // be gone by the time a glass is chosen.
    manager->showGameGlass = [glassRef, liquidRef, ppu, shown = def.glassShown](const GlassData::Unit& unit) {
        eng::SpriteRenderer* r = glassRef.Get();
        const std::shared_ptr<eng::Texture>& tex = unit.gameSprite ? unit.gameSprite->GetTexture() : nullptr;
        if (!r || !tex) return;
        // Cuts the same area from the same texture again, but with a centred pivot and the scene's
        // pixels per unit. At 100, a picture 400 pixels wide covers 4 world units.
        r->SetSprite(eng::Sprite::Create(tex, unit.gameSprite->TextureRect(), {0.5f, 0.5f}, ppu, {},
                                         unit.ResourcePath()));
        // The liquid shows only inside this glass's cavity.
        eng::MeshRenderer* liquid = liquidRef.Get();
        if (liquid && liquid->SharedMaterial())
            if (auto mask = GlassRig::Picture(unit.ResourcePath() + "_mask.png"))
                liquid->SharedMaterial()->SetTexture("_GlassMask", mask);
        // Runs last, so the scene fits the walls and mouth to a glass whose picture and mask are
        // already in place.
        if (shown) shown(unit);
    };
    manager->addToGlass = def.addToGlass;

    aboveBanner->SetAsFirstSibling();  // the bar's questions open over it
    popup->SetActive(false);
    bar.popup = popup;
    return bar;
}

}  // namespace BarKit
