/*
 * Drives the page where a cocktail is picked. An arrow goes through Step: SetCounter moves the
 * index and currentUnit_, ChangeMainButton swaps the button to suit the unit's class, and the root
 * slides until AfterSlide moves the pictures over and adds the label. The shown unit's OnSetFree
 * leads to ChangeMainButton as well. AnimationPrepare belongs before AnimationGo: it measures the
 * slide and hides what AnimationGo brings in. Unlock callbacks hold the index and a Ref to the
 * screen, since the player may have moved on by the time they run.
 */
#include "game/bar/SelectScreenCocktails.h"

#include <algorithm>
#include <cmath>

#include "engine/store/Store.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/audio/AudioComponent.h"
#include "game/content/BalanceData.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"
#include "game/localization/LoomLocalizationManager.h"
#include "game/progress/daily/DailyRewardManager.h"
#include "game/progress/view/MoneyManager.h"
#include "game/screens/CustomToast.h"
#include "game/screens/LabelFill.h"
#include "game/screens/MiscPopup.h"

namespace {

// Distance to the right of its rest at which a button starts its entry: a rest x of 40 starts at
// 140.
constexpr float kButtonOffset = 100;

int CatalogSize() {
    CocktailData* cocktails = CocktailData::Instance();
    return cocktails ? int(cocktails->units.size()) : 0;
}

int Price() {
    const BalanceData* balance = BalanceData::Instance();
    return balance ? balance->priceForCocktails : 0;
}

eng::RectTransform* RectOf(eng::Component* c) {
    return c ? c->node().GetComponent<eng::RectTransform>() : nullptr;
}

}  // namespace

// ---- the counter ----

void SelectScreenCocktails::SetCounterMax(int value) {
    // Limited to what the catalog holds: 12 asked of a catalog of 10 gives 10. An index past the
    // new last cocktail is pulled back to it.
    counterMax_ = std::clamp(value, 0, CatalogSize());
    if (counterMax_ > 0 && m_counter > counterMax_ - 1) m_counter = counterMax_ - 1;
    if (currentUnit_) {
        UpdateCounterText();
        UpdateArrows();
    }
}

void SelectScreenCocktails::SetCounter(int value) {
    // The unit being left must no longer swap the button of the unit shown next.
    onSetFree_.Disconnect();
    CocktailData* cocktails = CocktailData::Instance();
    if (!cocktails || counterMax_ <= 0) {
        eng::Log::Error("SELECT: no cocktail to show");
        currentUnit_ = nullptr;
        return;
    }
    // counterMax_ is above 0 here, so the upper bound is at least 0; a step past either end stays
    // on the end cocktail.
    m_counter = std::clamp(value, CounterMin, counterMax_ - 1);
    cocktails->PrepareUnitResources(m_counter);
    currentUnit_ = cocktails->At(m_counter);
    if (currentUnit_) {
        // When the shown unit is set free, the main button has to be chosen anew.
        eng::Ref<SelectScreenCocktails> self(this);
        onSetFree_ = currentUnit_->OnSetFree.Connect([self] {
            if (SelectScreenCocktails* s = self.Get()) s->ChangeMainButton();
        });
    }
    UpdateCounterText();
}

// The index counts from 0, the text from 1: index 0 of 10 reads "1/10".
void SelectScreenCocktails::UpdateCounterText() {
    if (eng::Text* t = counterText.Get())
        t->SetText(std::to_string(m_counter + 1) + "/" + std::to_string(counterMax_));
}

void SelectScreenCocktails::UpdateArrows() {
    if (eng::Button* b = prevButton.Get()) b->SetInteractable(CounterMin < m_counter);
    if (eng::Button* b = nextButton.Get()) b->SetInteractable(m_counter < counterMax_ - 1);
}

// ---- creation ----

void SelectScreenCocktails::Awake() {
    // The default limit goes first, so one raised during the registration is not overwritten.
    SetCounterMax(COUNTER_MAX_DEFAULT);
    RegisterExtraDrink();
}

void SelectScreenCocktails::Start() {
    // Made before the daily rewards' manager (outside one scene build): ask again now.
    RegisterExtraDrink();
    if (!extraDrinkRegistered_) eng::Log::Warning("SELECT: no daily rewards to take the extra cocktail from");
}

