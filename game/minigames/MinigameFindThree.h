#pragma once
// Find the three: nine cards show three pictures, three cards each, for a moment; they turn face
// down, the target picture pops up, and the player must turn up the three cards with it before
// the clock runs out. A wrong card costs an attempt and deals the cards anew; running out of
// attempts or of time loses.
//
// An attempt's timeline from the deal: the cards turn face up; after the balance table's
// memorising time + 0.25 s they turn face down; 0.25 s later the target grows in (0.3 s), stays
// 2 s and shrinks away (0.3 s); then the cards can be turned and the clock runs at the full time.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "game/bar/CardItem.h"
#include "game/minigames/MinigameController.h"

class AudioComponent;

class MinigameFindThree : public MinigameController {
public:
    static constexpr int CARD_COUNT = 9;
    static constexpr int PICTURE_COUNT = 3;
    static constexpr float TARGET_GROW_TIME = 0.3f;
    static constexpr float TARGET_HOLD_TIME = 2.0f;
    // From a wrong card face up to the board turning back (or the game lost).
    static constexpr float LOST_ATTEMPT_DELAY = 0.5f;
    // The clock field's text while the cards are shown.
    static constexpr const char* TEXT_MEMORIZE = "memorize";
    static constexpr const char* TEXT_ATTEMPTS = "attempts";

    // At least three pictures; the first three are dealt.
    std::vector<std::shared_ptr<eng::Sprite>> itemSprites;
    eng::Ref<eng::Text> infoAttempts;
    // The node whose 9 children are the cards.
    eng::Ref<eng::Node> cardsParent;
    // What pops up to show the target, and its picture.
    eng::Ref<eng::Node> targetExample;
    eng::Ref<eng::Image> targetExampleImage;
    eng::Ref<AudioComponent> cardFlipCorrect, cardFlipWrong;

    std::vector<eng::Ref<CardItem>> cardItems;
    // Each card's picture id (0 ... 2; -1 before the first deal).
    std::map<const CardItem*, int> cards;

    // Clears the board (every card on its back, not flippable); a board without exactly 9 cards
    // is a scene bug: std::logic_error.
    void PrepareMinigame() override;
    // Deals the first attempt.
    void StartMinigame() override;

    int Attempts() const { return m_attempts; }
    int TargetId() const { return targetId; }
    int CardId(const CardItem* card) const;

private:
    void SetAttempts(int attempts);
    void ShowMemorize();
    void PrepareAttempt();
    void ReactOnUserFlippedCard();
    void CheckRevealedCards();
    void RegisterAttempt(bool won);
    std::shared_ptr<eng::Sprite> Picture(int id) const;
    std::vector<CardItem*> Cards() const;
    std::vector<CardItem*> OpenCards() const;
    std::vector<CardItem*> ShownCards() const;
    void ClearCallbacks();

    int targetId = 0;
    int m_attempts = 0;
};
