/*
 * Fills the bar popup with pooled cards for ingredients, glasses and stickers, and carries out
 * what a tap on a card asks for. Build creates the cards before it emits the mark signals, because
 * the cards are what listens to them. A tap goes through the callback set by WireClick: an
 * unlocked unit is used at once, while a locked one passes through Unlock and a confirmation to
 * Buy, or to OfferVideo when the coins fall short. Cards follow their unit's lock signal and the
 * purse's change signal. SetTab fades one page in at a time and holds back taps until it is
 * visible.
 */
#include "game/bar/view/BarManager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/ads/offers/RewardedAds.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/audio/AudioComponent.h"
#include "game/content/ArtworkLoader.h"
#include "game/content/BalanceData.h"
#include "game/foundation/StoredPrefsUtility.h"
#include "game/progress/view/MoneyManager.h"
#include "game/progress/view/QuestManager.h"
#include "game/screens/ScreenManager.h"

namespace {

// Matches by address, not by alias, so `unit` has to be the catalog's own object. A null list
// counts as not containing it.
bool Contains(const std::shared_ptr<const std::vector<IngredientData::Unit*>>& list, const void* unit) {
    return list && std::find(list->begin(), list->end(), unit) != list->end();
}

// A card picture that no screen has loaded yet is loaded now (the play screen decodes them ahead).
void EnsureShopSprite(UnitSprite& sprite, const std::string& path) {
    // The sprite is loaded into the unit itself, so a later card for the same unit finds it there.
    // With no loader the sprite stays empty and the card is still made.
    if (sprite || path.empty()) return;
    if (ArtworkLoader* loader = ArtworkLoader::Current()) sprite = loader->LoadSprite(path);
}

}  // namespace

BarManager* BarManager::Instance() {
    static eng::InstanceLookup<BarManager> lookup;
    return lookup.Get();
}

void BarManager::Start() {
    Build();
}

void BarManager::OnDestroy() {
    links_.clear();
}

void BarManager::Build() {
    // A second run would obtain another card for every unit and connect a second set of listeners
    // to the same signals.
    if (built_) return;
    built_ = true;
    const BalanceData* balance = BalanceData::Instance();
    const int priceForDecorations = balance ? balance->priceForDecorations : 0;
    const int priceForFruits = balance ? balance->priceForFruits : 0;
    const int priceForGlasses = balance ? balance->priceForGlasses : 0;
    const int priceForStickers = balance ? balance->priceForStickers : 0;
    if (!balance) eng::Log::Error("BAR: no balance table; every price is 0");

    if (IngredientData* ingredients = IngredientData::Instance()) {
        for (IngredientData::Unit* u : *ingredients->QueryIces())
            AddIngredientToBar(*u, ingredientLine1.Get(), 0);
        for (IngredientData::Unit* u : *ingredients->QueryStraws())
            AddIngredientToBar(*u, ingredientLine1.Get(), priceForDecorations);
        for (IngredientData::Unit* u : *ingredients->QueryDecorations())
            AddIngredientToBar(*u, ingredientLine1.Get(), priceForDecorations);
        for (IngredientData::Unit* u : *ingredients->QueryFruits())
            AddIngredientToBar(*u, ingredientLine2.Get(), priceForFruits);
    }

    GlassData* glasses = GlassData::Instance();
    if (glasses && !glasses->units.empty()) {
        for (auto& g : glasses->units) AddGlassToBar(*g, glassLine.Get(), priceForGlasses);
        // On a first start nothing is stored and the first glass of the catalog is taken, which is
        // why the list must not be empty here.
        const std::string alias =
            StoredPrefsUtility::Get<std::string>(PREFS_LAST_GLASS, glasses->units[0]->alias);
        GlassData::Unit* last = glasses->FindByAlias(alias);
        if (!last) eng::Log::Warning("BAR: the stored glass \"{}\" is not in the catalog", alias);
        // Reaches every glass card through OnGlassMarked: the matching one is ticked, stored and
        // shown, the others are unticked. A null `last` matches no card, so all end up unticked
        // and the stored alias is not overwritten.
        MarkGlassSelected.Emit(last);
    } else {
        // The play screen's glass stays as the scene set it.
        eng::Log::Error("BAR: the glass catalog is empty; the bar offers no glasses");
    }

    if (StickerData* stickers = StickerData::Instance()) {
        for (StickerData::Unit* u : *stickers->QueryRegular())
            AddStickerToBar(*u, stickerLine.Get(), priceForStickers);
        for (StickerData::Unit* u : *stickers->QueryGolden()) AddStickerToBar(*u, stickerLine.Get(), 0);
    }
    // Null matches no unit, so every sticker card is unticked. It takes the early return in
    // OnStickerMarked, so no sound plays and the glass is not touched.
    MarkStickerSelected.Emit(nullptr);

    if (gameStickerParents.empty())
        eng::Log::Error("BAR: no sticker place on the glass; a chosen sticker is ticked but not shown");
    else
        gameStickerParentProvider.emplace(gameStickerParents);

    if (PopupAnimation* anim = popupAnimation.Get()) {
        eng::Ref<BarManager> self(this);
        // The flag falls when the hide animation has ended, not when HidePopup is called. Until
        // then ShowPopup does nothing and ShowHidePopup still takes the hide branch.
        anim->OnAfterHide = [self] {
            if (BarManager* bar = self.Get()) bar->isPopupShown = false;
        };
    }
    if (ScreenManager* screens = ScreenManager::Instance()) {
        eng::Ref<BarManager> self(this);
        // The cards go back whichever screen is being prepared; the argument is ignored.
        screens->OnPrepareScreen.Connect(this, [self](int) {
            if (BarManager* bar = self.Get(); bar && bar->ReturnItemsToPool) bar->ReturnItemsToPool();
        });
    }
}