void SelectScreenCocktails::RegisterExtraDrink() {
    if (extraDrinkRegistered_) return;
    DailyRewardManager* rewards = DailyRewardManager::Instance();
    if (!rewards) return;
    // Set only once a manager was found, which is what lets Start try again after Awake found
    // none.
    extraDrinkRegistered_ = true;
    eng::Ref<SelectScreenCocktails> self(this);
    rewards->DefineRewardAction(DailyRewardManager::RewardType::ExtraDrink, [self] {
        if (SelectScreenCocktails* s = self.Get()) s->SetCounterMax(COUNTER_MAX_EXTRA);
    });
}

void SelectScreenCocktails::OnDestroy() {
    // ChangeMainButton and its delayed call check this flag, so neither starts a new tween once
    // the screen is going away.
    destroyed_ = true;
    onSetFree_.Disconnect();
}

// ---- the arrows ----

void SelectScreenCocktails::PreviousCocktail() {
    Step(-1);
}

void SelectScreenCocktails::NextCocktail() {
    Step(+1);
}

void SelectScreenCocktails::Step(int direction) {
    // Moves the index first: the arrows, the button and the incoming picture all depend on it.
    SetCounter(m_counter + direction);
    UpdateArrows();
    ChangeMainButton();
    // A slide still running ends at once, pictures and label in place, before the next begins.
    if (slide_.IsActive()) slide_.Kill(true);
    CocktailData::Unit* unit = currentUnit_;
    eng::Image* incoming = direction < 0 ? previousCocktail.Get() : nextCocktail.Get();
    // Set after the kill, since AfterSlide copies pictures between the images: a finishing forward
    // slide writes the old current picture into previousCocktail and would overwrite one put there
    // early.
    if (incoming && unit) incoming->SetSprite(unit->sprite);
    eng::RectTransform* r = root.Get();
    if (!r) {
        AfterSlide(direction);
        return;
    }
    slideDirection_ = direction;
    eng::Ref<SelectScreenCocktails> self(this);
    // Going back moves the root right to bring in the previous picture: with a step of 600 the
    // target is 600, and going forward it is -600.
    const float target = direction < 0 ? rootStepX : -rootStepX;
    slide_ = eng::Tween::To(
                 r, [r] { return r->AnchoredPosition().x; },
                 [r](float x) {
                     r->SetAnchoredPosition({x, r->AnchoredPosition().y});
                 },
                 target, cocktailSwitchTime)
                 .SetEase(eng::Ease::OutCubic)
                 .OnComplete([self, direction] {
                     if (SelectScreenCocktails* s = self.Get()) s->AfterSlide(direction);
                 });
}

// Settles the pictures so that the root can return to its start. Going back from B to A, next
// takes B and current takes A; the root then jumps to x 0 with A still in view. The old current
// picture is passed on before it is replaced, or it would be lost.
void SelectScreenCocktails::AfterSlide(int direction) {
    eng::Image* current = currentCocktail.Get();
    eng::Image* prev = previousCocktail.Get();
    eng::Image* next = nextCocktail.Get();
    if (current) {
        current->node().SetActive(true);
        if (direction < 0) {
            if (next) next->SetSprite(current->GetSprite());
            if (prev) current->SetSprite(prev->GetSprite());
        } else {
            if (prev) prev->SetSprite(current->GetSprite());
            if (next) current->SetSprite(next->GetSprite());
        }
    }
    if (eng::RectTransform* r = root.Get()) r->SetAnchoredPosition({0, r->AnchoredPosition().y});
    AddLabel();
}

// ---- the main button ----

std::vector<eng::Graphic*> SelectScreenCocktails::GraphicsOf(eng::Button* button) {
    if (!button) return {};
    return button->node().GetComponentsInChildren<eng::Graphic>(true);
}

void SelectScreenCocktails::SetTouchable(eng::Button* button, bool on) {
    if (!button) return;
    button->SetInteractable(on);
    // The ray flag follows too, on the button's target graphic or, without one, on a graphic of
    // its own node.
    if (eng::Graphic* g = button->targetGraphic.Get())
        g->SetRaycastTarget(on);
    else if (auto* own = button->GetComponent<eng::Graphic>())
        own->SetRaycastTarget(on);
}

// Keeps the first position seen for each button and never updates it, because later a button may
// stand at its entry offset or partway through a tween. AnimationPrepare calls it before moving
// anything.
void SelectScreenCocktails::RecordButtonRests() {
    for (eng::Button* b :
         {mainButtonDrink.Get(), mainButtonUnlockForCoins.Get(), mainButtonUnlockForADS.Get()})
        if (eng::RectTransform* rt = RectOf(b); rt && !buttonRests_.contains(b))
            buttonRests_[b] = rt->AnchoredPosition();
}

