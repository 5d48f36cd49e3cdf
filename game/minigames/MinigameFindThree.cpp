/*
 * Runs the game as a chain of attempts. PrepareMinigame collects the cards, and StartMinigame
 * calls PrepareAttempt, whose sequence shows the cards, hides them, shows the target and only then
 * attaches the card handlers and starts the clock. From there OnFlip leads to the sound and the
 * locking of cards, while OnFlippedFace leads to the verdict in RegisterAttempt. A wrong verdict
 * either ends the game or comes back to PrepareAttempt, and the running clock serves as the sign
 * that an attempt is still undecided.
 */
#include "game/minigames/MinigameFindThree.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "game/audio/AudioComponent.h"
#include "game/content/BalanceData.h"
#include "game/localization/LoomLocalizationManager.h"

namespace {

std::string Localized(const char* key) {
    LoomTools::LoomLocalizationManager* texts = LoomTools::LoomLocalizationManager::Instance();
    // Without a manager the key itself is shown, so the field is not left blank.
    return texts ? texts->GetLocalText(key) : std::string(key);
}

}  // namespace

std::shared_ptr<eng::Sprite> MinigameFindThree::Picture(int id) const {
    // An id without a picture gives null, which is how a short itemSprites list ends in cards that
    // show nothing.
    if (id < 0 || size_t(id) >= itemSprites.size()) return nullptr;
    return itemSprites[size_t(id)];
}

void MinigameFindThree::SetAttempts(int attempts) {
    m_attempts = attempts;
    if (eng::Text* text = infoAttempts.Get())
        text->SetText(Localized(TEXT_ATTEMPTS) + ": " + std::to_string(m_attempts));
}

void MinigameFindThree::ShowMemorize() {
    if (eng::Text* text = infoTime.Get()) text->SetText(Localized(TEXT_MEMORIZE));
}

void MinigameFindThree::PrepareMinigame() {
    MinigameController::PrepareMinigame();
    ShowMemorize();
    const BalanceData* balance = BalanceData::Instance();
    // Without a balance table the game gives one attempt.
    int attempts = balance ? balance->minigameFindThreeAttempts : 1;
    if (attempts < 1) {
        eng::Log::Warning("FIND THREE: {} attempts per game; the game gives one", attempts);
        attempts = 1;
    }
    SetAttempts(attempts);
    if (itemSprites.size() < size_t(PICTURE_COUNT))
        eng::Log::Error("FIND THREE: {} pictures for {}; the missing ones show nothing", itemSprites.size(),
                        PICTURE_COUNT);

    cardItems.clear();
    if (eng::Node* parent = cardsParent.Get())
        for (size_t i = 0; i < parent->ChildCount(); ++i)
            if (auto* card = parent->Child(i)->GetComponent<CardItem>()) cardItems.emplace_back(card);
    if (cardItems.size() != size_t(CARD_COUNT))
        throw std::logic_error("FindThree minigame requires exactly 9 cards.");
    ClearCallbacks();
    cards.clear();
    for (CardItem* card : Cards()) {
        // -1 equals no dealt picture id, so a card that has not been dealt cannot count as the
        // target.
        cards[card] = -1;
        card->ShowBack();
        card->CanFlip = false;
    }
    // Hidden by scale; PrepareAttempt grows the node to 1 and shrinks it back to 0.
    if (eng::Node* target = targetExample.Get()) target->SetLocalScale({0, 0});
}

void MinigameFindThree::StartMinigame() {
    MinigameController::StartMinigame();
    PrepareAttempt();
}

void MinigameFindThree::PrepareAttempt() {
    targetId = eng::Random::Gameplay().RangeInt(0, PICTURE_COUNT);
    if (eng::Image* image = targetExampleImage.Get()) image->SetSprite(Picture(targetId));
    // A value no attempt uses, so the search clock is always drawn when it starts.
    SetGameTimer(1337);
    SetRunGameTimer(false);
    // Must follow SetGameTimer, which writes 22:17 (1337 seconds) into the same field; this text
    // replaces it.
    ShowMemorize();

    std::vector<CardItem*> order = Cards();
    std::shuffle(order.begin(), order.end(), eng::Random::Gameplay().Generator());
    for (size_t i = 0; i < order.size(); ++i) {
        CardItem* card = order[i];
        // After the shuffle, places 0 to 2 get picture 0, places 3 to 5 picture 1 and places 6 to
        // 8 picture 2, so each picture lands on three random cards.
        const int id = int(i / 3);
        cards[card] = id;
        if (eng::Image* face = card->cardImage.Get()) face->SetSprite(Picture(id));
        // AnimateFlip is used for both directions, so the cards must lie on their backs when an
        // attempt is dealt.
        card->AnimateFlip();
    }

    const BalanceData* balance = BalanceData::Instance();
    const float prepare = float(balance ? balance->minigameFindThreePrepareTime : 0);
    const float search = float(balance ? balance->minigameFindThreeTime : 0);
    eng::Ref<MinigameFindThree> self(this);
    eng::Sequence& s = OwnSequence();
    // The added FLIP_TIME covers the opening turn, so the faces stay up for the full memorising
    // time. With 5 s to memorise and a 0.25 s flip, the cards turn down at 5.25 s, the target
    // starts growing at 5.5 s and play begins at 8.1 s.
    s.AppendInterval(prepare + CardItem::FLIP_TIME).AppendCallback([self] {
        if (MinigameFindThree* m = self.Get())
            for (CardItem* card : m->Cards()) card->AnimateFlip();
    });
    s.AppendInterval(CardItem::FLIP_TIME);
    if (eng::Node* target = targetExample.Get()) {
        s.Append(eng::Tween::Scale(target, 1, TARGET_GROW_TIME).SetEase(eng::Ease::OutBack));
        s.AppendInterval(TARGET_HOLD_TIME);
        s.Append(eng::Tween::Scale(target, 0, TARGET_GROW_TIME).SetEase(eng::Ease::InQuad));
    } else {
        // Keeps the same 2.6 s pause when there is no target node, so play begins at the same
        // moment.
        s.AppendInterval(2 * TARGET_GROW_TIME + TARGET_HOLD_TIME);
    }
    s.AppendCallback([self, search] {
        MinigameFindThree* m = self.Get();
        if (!m) return;
        for (CardItem* card : m->Cards()) {
            card->CanFlip = true;
            card->OnFlip = [self] {
                if (MinigameFindThree* g = self.Get()) g->ReactOnUserFlippedCard();
            };
            card->OnFlippedFace = [self] {
                if (MinigameFindThree* g = self.Get()) g->CheckRevealedCards();
            };
        }
        // The extra 0.99 keeps the first number on screen for almost a full second: 30 becomes
        // 30.99, whose floor is 30. The running clock is also what RegisterAttempt requires before
        // it accepts a verdict.
        m->SetGameTimer(search + 0.99f);
        m->SetRunGameTimer(true);
    });
}