BarItem* BarManager::ObtainCard(Pool::ItemLabel label, eng::Node* parent,
                                const std::shared_ptr<eng::Sprite>& picture, LockableDataUnit& unit,
                                int price, eng::Signal<bool>& activeAll, Tab tab) {
    Pool* pool = Pool::Instance();
    eng::Node* n = pool ? pool->ObtainItem(label, ReturnItemsToPool) : nullptr;
    BarItem* card = n ? n->GetComponent<BarItem>() : nullptr;
    if (!card) {
        eng::Log::Error("BAR: no card for \"{}\"", unit.alias);
        return nullptr;
    }
    if (parent) n->SetParent(parent, false);
    n->SetName(unit.alias);  // scripts and tests find a card by its unit
    card->SetItemSprite(picture);
    card->SetIsLocked(unit.IsLocked());
    // The price and the purse listener are set up just for a unit that is locked now. A card made
    // for an unlocked unit never gets a price here, so a unit locked again later would show a pad
    // that was not filled in.
    if (unit.IsLocked()) {
        card->SetItemPrice(price);
        eng::Ref<BarItem> cardRef(card);
        eng::Ref<BarManager> self(this);
        if (MoneyManager* money = MoneyManager::Instance())
            money->OnRegisteredChange.Connect(card, [self, cardRef, price](int) {
                BarManager* bar = self.Get();
                BarItem* c = cardRef.Get();
                if (bar && c) bar->UpdateBarItemUnlockPad(*c, price);
            });
        // The listener above waits for a balance change, so the pad is painted once by hand for
        // the current balance.
        UpdateBarItemUnlockPad(*card, price);
    }
    eng::Ref<BarItem> cardRef(card);
    activeAll.Connect(card, [cardRef](bool on) {
        if (BarItem* c = cardRef.Get()) c->SetIsActive(on);
    });
    // The give-back step below hides the card, so a card that comes out of the pool again has to
    // be switched on here.
    n->SetActive(true);
    // Each card wraps the chain built so far. After cards A and B, calling ReturnItemsToPool
    // enters B's step, which first runs the earlier chain, including the hiding of A, and then
    // hides B. Assigning a new function without calling `earlier` would drop the return of all the
    // cards before it.
    auto earlier = std::move(ReturnItemsToPool);
    // The pool's give-back step runs first, then the card is hidden.
    ReturnItemsToPool = [earlier = std::move(earlier), cardRef] {
        if (earlier) earlier();
        if (BarItem* c = cardRef.Get()) c->node().SetActive(false);
    };
    cards_[tab].emplace_back(card);
    return card;
}

