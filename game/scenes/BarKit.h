#pragma once
// Builds the bar popup of the play screen: the panel with its four tabs and pages, the scrolled
// card lines, the card templates of the pool, the tool buttons, and the places on the glass where
// a sticker goes. The play screen and the bar benchmark build it through the same code.
#include <functional>

#include "engine/core/Core.h"
#include "game/bar/view/BarManager.h"

namespace eng {
class MeshRenderer;
class SpriteRenderer;
}  // namespace eng

namespace BarKit {

struct Def {
    // The play screen's canvas and its window layer.
    eng::Node* canvas = nullptr;
    eng::Node* layer = nullptr;
    // The glass picture on the play screen, and its pixels per unit.
    eng::SpriteRenderer* glassPicture = nullptr;
    float glassPixelsPerUnit = 100;
    // The liquid, whose cavity mask follows the chosen glass (may be absent).
    eng::MeshRenderer* liquidRenderer = nullptr;
    // Where the bar's additions go.
    std::function<bool(const IngredientData::Unit&)> addToGlass;
    // Run once the chosen glass's picture is on screen: the scene fits the rest of the glass
    // (its walls, its mouth) to it.
    std::function<void(const GlassData::Unit&)> glassShown;
    // The node in the world that the stickers are laid on: they move and turn with it (unset,
    // they stay where they are on the screen).
    eng::Node* stickerTarget = nullptr;
};

struct Bar {
    BarManager* manager = nullptr;
    Pool* pool = nullptr;
    eng::Node* popup = nullptr;
};

Bar Build(eng::Scene& scene, const Def& def);

// The pictures of the bar's frame, tabs and cards (for a screen's preload).
inline constexpr const char* kPictures[] = {
    "Art/UI/bar_panel.png",     "Art/UI/card_item.png",        "Art/UI/card_item_locked.png",
    "Art/UI/card_selected.png", "Art/UI/check_mark.png",       "Art/UI/lock.png",
    "Art/UI/price_pad_can.png", "Art/UI/price_pad_cannot.png", "Art/UI/tab_active.png",
    "Art/UI/tab_inactive.png",  "Art/UI/tab_ingredients.png",  "Art/UI/tab_glasses.png",
    "Art/UI/tab_stickers.png",  "Art/UI/tab_tools.png",        "Art/UI/icon_mixer.png",
    "Art/UI/icon_shaker.png",   "Art/UI/popup_close.png"};

}  // namespace BarKit
