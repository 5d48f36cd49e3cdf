#pragma once
// After every finished drink the play screen asks for a minigame. The manager counts the drink,
// and when the wait is over offers one of its minigames in the offer window; an accepted offer
// chooses the prize, opens the minigame window and starts the game; a win pays (an item, or
// coins every few wins) and shows the victory window, a loss the defeat window. Every episode,
// whatever happens in it, ends with exactly one OnMinigameExit.
//
// An episode runs through phases, and an action that does not belong to the current phase (a
// second click on play, a close button and the back key in one frame, a result reported by a
// game that was already left) is ignored:
//   Idle -> Offer (offer window) -> Accepted (offer hiding, minigame window coming) -> Playing
//        -> Result (victory or defeat window over the board) -> Idle
// Offer and every later phase may go back to Idle at once (declined, closed, the back key).
//
// While an episode is open the manager is on the back-key stack with its windows above it. They
// are hidden from the top down before the manager leaves the stack, so no entry of an episode
// stays behind to raise a second exit.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/foundation/PseudoRandom.h"
#include "game/minigames/MinigameController.h"
#include "game/minigames/MinigameRules.h"
#include "game/screens/EscapeBehaviour.h"
#include "game/screens/PopupView.h"

class LockableDataUnit;

struct MinigameInfo {
    enum class MinigameType { Undefined = 0, FindThree = 1, Memo = 2, Puzzle = 3, Spin = 4 };

    MinigameType type = MinigameType::Undefined;
    // This game's picture in the offer window, and its board in the minigame window.
    eng::Ref<eng::Node> offerImage;
    eng::Ref<eng::Node> gameGroup;
    eng::Ref<MinigameController> controller;
};

class MinigamesManager : public EscapeBehaviour {
public:
    using MinigameType = MinigameInfo::MinigameType;
    enum class Phase { Idle, Offer, Accepted, Playing, Result };

    MinigamesManager() { escapeReaction = EscapeReaction::Virtual; }

    static MinigamesManager* Instance();

    eng::Ref<PopupView> offerPopupView, minigamePopupView, victoryPopupView, defeatPopupView;
    // The games in the scene's order; set before the first offer.
    std::vector<MinigameInfo> minigamesInfo;
    // The victory window's prize: the item's picture, or the coin group with its amount.
    eng::Ref<eng::Image> winItemImage;
    eng::Ref<eng::Node> winCoinsGroup;
    eng::Ref<eng::Text> winCoinsText;
    // A developer's choice: while set (not Undefined), every drink offers this game.
    MinigameType forcedMinigame = MinigameType::Undefined;

    // Raised once at the end of every episode.
    eng::Signal<> OnMinigameExit;

    // A drink is finished: offer a game when its wait is over, else end the episode at once.
    void OfferMinigame();
    // The offer window's play button.
    void AcceptGameOffer();
    // The offer window's later button: an ad may show, then the offer is hidden.
    void ClickHideOfferPopup();
    // The close buttons of the minigame, victory and defeat windows: an ad may show, then the
    // episode ends (a game still running is abandoned: no prize, no penalty).
    void ClickHideCurrentMinigame();
    // Reported by the current game (through its OnResult).
    void WinCurrentMinigame();
    void LoseCurrentMinigame();
    // What the back key does now (the windows of an episode pass their key on to this).
    void RunEscapeAction();

    Phase CurrentPhase() const { return phase_; }
    // The game of the current (or last) episode; null before the first offer.
    const MinigameInfo* CurrentMinigame() const;
    // The item the current game pays, or null for coins.
    LockableDataUnit* VictoryReward() const { return victoryReward_; }
    // The stored counters and the wait (read on first use).
    MinigameSchedule& Schedule();

protected:
    void OnEscape() override { RunEscapeAction(); }
    void OnDestroy() override;

private:
    enum class EscapeAction { None, HideOffer, HideMinigame };

    void ShowOfferPopup();
    void HideOfferPopup();
    void HideCurrentMinigame();
    void DefineReward();
    void PayReward();
    int PickMinigame();
    void RaiseExit();
    void ShowAdOnClose();

    Phase phase_ = Phase::Idle;
    EscapeAction escapeAction_ = EscapeAction::None;
    std::optional<MinigameSchedule> schedule_;
    std::optional<PseudoRandom<std::vector<MinigameInfo>>> minigameProvider_;
    int current_ = -1;
    LockableDataUnit* victoryReward_ = nullptr;
};