int MinigameFindThree::CardId(const CardItem* card) const {
    auto it = cards.find(card);
    return it == cards.end() ? -1 : it->second;
}

std::vector<CardItem*> MinigameFindThree::Cards() const {
    std::vector<CardItem*> out;
    for (const eng::Ref<CardItem>& ref : cardItems)
        if (CardItem* card = ref.Get()) out.push_back(card);
    return out;
}

std::vector<CardItem*> MinigameFindThree::OpenCards() const {
    std::vector<CardItem*> out;
    for (CardItem* card : Cards())
        if (card->IsRevealed() || card->IsRevealing()) out.push_back(card);
    return out;
}

std::vector<CardItem*> MinigameFindThree::ShownCards() const {
    std::vector<CardItem*> out;
    for (CardItem* card : Cards())
        if (card->IsRevealed() && !card->IsRevealing()) out.push_back(card);
    return out;
}

void MinigameFindThree::ClearCallbacks() {
    for (CardItem* card : Cards()) {
        card->OnFlip = nullptr;
        card->OnFlippedFace = nullptr;
        card->OnFlippedBack = nullptr;
    }
}

void MinigameFindThree::ReactOnUserFlippedCard() {
    if (!IsActive()) return;
    const std::vector<CardItem*> open = OpenCards();
    const bool wrong =
        std::any_of(open.begin(), open.end(), [this](const CardItem* c) { return CardId(c) != targetId; });
    PlaySound(wrong ? cardFlipWrong : cardFlipCorrect);
    // A third open card locks the board even when all three are right, so a fourth cannot be
    // turned before the verdict.
    if (wrong || open.size() > 2)
        for (CardItem* card : Cards()) card->CanFlip = false;
}

void MinigameFindThree::CheckRevealedCards() {
    if (!IsActive()) return;
    const std::vector<CardItem*> shown = ShownCards();
    // With target 1, shown ids {1, 1} decide nothing, {1, 1, 1} win and {1, 0} cost an attempt at
    // once.
    const bool wrong =
        std::any_of(shown.begin(), shown.end(), [this](const CardItem* c) { return CardId(c) != targetId; });
    if (wrong)
        RegisterAttempt(false);
    else if (shown.size() == 3)
        RegisterAttempt(true);
}

void MinigameFindThree::RegisterAttempt(bool won) {
    // The first verdict stops the clock, so a second card that finishes turning later, or one that
    // lands after time ran out, changes nothing.
    if (!RunGameTimer()) return;
    SetRunGameTimer(false);
    if (won) {
        WinCurrentMinigame();
        return;
    }
    SetAttempts(m_attempts - 1);
    eng::Log::Info("FIND THREE: a wrong card; {} attempts left", m_attempts);
    // Detached before the cards turn back, so those turns cannot reach the handlers of the attempt
    // that just ended.
    ClearCallbacks();
    eng::Ref<MinigameFindThree> self(this);
    OwnSequence().AppendInterval(LOST_ATTEMPT_DELAY).AppendCallback([self] {
        MinigameFindThree* m = self.Get();
        if (!m) return;
        // Counted down from a positive number, so a broken count can never deal for ever.
        if (m->Attempts() <= 0) {
            m->LoseCurrentMinigame();
            return;
        }
        for (CardItem* card : m->Cards())
            if (card->IsRevealed()) card->AnimateFlip();
        m->OwnSequence().AppendInterval(CardItem::FLIP_TIME).AppendCallback([self] {
            MinigameFindThree* g = self.Get();
            if (!g) return;
            // Puts every card on its back, whatever state its turn was in, because
            // PrepareAttempt's flip has to bring the faces up.
            for (CardItem* card : g->Cards()) card->ShowBack();
            g->PrepareAttempt();
        });
    });
}
