#pragma once
// The bar: a popup of the play screen with four tabs of cards (ingredients on two lines, glasses,
// stickers, the two tools). It is where the player spends coins and where every addition to the
// drink starts. A click on an unlocked card adds the ingredient, changes the glass (remembered in
// "LastSelectedGlass"), puts a sticker on the glass or takes it off, or starts a tool; a click on
// a locked card asks to unlock it for its price, or, when coins are short, offers a rewarded video
// that pays coins. Cards come from the pool when the bar is built and go back when the screen is
// left; each unit's lock listener is bound to its card, so it dies with the card.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Groups.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/bar/BarItem.h"
#include "game/bar/Pool.h"
#include "game/content/GlassData.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"
#include "game/foundation/PseudoRandom.h"
#include "game/screens/LabelFill.h"
#include "game/screens/MiscPopup.h"
#include "game/screens/PopupAnimation.h"

class AudioComponent;

struct BarTabButton {
    eng::Ref<eng::Node> tabActive, tabInactive;
};

class BarManager : public eng::Component {
public:
    static constexpr const char* PREFS_LAST_GLASS = "LastSelectedGlass";
    static constexpr float FADE_TIME = 0.1f;
    enum Tab { TabIngredients = 0, TabGlasses = 1, TabStickers = 2, TabTools = 3 };

    static BarManager* Instance();

    eng::Ref<PopupAnimation> popupAnimation;
    eng::Ref<AudioComponent> closeBarSound, itemClickSound, unlockSound, glassSelectSound, stickerSelectSound;
    std::vector<BarTabButton> tabButtons;
    std::shared_ptr<eng::Sprite> spriteCanUnlock, spriteCanNotUnlock;
    eng::Color textShadowCanUnlock = eng::Color(0, 0, 0, 0.5f);
    eng::Color textShadowCanNotUnlock = eng::Color(0, 0, 0, 0.5f);
    eng::Ref<eng::CanvasGroup> groupIngredients, groupGlasses, groupStickers, groupTools;
    eng::Ref<eng::Node> ingredientLine1, ingredientLine2, glassLine, stickerLine;
    // Puts a glass's picture on the play screen's glass (its gameSprite is loaded by then).
    std::function<void(const GlassData::Unit&)> showGameGlass;
    // The sticker template (kept inactive) and how a copy of it is made under a place on the glass.
    eng::Ref<LabelFill> gameStickerPreset;
    std::function<LabelFill*(eng::Node* parent)> makeGameSticker;
    std::vector<eng::Ref<eng::Node>> gameStickerParents;
    eng::Ref<eng::Node> contentMixer, contentShaker;
    eng::Ref<eng::Button> buttonMixer, buttonShaker;

    // Where an ingredient goes into the glass (the drink's addition); false when it could not.
    std::function<bool(const IngredientData::Unit&)> addToGlass;
    // The two tools, bound by the scene.
    std::function<void()> launchMixer, showShaker;

    // Broadcasts to the cards, each card adding its own handler.
    eng::Signal<bool> SetActiveAllIngredients, SetActiveAllGlasses, SetActiveAllStickers;
    eng::Signal<const GlassData::Unit*> MarkGlassSelected;
    eng::Signal<const StickerData::Unit*> MarkStickerSelected;
    std::function<void()> ReturnItemsToPool;

    bool IsPopupShown() const { return isPopupShown; }

    // The bar button; the tab buttons.
    void ShowHidePopup();
    void SetTab(int tabIndex);
    void ShowPopup();
    void HidePopup();

    // Every addition from the bar goes through here.
    void AddToGlass(const IngredientData::Unit& unit);

    BarItem* AddIngredientToBar(IngredientData::Unit& unit, eng::Node* parent, int price);
    BarItem* AddGlassToBar(GlassData::Unit& unit, eng::Node* parent, int price);
    BarItem* AddStickerToBar(StickerData::Unit& unit, eng::Node* parent, int price);
    void UpdateBarItemUnlockPad(BarItem& barItem, int price);
    void OnBarItemClick(const std::function<bool()>& IsItemLocked, const std::function<void()>& ActionLocked,
                        const std::function<void()>& ActionUnlocked);

    // The cards built, in bar order, per tab (for the scene's tests and the benchmark).
    const std::vector<eng::Ref<BarItem>>& Cards(Tab tab) const { return cards_[tab]; }
    // The sticker now on the glass, or null.
    LabelFill* StickerOnGlass() const { return stickerOnGlass_.Get(); }
    int StickerPlaceIndex() const { return stickerPlace_; }

    // Builds the bar (done when the component starts; tests and the benchmark may call it).
    void Build();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    BarItem* ObtainCard(Pool::ItemLabel label, eng::Node* parent, const std::shared_ptr<eng::Sprite>& picture,
                        LockableDataUnit& unit, int price, eng::Signal<bool>& activeAll, Tab tab);
    // The unlock flow of a locked card of price P.
    void Unlock(LockableDataUnit& unit, MiscPopup::Case popupCase, int price, std::function<void()> afterBuy);
    // A card's click: a locked unit is offered for `price` (`afterBuy` runs once it is bought), an
    // unlocked one is put to `use`.
    void WireClick(BarItem& card, LockableDataUnit& unit, MiscPopup::Case ask, int price,
                   std::function<void()> afterBuy, std::function<void(BarManager&)> use);
    void Buy(LockableDataUnit& unit, int price, const std::function<void()>& afterBuy);
    void OfferVideo(int price);
    void OnGlassMarked(BarItem& card, GlassData::Unit& unit, const GlassData::Unit* marked);
    void OnStickerMarked(BarItem& card, const StickerData::Unit& unit, const StickerData::Unit* marked);
    void ClearStickers();
    eng::CanvasGroup* Page(int tab) const;

    bool isPopupShown = false;
    bool built_ = false;
    std::optional<PseudoRandom<std::vector<eng::Ref<eng::Node>>, eng::Ref<eng::Node>>>
        gameStickerParentProvider;
    std::vector<eng::Ref<BarItem>> cards_[4];
    std::vector<eng::ScopedConnection> links_;
    eng::Ref<LabelFill> stickerOnGlass_;
    int stickerPlace_ = -1;
    eng::Tween pageFades_[4];
    eng::Tween toolScales_[2];
};
