/*
 * Leads one minigame episode from the finished drink to the exit event: offer, acceptance, play,
 * result and the way back to the bar. The phase field guards each step, so late taps, window
 * callbacks and repeated results fall through without effect. Accepting settles the reward,
 * prepares the game and then chains the windows, with the game starting at the end of that chain.
 * The game reports back through OnResult, and both hide functions finish by restoring the screen
 * and raising the exit.
 */
#include "game/minigames/MinigamesManager.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "game/ads/AdsController.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/content/BalanceData.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"
#include "game/progress/view/MoneyManager.h"
#include "game/progress/view/QuestManager.h"
#include "game/screens/PlayScreenTweens.h"

namespace {

// A window without an animation cannot be asked whether it is showing, so it is hidden in any
// case.
void Hide(const eng::Ref<PopupView>& popup) {
    PopupView* view = popup.Get();
    if (!view) return;
    PopupAnimation* anim = view->animation.Get();
    // A window that is not out (or already on its way out) is left alone.
    if (anim && !anim->IsShowing()) return;
    view->Hide();
}

void SetActive(const eng::Ref<eng::Node>& node, bool on) {
    if (eng::Node* n = node.Get()) n->SetActive(on);
}

const char* Name(MinigameInfo::MinigameType type) {
    switch (type) {
        case MinigameInfo::MinigameType::FindThree:
            return "FindThree";
        case MinigameInfo::MinigameType::Memo:
            return "Memo";
        case MinigameInfo::MinigameType::Puzzle:
            return "Puzzle";
        case MinigameInfo::MinigameType::Spin:
            return "Spin";
        case MinigameInfo::MinigameType::Undefined:
            break;
    }
    return "Undefined";
}

}  // namespace

MinigamesManager* MinigamesManager::Instance() {
    static eng::InstanceLookup<MinigamesManager> lookup;
    return lookup.Get();
}

// Built on first use and then kept, so the periods are those the balance table held at that
// moment.
MinigameSchedule& MinigamesManager::Schedule() {
    if (!schedule_) schedule_.emplace(MinigameSchedule::PeriodsFrom(BalanceData::Instance()));
    return *schedule_;
}

// Null while nothing has been picked. The index is not cleared when an episode ends, so it still
// names the last game offered.
const MinigameInfo* MinigamesManager::CurrentMinigame() const {
    if (current_ < 0 || size_t(current_) >= minigamesInfo.size()) return nullptr;
    return &minigamesInfo[size_t(current_)];
}

// A request that leads to no offer raises the exit at once, so the caller can go on; one that does
// leads there later through a hide function. A request during an open episode raises nothing of
// its own.
void MinigamesManager::OfferMinigame() {
    if (phase_ != Phase::Idle) {
        // The episode under way ends with its own exit.
        eng::Log::Warning("MINIGAMES: a minigame was asked for while one is open; ignored");
        return;
    }
    if (minigamesInfo.empty()) {
        eng::Log::Error("MINIGAMES: no minigames in the scene; none is offered");
        RaiseExit();
        return;
    }
    // The drink is registered before the forced game is looked at, so the stored counters advance
    // even when an offer comes regardless of them.
    const bool due = Schedule().RegisterRequest();
    if (!due && forcedMinigame == MinigameType::Undefined) {
        RaiseExit();
        return;
    }
    ShowOfferPopup();
}

// Returns an index into minigamesInfo. The first entry of the forced type wins; if there is none,
// the provider chooses, and it is kept from one offer to the next.
int MinigamesManager::PickMinigame() {
    if (forcedMinigame != MinigameType::Undefined) {
        for (size_t i = 0; i < minigamesInfo.size(); ++i)
            if (minigamesInfo[i].type == forcedMinigame) return int(i);
        eng::Log::Warning("MINIGAMES: the forced minigame {} is not in the scene", int(forcedMinigame));
    }
    if (!minigameProvider_) minigameProvider_.emplace(minigamesInfo);
    return minigameProvider_->NextIndex();
}