void BarManager::WireClick(BarItem& card, LockableDataUnit& unit, MiscPopup::Case ask, int price,
                           std::function<void()> afterBuy, std::function<void(BarManager&)> use) {
    eng::Ref<BarManager> self(this);
    // The callback keeps a plain pointer, so the unit has to outlive the card's callback. The
    // manager is held by a Ref and checked at each stage, because the confirmation may be answered
    // much later.
    LockableDataUnit* u = &unit;
    card.OnClickCallback = [self, u, ask, price, afterBuy = std::move(afterBuy), use = std::move(use)] {
        BarManager* bar = self.Get();
        if (!bar) return;
        // The lock is asked for at the moment of the tap, not when the card is wired. The same
        // callback therefore buys on one tap and uses the item on the next, without being wired
        // again.
        bar->OnBarItemClick([u] { return u->IsLocked(); },
                            [self, u, ask, price, afterBuy] {
                                if (BarManager* b = self.Get()) b->Unlock(*u, ask, price, afterBuy);
                            },
                            [self, use] {
                                if (BarManager* b = self.Get()) use(*b);
                            });
    };
}

BarItem* BarManager::AddIngredientToBar(IngredientData::Unit& unit, eng::Node* parent, int price) {
    EnsureShopSprite(unit.shopSprite, unit.shopSpritePath);
    BarItem* card = ObtainCard(Pool::ItemLabel::BarItemIngredient, parent, unit.shopSprite, unit, price,
                               SetActiveAllIngredients, TabIngredients);
    if (!card) return nullptr;
    eng::Ref<BarItem> cardRef(card);
    IngredientData::Unit* u = &unit;
    // Bound to the card: a pooled card that moves to another screen takes no listener with it.
    unit.OnSetLock.Connect(card, [cardRef, u](bool locked) {
        if (BarItem* c = cardRef.Get()) c->SetIsLocked(locked);
        if (locked) return;
        IngredientData* data = IngredientData::Instance();
        if (!data) return;
        // Quests are counted from the lock signal, while the analytics step passed to WireClick
        // runs from Buy alone. Ices and decorations count towards neither quest.
        if (Contains(data->AllFruits(), u))
            QuestManager::Count(QuestType::BuyFruit);
        else if (Contains(data->QueryStraws(), u))
            QuestManager::Count(QuestType::BuyStraw);
    });
    WireClick(
        *card, unit, MiscPopup::Case::UnlockAddition, price,
        [u] {
            if (IngredientData* data = IngredientData::Instance()) data->UnlockForAnalytics(u);
        },
        [u](BarManager& bar) { bar.AddToGlass(*u); });
    return card;
}

BarItem* BarManager::AddGlassToBar(GlassData::Unit& unit, eng::Node* parent, int price) {
    EnsureShopSprite(unit.shopSprite, unit.shopSpritePath);
    BarItem* card = ObtainCard(Pool::ItemLabel::BarItemGlass, parent, unit.shopSprite, unit, price,
                               SetActiveAllGlasses, TabGlasses);
    if (!card) return nullptr;
    eng::Ref<BarItem> cardRef(card);
    unit.OnSetLock.Connect(card, [cardRef](bool locked) {
        if (BarItem* c = cardRef.Get()) c->SetIsLocked(locked);
        if (!locked) QuestManager::Count(QuestType::BuyGlass);
    });
    eng::Ref<BarManager> self(this);
    GlassData::Unit* u = &unit;
    MarkGlassSelected.Connect(card, [self, cardRef, u](const GlassData::Unit* marked) {
        BarManager* bar = self.Get();
        BarItem* c = cardRef.Get();
        if (bar && c) bar->OnGlassMarked(*c, *u, marked);
    });
    WireClick(
        *card, unit, MiscPopup::Case::UnlockGlass, price,
        [] { AnalyticsManager::Send(AnalyticsManager::Event::UnlockGlass); },
        [u](BarManager& bar) {
            // The signal goes to all glass cards, so the former choice unticks itself. Tapping the
            // glass already chosen leaves it ticked, unlike a sticker, which toggles.
            bar.MarkGlassSelected.Emit(u);
            // The sound belongs to the tap rather than to OnGlassMarked, so restoring the stored
            // glass in Build is silent.
            PlaySound(bar.glassSelectSound);
        });
    return card;
}