eng::Vec2 SelectScreenCocktails::RestOf(eng::Button* button) {
    RecordButtonRests();
    auto it = buttonRests_.find(button);
    if (it != buttonRests_.end()) return it->second;
    eng::RectTransform* rt = RectOf(button);
    return rt ? rt->AnchoredPosition() : eng::Vec2{0, 0};
}

// Classes other than the two locks get the drink button.
eng::Button* SelectScreenCocktails::MainButtonFor(CocktailData::Class c) const {
    switch (c) {
        case CocktailData::Class::BuyLock:
            return mainButtonUnlockForCoins.Get();
        case CocktailData::Class::AdLock:
            return mainButtonUnlockForADS.Get();
        default:
            return mainButtonDrink.Get();
    }
}

// Fades out the current button, waits MAIN_BUTTON_DELAY, then brings in the one for the unit shown
// at that moment. Fast steps replace the waiting call, so only the last one brings in a button.
void SelectScreenCocktails::ChangeMainButton() {
    if (destroyed_ || IsDestroyRequested()) return;
    eng::TweenRunner* runner = eng::TweenRunner::Current();
    if (eng::Button* old = currentMainButton.Get()) {
        for (eng::Graphic* g : GraphicsOf(old)) {
            if (runner) runner->KillTarget(g);
            const float from = g->GetColor().a;
            // The time shrinks with the alpha left: from 1 it takes 0.1 s, from 0.5 it takes 0.05
            // s.
            eng::Tween::To(
                g, [g] { return g->GetColor().a; }, [g](float a) { g->SetAlpha(a); }, 0.0f, 0.1f * from)
                .SetEase(eng::Ease::Linear);
        }
        if (eng::RectTransform* rt = RectOf(old); rt && runner) runner->KillTarget(rt, true);
        // Comes after the kill above, whose completion can run the entry's OnComplete and make the
        // button touchable again.
        SetTouchable(old, false);
    }
    // A step still waiting for its pause gives way to this one.
    pendingButton_.Kill();
    eng::Ref<SelectScreenCocktails> self(this);
    pendingButton_ = eng::Tween::DelayedCall(this, MAIN_BUTTON_DELAY, [self] {
        SelectScreenCocktails* s = self.Get();
        if (!s || s->destroyed_) return;
        CocktailData::Unit* unit = s->currentUnit_;
        const CocktailData::Class c = unit ? unit->GetClass() : CocktailData::Class::Free;
        eng::Button* button = s->MainButtonFor(c);
        if (!button) return;
        s->currentMainButton = button;
        if (c == CocktailData::Class::BuyLock)
            if (eng::Text* price = s->coinsPriceText.Get()) price->SetText(std::to_string(Price()));
        // Puts the button at its offset, invisible and untouchable, before the tweens start from
        // there.
        s->MainButtonReset(button, true);
        for (eng::Graphic* g : GraphicsOf(button))
            eng::Tween::To(
                g, [g] { return g->GetColor().a; }, [g](float a) { g->SetAlpha(a); }, 1.0f, 0.2f)
                .SetEase(eng::Ease::Linear);
        if (eng::RectTransform* rt = RectOf(button)) {
            eng::Ref<eng::Button> ref(button);
            eng::Tween::To(rt, &eng::RectTransform::AnchoredPosition,
                           &eng::RectTransform::SetAnchoredPosition, s->RestOf(button), 0.2f)
                .SetEase(eng::Ease::OutExpo)
                .OnComplete([ref] { SetTouchable(ref.Get(), true); });
        } else {
            SetTouchable(button, true);
        }
    });
}

// Stops running tweens before writing, so that none overwrites the position and alpha set here.
void SelectScreenCocktails::MainButtonReset(eng::Button* button, bool needOffset) {
    if (!button) return;
    eng::TweenRunner* runner = eng::TweenRunner::Current();
    if (eng::RectTransform* rt = RectOf(button)) {
        if (runner) runner->KillTarget(rt);
        const eng::Vec2 rest = RestOf(button);
        rt->SetAnchoredPosition(needOffset ? eng::Vec2{rest.x + kButtonOffset, rest.y} : rest);
    }
    SetTouchable(button, false);
    for (eng::Graphic* g : GraphicsOf(button)) {
        if (runner) runner->KillTarget(g);
        g->SetAlpha(0);
    }
}

// ---- the label ----

