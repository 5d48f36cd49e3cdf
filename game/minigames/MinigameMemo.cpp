/*
 * Plays a pairs game on one deal that lasts until every card is matched or time runs out.
 * PrepareMinigame collects and deals the cards and attaches their handlers but leaves them locked;
 * StartMinigame unlocks them and starts the clock. Each turn is handled twice: OnFlip picks the
 * sound and locks the board on a mismatch, and OnFlippedFace either queues the turning back or
 * checks for the win. No list of matched pairs is kept; WithoutPartner works it out from the cards
 * that are face up.
 */
#include "game/minigames/MinigameMemo.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "game/audio/AudioComponent.h"
#include "game/content/BalanceData.h"
#include "game/content/IDataUnit.h"
#include "game/minigames/MinigameRules.h"

std::vector<std::shared_ptr<eng::Sprite>> MinigameMemo::DealPictures() const {
    std::vector<std::shared_ptr<eng::Sprite>> pictures;
    if (pictureSource) {
        pictures = pictureSource();
    } else {
        for (LockableDataUnit* unit : MemoPictureUnits()) pictures.push_back(LoadUnitPicture(*unit));
    }
    // Shuffled before the cut, so a larger set gives a random choice of pictures each game. A
    // smaller set is returned as it is, and the caller copes with the shortage.
    std::shuffle(pictures.begin(), pictures.end(), eng::Random::Gameplay().Generator());
    if (pictures.size() > size_t(PAIR_COUNT)) pictures.resize(size_t(PAIR_COUNT));
    return pictures;
}

void MinigameMemo::PrepareMinigame() {
    MinigameController::PrepareMinigame();
    const BalanceData* balance = BalanceData::Instance();
    // The extra 0.99 shows the full time for nearly a second: 60 becomes 60.99 and reads 01:00.
    // The base has stopped the clock, so it stands still until StartMinigame.
    SetGameTimer(float(balance ? balance->minigameMemoTime : 0) + 0.99f);

    cardItems.clear();
    if (eng::Node* parent = cardsParent.Get())
        for (size_t i = 0; i < parent->ChildCount(); ++i)
            if (auto* card = parent->Child(i)->GetComponent<CardItem>()) cardItems.emplace_back(card);
    if (cardItems.size() != size_t(CARD_COUNT))
        throw std::logic_error("Memo minigame requires exactly 16 cards.");

    const std::vector<std::shared_ptr<eng::Sprite>> pictures = DealPictures();
    if (pictures.size() < size_t(PAIR_COUNT))
        eng::Log::Warning("MEMO: {} pictures for {} pairs; pairs share pictures", pictures.size(),
                          PAIR_COUNT);

    std::vector<CardItem*> order = Cards();
    std::shuffle(order.begin(), order.end(), eng::Random::Gameplay().Generator());
    cards.clear();
    eng::Ref<MinigameMemo> self(this);
    for (size_t i = 0; i < order.size(); ++i) {
        CardItem* card = order[i];
        // Neighbours in the shuffled order form a pair: places 0 and 1 are pair 0, places 2 and 3
        // pair 1, up to pair 7 for places 14 and 15.
        const int pair = int(i / 2);
        cards[card] = pair;
        // With three pictures, pair 4 takes picture 1 (4 % 3). The empty list is tested first
        // because a remainder by zero is undefined.
        if (eng::Image* face = card->cardImage.Get())
            face->SetSprite(pictures.empty() ? nullptr : pictures[size_t(pair) % pictures.size()]);
        card->ShowBack();
        card->CanFlip = false;
        card->OnFlip = [self] {
            if (MinigameMemo* m = self.Get()) m->ReactOnUserFlippedCard();
        };
        card->OnFlippedFace = [self] {
            if (MinigameMemo* m = self.Get()) m->CheckRevealedCards();
        };
        card->OnFlippedBack = nullptr;
    }
}

void MinigameMemo::StartMinigame() {
    MinigameController::StartMinigame();
    SetRunGameTimer(true);
    for (CardItem* card : Cards()) card->CanFlip = true;
}

int MinigameMemo::PairId(const CardItem* card) const {
    auto it = cards.find(card);
    return it == cards.end() ? -1 : it->second;
}

std::vector<CardItem*> MinigameMemo::Cards() const {
    std::vector<CardItem*> out;
    for (const eng::Ref<CardItem>& ref : cardItems)
        if (CardItem* card = ref.Get()) out.push_back(card);
    return out;
}

std::vector<CardItem*> MinigameMemo::OpenCards() const {
    std::vector<CardItem*> out;
    for (CardItem* card : Cards())
        if (card->IsRevealed() || card->IsRevealing()) out.push_back(card);
    return out;
}

std::vector<CardItem*> MinigameMemo::ShownCards() const {
    std::vector<CardItem*> out;
    for (CardItem* card : Cards())
        if (card->IsRevealed() && !card->IsRevealing()) out.push_back(card);
    return out;
}

std::vector<CardItem*> MinigameMemo::WithoutPartner(const std::vector<CardItem*>& among) const {
    std::map<int, int> count;
    // Counts cards per pair number and keeps those counted once: pairs {2, 2, 5} leave just the
    // card of pair 5.
    for (CardItem* card : among) ++count[PairId(card)];
    std::vector<CardItem*> out;
    for (CardItem* card : among)
        if (count[PairId(card)] == 1) out.push_back(card);
    return out;
}

void MinigameMemo::ReactOnUserFlippedCard() {
    // A card still turning when the game was left says nothing to it.
    if (!IsActive()) return;
    const std::vector<CardItem*> open = OpenCards();
    // An even number of open cards means a try is complete. Pairs {2, 2, 5} are odd and merely
    // wait for a second card, {2, 2, 5, 5} match, and {2, 2, 5, 3} lock the board until the cards
    // have turned back.
    if (open.size() % 2 == 0 && !WithoutPartner(open).empty()) {
        PlaySound(cardFlipWrong);
        for (CardItem* card : Cards()) card->CanFlip = false;
    } else {
        PlaySound(cardFlipCorrect);
    }
}

void MinigameMemo::CheckRevealedCards() {
    if (!IsActive()) return;
    const std::vector<CardItem*> shown = ShownCards();
    if (shown.size() % 2 == 1) return;  // the try's second card is still turning
    if (!WithoutPartner(shown).empty()) {
        eng::Ref<MinigameMemo> self(this);
        OwnSequence()
            .AppendInterval(MISMATCH_DELAY)
            .AppendCallback([self] {
                MinigameMemo* m = self.Get();
                if (!m) return;
                // The unmatched cards are looked up when the step runs, not when it is queued, so
                // no card pointers are held across the delay.
                for (CardItem* card : m->WithoutPartner(m->ShownCards())) card->AnimateFlip();
            })
            .AppendInterval(CardItem::FLIP_TIME)
            .AppendCallback([self] {
                MinigameMemo* m = self.Get();
                if (!m) return;
                // Any unmatched card that still counts as shown after the flip time is put on its
                // back before the board is unlocked.
                for (CardItem* card : m->WithoutPartner(m->ShownCards())) card->ShowBack();
                // Only cards that are not open are unlocked, so matched pairs stay face up and out
                // of play.
                for (CardItem* card : m->Cards())
                    if (!card->IsRevealed() && !card->IsRevealing()) card->CanFlip = true;
            });
        return;
    }
    // No card lacks a partner at this point, so a full count means every pair is found. A clock
    // that has already stopped bars a late win.
    if (shown.size() == size_t(CARD_COUNT) && RunGameTimer()) {
        SetRunGameTimer(false);
        WinCurrentMinigame();
    }
}