void BarManager::OnGlassMarked(BarItem& card, GlassData::Unit& unit, const GlassData::Unit* marked) {
    const bool chosen = marked == &unit;
    card.SetIsChecked(chosen);
    if (!chosen) return;
    StoredPrefsUtility::Set<std::string>(PREFS_LAST_GLASS, unit.alias);
    if (GlassData* glasses = GlassData::Instance()) glasses->SetResource(&unit);
    // The choice is already ticked and stored at this point; a missing picture holds back just the
    // change on the play screen.
    if (!unit.gameSprite)
        eng::Log::Warning("BAR: the glass \"{}\" has no picture; the glass stays as it was", unit.alias);
    else if (showGameGlass)
        showGameGlass(unit);
}

BarItem* BarManager::AddStickerToBar(StickerData::Unit& unit, eng::Node* parent, int price) {
    // The same sprite serves the card and the sticker laid on the glass in OnStickerMarked.
    unit.LoadSprite();
    BarItem* card = ObtainCard(Pool::ItemLabel::BarItemSticker, parent, unit.sprite, unit, price,
                               SetActiveAllStickers, TabStickers);
    if (!card) return nullptr;
    eng::Ref<BarItem> cardRef(card);
    StickerData::Unit* u = &unit;
    unit.OnSetLock.Connect(card, [cardRef, u](bool locked) {
        if (BarItem* c = cardRef.Get()) c->SetIsLocked(locked);
        if (locked) return;
        StickerData* data = StickerData::Instance();
        const auto& regular = data ? data->QueryRegular() : nullptr;
        // Golden stickers are not in the regular list, so unlocking one does not count for the
        // quest.
        if (regular && std::find(regular->begin(), regular->end(), u) != regular->end())
            QuestManager::Count(QuestType::BuySticker);
    });
    eng::Ref<BarManager> self(this);
    MarkStickerSelected.Connect(card, [self, cardRef, u](const StickerData::Unit* marked) {
        BarManager* bar = self.Get();
        BarItem* c = cardRef.Get();
        if (bar && c) bar->OnStickerMarked(*c, *u, marked);
    });
    WireClick(
        *card, unit, MiscPopup::Case::UnlockSticker, price,
        [] { AnalyticsManager::Send(AnalyticsManager::Event::UnlockSticker); },
        [u](BarManager& bar) { bar.MarkStickerSelected.Emit(u); });
    return card;
}

// Destroys all children of the sticker places, not just the sticker remembered in stickerOnGlass_,
// so nothing else may be parented there. A place of -1 means no sticker is on the glass.
void BarManager::ClearStickers() {
    for (const eng::Ref<eng::Node>& place : gameStickerParents) {
        eng::Node* p = place.Get();
        if (!p) continue;
        eng::Engine* engine = eng::Engine::Current();
        for (size_t i = 0; engine && i < p->ChildCount(); ++i) engine->Destroy(p->Child(i));
    }
    stickerOnGlass_ = nullptr;
    stickerPlace_ = -1;
}

void BarManager::OnStickerMarked(BarItem& card, const StickerData::Unit& unit,
                                 const StickerData::Unit* marked) {
    if (marked != &unit) {
        card.SetIsChecked(false);
        return;
    }
    // Marking toggles. With A ticked, a tap on B unticks A, ticks B and replaces the sticker; a
    // second tap on B unticks it, clears the glass and returns before NextIndex, so no place is
    // used up.
    card.SetIsChecked(!card.IsChecked());
    PlaySound(stickerSelectSound);
    ClearStickers();
    if (!card.IsChecked()) return;
    if (!gameStickerParentProvider || !makeGameSticker) return;  // logged when the bar was built
    const int place = gameStickerParentProvider->NextIndex();
    // The provider was built from this same list, so the list must keep its size and order after
    // Build for the index to fit.
    eng::Node* parent = gameStickerParents[size_t(place)].Get();
    LabelFill* sticker = parent ? makeGameSticker(parent) : nullptr;
    if (!sticker) return;
    sticker->node().SetActive(true);
    if (eng::Image* image = sticker->ThisImage()) image->SetSprite(unit.sprite);
    // The sticker is laid on for as long as its sound lasts: a 0.8 s clip gives Fill(0.8), while a
    // missing sound, clip or length gives 0.5 s.
    float seconds = 0;
    if (AudioComponent* a = stickerSelectSound.Get(); a && a->clip) seconds = a->clip->Length();
    if (seconds <= 0) {
        eng::Log::Warning("BAR: the sticker sound has no clip length; the sticker is laid on in 0.5 s");
        seconds = 0.5f;
    }
    sticker->Fill(seconds);
    stickerOnGlass_ = sticker;
    stickerPlace_ = place;
}