void MinigamesManager::ShowOfferPopup() {
    phase_ = Phase::Offer;
    escapeAction_ = EscapeAction::HideOffer;
    // Joining before the offer window is shown puts the manager beneath it on the back-key stack,
    // which the order of hiding relies on.
    Escape::Connect(this);
    current_ = PickMinigame();
    eng::Log::Info("MINIGAMES: offering {}", Name(minigamesInfo[size_t(current_)].type));
    for (size_t i = 0; i < minigamesInfo.size(); ++i) {
        // Every entry is switched, on or off, so the picture and game group of the previous offer
        // disappear.
        const bool on = int(i) == current_;
        SetActive(minigamesInfo[i].offerImage, on);
        SetActive(minigamesInfo[i].gameGroup, on);
    }
    if (PopupView* offer = offerPopupView.Get()) offer->Show();
    if (PlayScreenTweens* tweens = PlayScreenTweens::Instance()) tweens->HideRoots(this);
}

// The offer window goes first, then the game window comes, and the game starts when that has been
// shown. Phase Accepted covers this whole stretch: leaving in the middle sets Idle, and the
// callbacks still to come then do nothing. Where a window is missing, the next step runs directly.
void MinigamesManager::AcceptGameOffer() {
    if (phase_ != Phase::Offer) return;
    phase_ = Phase::Accepted;
    escapeAction_ = EscapeAction::HideMinigame;
    // Must come before PrepareMinigame, because the puzzle builds its pieces from the prize's
    // picture.
    DefineReward();
    const MinigameInfo* info = CurrentMinigame();
    MinigameController* game = info ? info->controller.Get() : nullptr;
    if (game) {
        eng::Ref<MinigamesManager> self(this);
        game->OnResult = [self](bool won) {
            if (MinigamesManager* m = self.Get()) won ? m->WinCurrentMinigame() : m->LoseCurrentMinigame();
        };
        game->PrepareMinigame();
    } else {
        eng::Log::Error("MINIGAMES: the offered minigame has no game; it cannot be played");
    }
    eng::Ref<MinigamesManager> self(this);
    auto showGame = [self] {
        MinigamesManager* m = self.Get();
        // The back key may have ended the episode while the offer was going.
        if (!m || m->phase_ != Phase::Accepted || !Escape::IsConnected(m)) return;
        auto start = [self] {
            // Checked again here, since the player can also leave while the game window is
            // opening.
            MinigamesManager* mm = self.Get();
            if (!mm || mm->phase_ != Phase::Accepted) return;
            // Set before the game starts, because a result is accepted only in phase Playing.
            mm->phase_ = Phase::Playing;
            eng::Log::Info("MINIGAMES: the game starts");
            const MinigameInfo* current = mm->CurrentMinigame();
            if (MinigameController* g = current ? current->controller.Get() : nullptr) g->StartMinigame();
        };
        if (PopupView* window = m->minigamePopupView.Get())
            window->Show(start);
        else
            start();
    };
    if (PopupView* offer = offerPopupView.Get())
        offer->Hide(showGame);
    else
        showGame();
    AnalyticsManager::Send(AnalyticsManager::Event::AcceptMinigame);
}

void MinigamesManager::ShowAdOnClose() {
    if (AdsController* ads = AdsController::Instance())
        ads->ShowEvent(AdsController::AdsEvent::SceneAndPopup);
}

// The button's way out: it adds the ad and the analytics event, then joins the path the back key
// takes. The phase is checked here too, so a second tap shows no second ad.
void MinigamesManager::ClickHideOfferPopup() {
    if (phase_ != Phase::Offer) return;
    ShowAdOnClose();
    AnalyticsManager::Send(AnalyticsManager::Event::ClickMinigameLater);
    HideOfferPopup();
}

void MinigamesManager::HideOfferPopup() {
    if (phase_ != Phase::Offer) return;
    // Idle is set before the windows are touched, so anything they call back finds the episode
    // over, and a repeated call stops at the check above.
    phase_ = Phase::Idle;
    escapeAction_ = EscapeAction::None;
    // The window first: it lies above the manager on the back-key stack.
    Hide(offerPopupView);
    Escape::Disconnect(this);
    if (PlayScreenTweens* tweens = PlayScreenTweens::Instance()) tweens->ResetRoots(this);
    RaiseExit();
}

// Allowed from acceptance to the result, so the same button closes a game that is opening, running
// or finished.
void MinigamesManager::ClickHideCurrentMinigame() {
    if (phase_ != Phase::Accepted && phase_ != Phase::Playing && phase_ != Phase::Result) return;
    ShowAdOnClose();
    HideCurrentMinigame();
}

