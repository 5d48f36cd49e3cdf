#pragma once
// The memory game: 16 face-down cards hide 8 pairs of pictures (the chosen cocktail's fruits and
// ices, and the regular stickers); the player turns two at a time and must find every pair before
// the clock runs out. Cards pair by id, so when the catalogs give fewer than 8 pictures some
// pairs share a picture (logged) and the game still plays.
//
// After a mismatch the board is locked from the tap on the second card until 0.35 s after it has
// turned face up (0.1 s, then both turn back); after a match the player goes on at once.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "game/bar/CardItem.h"
#include "game/minigames/MinigameController.h"

class AudioComponent;

class MinigameMemo : public MinigameController {
public:
    static constexpr int CARD_COUNT = 16;
    static constexpr int PAIR_COUNT = CARD_COUNT / 2;
    // From a mismatched second card face up to both turning back.
    static constexpr float MISMATCH_DELAY = 0.1f;

    // The node whose 16 children are the cards.
    eng::Ref<eng::Node> cardsParent;
    eng::Ref<AudioComponent> cardFlipCorrect, cardFlipWrong;
    // The pictures to deal from, in no particular order; the catalogs' when unset.
    std::function<std::vector<std::shared_ptr<eng::Sprite>>()> pictureSource;

    // The cards in child order, and each card's pair id (0 ... 7).
    std::vector<eng::Ref<CardItem>> cardItems;
    std::map<const CardItem*, int> cards;

    // Deals a fresh board: every card on its back and not flippable, the clock shown and stopped.
    // A board without exactly 16 cards is a scene bug: std::logic_error.
    void PrepareMinigame() override;
    // The clock runs and every card can be turned.
    void StartMinigame() override;

    // The pair id of a card, or -1.
    int PairId(const CardItem* card) const;

private:
    std::vector<std::shared_ptr<eng::Sprite>> DealPictures() const;
    std::vector<CardItem*> Cards() const;
    // Cards turning face up or face up.
    std::vector<CardItem*> OpenCards() const;
    // Cards face up and still.
    std::vector<CardItem*> ShownCards() const;
    // Of `among`, those whose partner is not among them.
    std::vector<CardItem*> WithoutPartner(const std::vector<CardItem*>& among) const;
    void ReactOnUserFlippedCard();
    void CheckRevealedCards();
};