void BarManager::UpdateBarItemUnlockPad(BarItem& barItem, int price) {
    MoneyManager* money = MoneyManager::Instance();
    // Having exactly the price is enough, in line with the `<` tests in Unlock and Buy: at price
    // 50, 50 coins show the unlockable look and 49 do not. Without a purse the card looks
    // unaffordable.
    const bool affordable = money && money->Currency() >= price;
    barItem.SetUnlockButtonSprite(affordable ? spriteCanUnlock : spriteCanNotUnlock);
    barItem.SetTextShadowColor(affordable ? textShadowCanUnlock : textShadowCanNotUnlock);
}

void BarManager::OnBarItemClick(const std::function<bool()>& IsItemLocked,
                                const std::function<void()>& ActionLocked,
                                const std::function<void()>& ActionUnlocked) {
    PlaySound(itemClickSound);
    // An empty IsItemLocked counts as unlocked.
    const std::function<void()>& action = IsItemLocked && IsItemLocked() ? ActionLocked : ActionUnlocked;
    if (action) action();
}

void BarManager::AddToGlass(const IngredientData::Unit& unit) {
    if (!addToGlass) {
        eng::Log::Warning("BAR: nothing takes additions on this screen");
        return;
    }
    addToGlass(unit);
}

void BarManager::Unlock(LockableDataUnit& unit, MiscPopup::Case popupCase, int price,
                        std::function<void()> afterBuy) {
    MoneyManager* money = MoneyManager::Instance();
    if (!money) {
        eng::Log::Error("BAR: no purse on this screen; \"{}\" stays locked", unit.alias);
        return;
    }
    // Checked before the confirmation, so a player who cannot pay gets the video offer instead of
    // a question.
    if (money->Currency() < price) {
        OfferVideo(price);
        return;
    }
    MiscPopup* popups = MiscPopup::Instance();
    if (!popups) {
        eng::Log::Error("BAR: no unlock confirmations on this screen; \"{}\" stays locked", unit.alias);
        return;
    }
    eng::Ref<BarManager> self(this);
    LockableDataUnit* u = &unit;
    popups->ShowPopup(popupCase,
                      [self, u, price, afterBuy = std::move(afterBuy)] {
                          if (BarManager* bar = self.Get()) bar->Buy(*u, price, afterBuy);
                      },
                      {std::to_string(price)});
}

void BarManager::Buy(LockableDataUnit& unit, int price, const std::function<void()>& afterBuy) {
    MoneyManager* money = MoneyManager::Instance();
    // The lock is tested again because the unit may have been unlocked while the question was
    // open; the price would otherwise be taken for something already owned.
    if (!money || !unit.IsLocked()) return;
    // The balance may have dropped while the question was open: buying now would take it below
    // zero, so the shortfall is offered as a video instead.
    if (money->Currency() < price) {
        OfferVideo(price);
        return;
    }
    money->RegisterChange(-price);
    unit.SetIsLocked(false);
    PlaySound(unlockSound);
    if (afterBuy) afterBuy();
}

void BarManager::OfferVideo(int price) {
    MoneyManager* money = MoneyManager::Instance();
    RewardedAds* ads = RewardedAds::Instance();
    if (!money || !ads) {
        eng::Log::Warning("BAR: no rewarded-video offer on this screen");
        return;
    }
    // The popup is given the shortfall, not the price: price 50 with 30 coins shows 20. Both sides
    // are widened first so the subtraction cannot overflow an int.
    const int64_t missing = int64_t(price) - int64_t(money->Currency());
    eng::Ref<MoneyManager> moneyRef(money);
    // Success registers the reward with the purse and unlocks nothing, so the player has to tap
    // the card again to buy.
    ads->ShowPopup(AdsCase::NotEnoughCoins,
                   [moneyRef] {
                       if (MoneyManager* m = moneyRef.Get()) m->RegisterRewardForAds();
                   },
                   {std::to_string(missing)});
}

eng::CanvasGroup* BarManager::Page(int tab) const {
    switch (tab) {
        case TabIngredients:
            return groupIngredients.Get();
        case TabGlasses:
            return groupGlasses.Get();
        case TabStickers:
            return groupStickers.Get();
        case TabTools:
            return groupTools.Get();
        default:
            return nullptr;
    }
}