void SelectScreenCocktails::AddLabel() {
    eng::Image* current = currentCocktail.Get();
    if (!current) return;
    // Removed at once, so that the new label does not join an old one under the same image.
    if (LabelFill* old = current->node().GetComponentInChildren<LabelFill>(true))
        if (eng::Engine* e = eng::Engine::Current()) e->DestroyImmediate(&old->node());
    CocktailData::Unit* unit = currentUnit_;
    // A negative labelIndex means no label, and is caught before the cast to size_t would make it
    // huge.
    if (!unit || unit->labelIndex < 0) return;
    const size_t index = size_t(unit->labelIndex);
    LabelFill* preset = index < labelPresets.size() ? labelPresets[index].Get() : nullptr;
    if (!preset || !makeLabel) {
        eng::Log::Warning("SELECT: no label preset {} for \"{}\"", unit->labelIndex, unit->resourceName);
        return;
    }
    LabelFill* label = makeLabel(&current->node(), preset);
    if (!label) return;
    eng::Vec3 p = label->node().LocalPosition();
    label->node().SetLocalPosition({p.x, p.y, 0});
    label->node().SetActive(true);
    label->Fill(labelFillTime);
}

// ---- choosing and unlocking ----

bool SelectScreenCocktails::Select() {
    CocktailData::Unit* unit = currentUnit_;
    if (!unit) return false;
    const CocktailData::Class c = unit->GetClass();
    // A locked unit leaves here, before the index is stored and the ingredients and stickers are
    // filtered.
    if (c == CocktailData::Class::BuyLock || c == CocktailData::Class::AdLock) {
        eng::Log::Warning("SELECT: \"{}\" is locked and cannot be chosen", unit->resourceName);
        return false;
    }
    (void)eng::Store::Current().SetInt(CocktailData::LAST_SELECTED_COCKTAIL, m_counter);
    if (IngredientData* ingredients = IngredientData::Instance()) ingredients->FilterByCocktail(*unit);
    if (StickerData* stickers = StickerData::Instance()) stickers->FilterByCocktail(*unit);
    return true;
}

void SelectScreenCocktails::Unlock(int index, const char* how) {
    CocktailData* cocktails = CocktailData::Instance();
    CocktailData::Unit* unit = cocktails ? cocktails->At(index) : nullptr;
    if (!unit) return;
    unit->SetFree();
    AnalyticsManager::Send(AnalyticsManager::Event::UnlockCocktail, std::string(how));
    if (AudioComponent* sound = unlockCocktailSound.Get()) sound->Execute();
}

void SelectScreenCocktails::UnlockByCoins() {
    CocktailData::Unit* unit = currentUnit_;
    MoneyManager* money = MoneyManager::Instance();
    if (!unit || !money) {
        eng::Log::Error("SELECT: nothing to unlock or no purse to pay from");
        return;
    }
    // Price and index are fixed now, so a yes pays the price that was shown for the cocktail it
    // was asked about, even if the counter moves.
    const int price = Price();
    const int index = m_counter;
    eng::Ref<SelectScreenCocktails> self(this);
    if (money->Currency() < price) {
        // With a price of 300 and 120 coins, missing is "180"; a purse of exactly 300 is enough
        // and skips this branch.
        const std::string missing = std::to_string(int64_t(price) - money->Currency());
        if (offerRewardedVideo) {
            // The video's reward goes through the MoneyManager; this cocktail stays locked until
            // the player asks again.
            offerRewardedVideo(VideoOffer::NotEnoughCoins, {missing}, [] {
                if (MoneyManager* m = MoneyManager::Instance()) m->RegisterRewardForAds();
            });
        } else {
            auto* texts = LoomTools::LoomLocalizationManager::Instance();
            std::string text = texts ? texts->GetLocalText("not_enough_coins") : std::string();
            // 7 is the length of "{coins}"; a text without the mark is shown as it is.
            if (size_t at = text.find("{coins}"); at != std::string::npos) text.replace(at, 7, missing);
            ToastMessage::ShowCustom(text);
        }
        return;
    }
    MiscPopup* misc = MiscPopup::Instance();
    if (!misc) {
        eng::Log::Error("SELECT: no unlock confirmation to ask with");
        return;
    }
    misc->ShowPopup(
        MiscPopup::Case::UnlockCocktail,
        [self, index, price] {
            SelectScreenCocktails* s = self.Get();
            MoneyManager* m = MoneyManager::Instance();
            CocktailData* cocktails = CocktailData::Instance();
            CocktailData::Unit* u = cocktails ? cocktails->At(index) : nullptr;
            // Asked again at the answer: a second yes, or a purse emptied meanwhile, pays nothing.
            if (!s || !m || !u || u->GetClass() != CocktailData::Class::BuyLock || m->Currency() < price)
                return;
            {
                // Debit and unlock are made inside one transaction, committed before the event and
                // the sound.
                eng::Store::Transaction paid(eng::Store::Current());
                m->RegisterChange(-price);
                u->SetFree();
                if (eng::Status st = paid.Commit(); !st)
                    eng::Log::Error("SELECT: the unlock could not be stored: {}", st.ErrorMessage());
            }
            AnalyticsManager::Send(AnalyticsManager::Event::UnlockCocktail, std::string("Coins"));
            if (AudioComponent* sound = s->unlockCocktailSound.Get()) sound->Execute();
        },
        {std::to_string(price)});
}