void MinigamesManager::HideCurrentMinigame() {
    if (phase_ != Phase::Accepted && phase_ != Phase::Playing && phase_ != Phase::Result) return;
    phase_ = Phase::Idle;
    escapeAction_ = EscapeAction::None;
    // From the top down, so each window leaves the back-key stack before the manager does.
    Hide(defeatPopupView);
    Hide(victoryPopupView);
    Hide(minigamePopupView);
    Hide(offerPopupView);
    Escape::Disconnect(this);
    // Works after the phase has gone back to Idle because current_ still names the game that was
    // open.
    if (const MinigameInfo* info = CurrentMinigame())
        if (MinigameController* game = info->controller.Get()) game->ExitMinigame();
    if (PlayScreenTweens* tweens = PlayScreenTweens::Instance()) tweens->ResetRoots(this);
    // Raised last: phase, windows and screen are already back, so a listener may ask for the next
    // minigame at once without being refused.
    RaiseExit();
}

// The back key uses the same hide functions as the buttons but skips the ad.
void MinigamesManager::RunEscapeAction() {
    switch (escapeAction_) {
        case EscapeAction::HideOffer:
            HideOfferPopup();
            break;
        case EscapeAction::HideMinigame:
            HideCurrentMinigame();
            break;
        case EscapeAction::None:
            break;
    }
}

// Null stands for coins, and it comes about in two ways: the coming win falls on the coin period,
// or no candidate is locked. With a period of 3 and 2 wins so far, the next win pays coins.
// Without a balance table the period is 1, so each win does.
void MinigamesManager::DefineReward() {
    victoryReward_ = nullptr;
    const BalanceData* balance = BalanceData::Instance();
    const int32_t period = balance ? balance->rewardCoinsForMinigamePeriod : 1;
    if (MinigameWinPaysCoins(Schedule().WinsAmount(), period)) return;
    victoryReward_ = PickLockedReward(RewardCandidates(), eng::Random::Gameplay());
}

// Only a running game can be won, so a second report neither counts nor pays again. Raising the
// win count here does not change the prize, which was fixed when the offer was accepted.
void MinigamesManager::WinCurrentMinigame() {
    if (phase_ != Phase::Playing) return;
    phase_ = Phase::Result;
    eng::Log::Info("MINIGAMES: won");
    Schedule().RegisterWin();
    PayReward();
    if (PopupView* victory = victoryPopupView.Get()) victory->Show();
    QuestManager::Count(QuestType::Minigames);
}

// Pays either the item or the coins, and each branch switches off the other's display, because the
// same victory window serves both.
void MinigamesManager::PayReward() {
    eng::Image* item = winItemImage.Get();
    if (LockableDataUnit* unit = victoryReward_) {
        if (item) {
            item->SetSprite(LoadUnitPicture(*unit));
            item->node().SetActive(true);
        }
        SetActive(winCoinsGroup, false);
        // The unit itself is unlocked, so the next reward draw no longer finds it among the locked
        // ones.
        unit->SetIsLocked(false);
        if (IngredientData* ingredients = IngredientData::Instance()) ingredients->UnlockForAnalytics(unit);
        if (dynamic_cast<StickerData::Unit*>(unit))
            AnalyticsManager::Send(AnalyticsManager::Event::UnlockSticker);
        return;
    }
    const BalanceData* balance = BalanceData::Instance();
    const int coins = balance ? balance->rewardCoinsForMinigame : 0;
    if (item) item->node().SetActive(false);
    SetActive(winCoinsGroup, true);
    if (eng::Text* text = winCoinsText.Get()) text->SetText(std::to_string(coins));
    if (MoneyManager* money = MoneyManager::Instance()) {
        money->RegisterChange(coins);
    } else {
        CoinBalance purse;  // no coin label on this screen: the stored balance still grows
        purse.RegisterChange(coins);
    }
}

// A loss pays nothing and leaves the win count alone, so the coin period does not move on.
void MinigamesManager::LoseCurrentMinigame() {
    if (phase_ != Phase::Playing) return;
    phase_ = Phase::Result;
    eng::Log::Info("MINIGAMES: lost");
    if (PopupView* defeat = defeatPopupView.Get()) defeat->Show();
}

void MinigamesManager::RaiseExit() {
    eng::Log::Info("MINIGAMES: the episode is over");
    OnMinigameExit.Emit();
}

// The games hold a callback into this manager; clearing it keeps a game that outlives the manager
// from calling it.
void MinigamesManager::OnDestroy() {
    EscapeBehaviour::OnDestroy();
    for (MinigameInfo& info : minigamesInfo)
        if (MinigameController* game = info.controller.Get()) game->OnResult = nullptr;
}