void BarManager::ShowHidePopup() {
    if (!isPopupShown) {
        ShowPopup();
    } else {
        HidePopup();
        // The closing sound is tied to this toggle; a direct call to HidePopup is silent.
        PlaySound(closeBarSound);
    }
}

void BarManager::ShowPopup() {
    if (isPopupShown) return;
    // The tab is set before the animation starts, so the popup opens on the ingredients whatever
    // page was left open.
    SetTab(TabIngredients);
    if (PopupAnimation* anim = popupAnimation.Get()) anim->Show();
    isPopupShown = true;
}

void BarManager::HidePopup() {
    if (!isPopupShown) return;
    if (PopupAnimation* anim = popupAnimation.Get()) anim->Hide();
}

void BarManager::SetTab(int tabIndex) {
    for (size_t i = 0; i < tabButtons.size(); ++i) {
        // Buttons are matched by position, so tabButtons has to be listed in the order of the Tab
        // values.
        const bool on = int(i) == tabIndex;
        if (eng::Node* a = tabButtons[i].tabActive.Get()) a->SetActive(on);
        if (eng::Node* b = tabButtons[i].tabInactive.Get()) b->SetActive(!on);
    }
    for (int t = 0; t < 4; ++t) {
        // Every page's fade is stopped before its alpha is set to 0; a fade still running from a
        // quick tab change would raise the old page again. An index with no page then leaves all
        // of them hidden.
        pageFades_[t].Kill();
        if (eng::CanvasGroup* g = Page(t)) {
            g->SetAlpha(0);
            g->interactable = false;
            g->blocksRaycasts = false;
        }
    }
    for (eng::Tween& t : toolScales_) t.Kill();
    eng::CanvasGroup* page = Page(tabIndex);
    if (!page) return;
    page->interactable = true;
    page->blocksRaycasts = true;
    eng::Ref<BarManager> self(this);
    auto fade = [this, page] {
        return eng::Tween::FromTo(this, 0.0f, 1.0f, FADE_TIME, [page](float a) { page->SetAlpha(a); })
            .SetLink(page);
    };
    if (tabIndex != TabTools) {
        eng::Signal<bool>& clickable = tabIndex == TabIngredients ? SetActiveAllIngredients
                                       : tabIndex == TabGlasses   ? SetActiveAllGlasses
                                                                  : SetActiveAllStickers;
        // The page itself takes input from the start of the fade, so the cards are switched off
        // one by one through their signal and on again when the fade completes.
        clickable.Emit(false);
        pageFades_[tabIndex] = fade().OnComplete([self, tabIndex] {
            BarManager* bar = self.Get();
            if (!bar) return;
            (tabIndex == TabIngredients ? bar->SetActiveAllIngredients
             : tabIndex == TabGlasses   ? bar->SetActiveAllGlasses
                                        : bar->SetActiveAllStickers)
                .Emit(true);
        });
        return;
    }
    // The tools start at scale 0 and grow after the page has faded in, so they reach full size two
    // FADE_TIMEs after the tab was chosen. Their buttons work after the first, when the growth
    // begins.
    for (const eng::Ref<eng::Node>& tool : {contentMixer, contentShaker})
        if (eng::Node* n = tool.Get()) n->SetLocalScale({0, 0});
    for (const eng::Ref<eng::Button>& b : {buttonMixer, buttonShaker})
        if (eng::Button* button = b.Get()) button->SetInteractable(false);
    pageFades_[TabTools] = fade().OnComplete([self] {
        BarManager* bar = self.Get();
        if (!bar) return;
        int i = 0;
        for (const eng::Ref<eng::Node>& tool : {bar->contentMixer, bar->contentShaker}) {
            if (eng::Node* n = tool.Get()) bar->toolScales_[i] = eng::Tween::Scale(n, 1.0f, FADE_TIME);
            // Advances even when a tool is missing, so slot 0 stays the mixer's and slot 1 the
            // shaker's.
            ++i;
        }
        for (const eng::Ref<eng::Button>& b : {bar->buttonMixer, bar->buttonShaker})
            if (eng::Button* button = b.Get()) button->SetInteractable(true);
    });
}