void SelectScreenCocktails::UnlockByAds() {
    if (!currentUnit_) return;
    const int index = m_counter;
    if (!offerRewardedVideo) {
        eng::Log::Warning("SELECT: no rewarded videos in this build; \"{}\" stays locked",
                          currentUnit_->resourceName);
        auto* texts = LoomTools::LoomLocalizationManager::Instance();
        ToastMessage::ShowCustom(texts ? texts->GetLocalText("video_not_ready") : std::string());
        return;
    }
    eng::Ref<SelectScreenCocktails> self(this);
    offerRewardedVideo(VideoOffer::UnlockVideo, {}, [self, index] {
        if (SelectScreenCocktails* s = self.Get()) s->Unlock(index, "Ads");
    });
}

// ---- the page's animation ----

void SelectScreenCocktails::AnimationPrepare() {
    if (eng::Text* t = counterText.Get()) t->node().SetActive(false);
    RecordButtonRests();
    // Gives the first ChangeMainButton an old button to fade; the reset below leaves it at alpha
    // 0, so that fade takes no time.
    currentMainButton = mainButtonDrink;
    for (eng::Button* b :
         {mainButtonDrink.Get(), mainButtonUnlockForCoins.Get(), mainButtonUnlockForADS.Get()})
        MainButtonReset(b, false);
    pendingButton_.Kill();
    if (slide_.IsActive()) slide_.Kill();
    eng::RectTransform* r = root.Get();
    // The slide was killed without the completing flag that Step passes, so the root may stand
    // partway.
    if (r) r->SetAnchoredPosition({0, r->AnchoredPosition().y});
    eng::Image* current = currentCocktail.Get();
    eng::Image* next = nextCocktail.Get();
    if (r && current && next) {
        // Placed from their layout now: the canvas places them only when it draws.
        eng::RectTransform* cr = RectOf(current);
        if (cr) cr->Refresh();
        if (eng::RectTransform* nr = RectOf(next)) nr->Refresh();
        // The step is the distance between the two pictures in the root's own units plus half the
        // current picture's width: a gap of 500 and a width of 200 give 600.
        const eng::Vec2 gap = next->node().Position().xy() - current->node().Position().xy();
        const eng::Vec2 local = r->node().WorldToLocal().ApplyVector(gap);
        rootStepX = std::fabs(local.x) + (cr ? cr->Size().x * 0.5f : 0);
    }
    if (current) current->node().SetActive(false);
}

void SelectScreenCocktails::AnimationGo() {
    CocktailData* cocktails = CocktailData::Instance();
    int stored = 0;
    if (cocktails)
        if (std::optional<int> i = cocktails->StoredCocktailIndex()) stored = *i;
    if (counterMax_ > 0 && stored > counterMax_ - 1) {
        eng::Log::Warning("SELECT: stored \"{}\" {} is past the {} cocktails offered; showing the last",
                          CocktailData::LAST_SELECTED_COCKTAIL, stored, counterMax_);
        stored = counterMax_ - 1;
    }
    // Starts one past the target so that the ordinary step back lands on it: stored 3 sets 4, and
    // Step(-1) shows 3. This sends the entry through the same slide, button and label code as an
    // arrow.
    m_counter = stored + 1;
    PreviousCocktail();
    if (eng::Text* t = counterText.Get()) {
        t->node().SetActive(true);
        t->SetAlpha(0);
        eng::Tween::To(
            t, [t] { return t->GetColor().a; }, [t](float a) { t->SetAlpha(a); }, 1.0f, 0.25f);
    }
}

// Holds until UpdateArrows next runs and sets both arrows from the index again.
void SelectScreenCocktails::AnimationVanish() {
    if (eng::Button* b = prevButton.Get()) b->SetInteractable(false);
    if (eng::Button* b = nextButton.Get()) b->SetInteractable(false);
}
