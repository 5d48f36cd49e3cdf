// The memo and find-three boards as the play screen builds them, played card by card on a
// hand-advanced clock: the deal, the locks after a wrong card and when they lift, the win, the
// timelines of an attempt, and what a game left half-way leaves behind.
#include <map>
#include <set>

#include "tests/minigames/MinigameRig.h"

using minigametest::MinigameRig;
using Phase = MinigamesManager::Phase;
using Type = MinigameInfo::MinigameType;

namespace {

class Boards : public MinigameRig {
protected:
    Boards() { Open(); }

    std::vector<CardItem*> Cards(const std::vector<eng::Ref<CardItem>>& refs) {
        std::vector<CardItem*> out;
        for (const auto& r : refs) out.push_back(r.Get());
        return out;
    }
    // The two cards of each memo pair.
    std::map<int, std::vector<CardItem*>> Pairs() {
        std::map<int, std::vector<CardItem*>> pairs;
        for (CardItem* card : Cards(Memo()->cardItems)) pairs[Memo()->PairId(card)].push_back(card);
        return pairs;
    }
    static int Flippable(const std::vector<CardItem*>& cards) {
        int n = 0;
        for (CardItem* c : cards) n += c->CanFlip ? 1 : 0;
        return n;
    }
    static int FaceUp(const std::vector<CardItem*>& cards) {
        int n = 0;
        for (CardItem* c : cards) n += c->IsRevealed() ? 1 : 0;
        return n;
    }
    // Cards of find-three showing the target, and the others.
    std::vector<CardItem*> FindThreeCards(bool target) {
        std::vector<CardItem*> out;
        MinigameFindThree* game = FindThree();
        for (CardItem* card : Cards(game->cardItems))
            if ((game->CardId(card) == game->TargetId()) == target) out.push_back(card);
        return out;
    }
};

}  // namespace

TEST_F(Boards, MemoDealsEightPairsFaceDownAndSharesPicturesWhenTheCatalogsHaveFewer) {
    manager->forcedMinigame = Type::Memo;
    manager->OfferMinigame();
    Advance(0.3f);
    Press("Play Button");
    MinigameMemo* memo = Memo();
    const std::vector<CardItem*> cards = Cards(memo->cardItems);
    ASSERT_EQ(cards.size(), 16u);
    EXPECT_EQ(Flippable(cards), 0) << "prepared, not started";
    EXPECT_EQ(memo->infoTime.Get()->GetText(), "00:30");
    const auto pairs = Pairs();
    ASSERT_EQ(pairs.size(), 8u);
    std::set<const eng::Sprite*> pictures;
    for (const auto& [id, two] : pairs) {
        ASSERT_EQ(two.size(), 2u) << id;
        EXPECT_EQ(two[0]->cardImage.Get()->GetSprite(), two[1]->cardImage.Get()->GetSprite()) << id;
        EXPECT_NE(two[0]->cardImage.Get()->GetSprite(), nullptr);
        pictures.insert(two[0]->cardImage.Get()->GetSprite().get());
    }
    EXPECT_EQ(pictures.size(), 6u) << "lime, kiwi, ice and three stickers";
    EXPECT_TRUE(log.Contains("MEMO: 6 pictures for 8 pairs"));
    EXPECT_EQ(FaceUp(cards), 0);
    Advance(0.6f);
    EXPECT_EQ(Flippable(cards), 16);
}

TEST_F(Boards, AMemoMismatchLocksTheBoardUntilBothCardsAreBack) {
    PlayGame(Type::Memo);
    const std::vector<CardItem*> cards = Cards(Memo()->cardItems);
    auto pairs = Pairs();
    CardItem* a = pairs[0][0];
    CardItem* b = pairs[1][0];
    a->Flip();
    Advance(0.1f);
    EXPECT_EQ(Flippable(cards), 15) << "a first card locks only itself";
    b->Flip();
    EXPECT_EQ(Flippable(cards), 0) << "a wrong second card locks the board at the tap";
    struct Row {
        float advance;  // from the tap on the second card
        int faceUp;
        int flippable;
    };
    // b shows its face from 0.125 s and stands at 0.25 s; 0.1 s later both turn back (edge-on at
    // 0.475 s); all are free at 0.6 s.
    const Row rows[] = {{0.1f, 1, 0}, {0.2f, 2, 0},   {0.45f, 2, 0},
                        {0.5f, 0, 0}, {0.575f, 0, 0}, {0.625f, 0, 16}};
    float t = 0;
    for (const Row& row : rows) {
        Advance(row.advance - t);
        t = row.advance;
        EXPECT_EQ(FaceUp(cards), row.faceUp) << row.advance;
        EXPECT_EQ(Flippable(cards), row.flippable) << row.advance;
    }
}

TEST_F(Boards, AMemoMatchLetsThePlayerGoOnAndAllPairsWinOnce) {
    PlayGame(Type::Memo);
    const std::vector<CardItem*> cards = Cards(Memo()->cardItems);
    auto pairs = Pairs();
    pairs[0][0]->Flip();
    Advance(0.3f);
    pairs[0][1]->Flip();
    // The next try's first card while the partner is still turning.
    pairs[1][0]->Flip();
    EXPECT_TRUE(pairs[1][0]->IsRevealing());
    Advance(0.3f);
    EXPECT_EQ(FaceUp(cards), 3);
    EXPECT_EQ(Flippable(cards), 13);
    pairs[1][1]->Flip();
    Advance(0.3f);
    for (int id = 2; id < 8; ++id) {
        pairs[id][0]->Flip();
        pairs[id][1]->Flip();
        Advance(0.3f);
    }
    EXPECT_EQ(FaceUp(cards), 16);
    EXPECT_EQ(manager->CurrentPhase(), Phase::Result);
    EXPECT_TRUE(Showing(manager->victoryPopupView));
    EXPECT_FALSE(Memo()->RunGameTimer()) << "the clock stands, so no loss follows";
    Advance(40);
    EXPECT_TRUE(Showing(manager->victoryPopupView));
    EXPECT_FALSE(Showing(manager->defeatPopupView));
}

TEST_F(Boards, TheMemoClockLosesAndAPairAfterTheTimeIsNoWin) {
    PlayGame(Type::Memo);
    Advance(30.3f);  // the game has run a little over 30.5 s of its 30.99
    EXPECT_EQ(manager->CurrentPhase(), Phase::Playing);
    EXPECT_EQ(Memo()->infoTime.Get()->GetText(), "00:00");
    Advance(0.5f);
    EXPECT_EQ(manager->CurrentPhase(), Phase::Result);
    EXPECT_TRUE(Showing(manager->defeatPopupView));
    auto pairs = Pairs();
    pairs[0][0]->Flip();
    pairs[0][1]->Flip();
    Advance(0.5f);
    EXPECT_FALSE(Showing(manager->victoryPopupView));
}

TEST_F(Boards, LeavingDuringAMismatchCancelsTheTurnBackAndTheNextGameIsFresh) {
    PlayGame(Type::Memo);
    const std::vector<CardItem*> cards = Cards(Memo()->cardItems);
    auto pairs = Pairs();
    pairs[0][0]->Flip();
    Advance(0.3f);
    pairs[1][0]->Flip();
    Advance(0.3f);  // face up, the turn-back pending
    Press("Close Minigame Button");
    Advance(1.0f);
    EXPECT_EQ(FaceUp(cards), 2) << "the left board stays as it was";
    EXPECT_EQ(Flippable(cards), 0);
    EXPECT_EQ(exits, 1);

    PlayGame(Type::Memo);
    EXPECT_EQ(FaceUp(Cards(Memo()->cardItems)), 0);
    EXPECT_EQ(Flippable(Cards(Memo()->cardItems)), 16);
}

TEST_F(Boards, FindThreeAttemptTimeline) {
    MinigameFindThree* game = FindThree();
    manager->forcedMinigame = Type::FindThree;
    manager->OfferMinigame();
    Advance(0.3f);
    Press("Play Button");
    // Up to the frame the game starts in.
    while (manager->CurrentPhase() != Phase::Playing) Advance(0.025f);
    const std::vector<CardItem*> cards = Cards(game->cardItems);
    eng::Node* target = game->targetExample.Get();
    EXPECT_EQ(game->infoTime.Get()->GetText(), "Remember!");
    EXPECT_EQ(game->infoAttempts.Get()->GetText(), "Attempts: 2");
    struct Row {
        float at;  // seconds since the deal
        int faceUp;
        float targetScale;
        bool searching;
    };
    // Prepare time 3: face up from 0.125 s, face down from 3.375 s (the turn starts at 3.25),
    // the target grows from 3.5 s to 3.8 s, shrinks from 5.8 s, and the search starts at 6.1 s.
    const Row rows[] = {{0.1f, 0, 0, false},     {0.2f, 9, 0, false},  {3.2f, 9, 0, false},
                        {3.45f, 0, 0, false},    {3.85f, 0, 1, false}, {5.75f, 0, 1, false},
                        {6.05f, 0, 0.3f, false}, {6.15f, 0, 0, true}};
    float t = 0;
    for (const Row& row : rows) {
        Advance(row.at - t);
        t = row.at;
        EXPECT_EQ(FaceUp(cards), row.faceUp) << row.at;
        EXPECT_NEAR(target->LocalScale().x, row.targetScale, 0.11f) << row.at;
        EXPECT_EQ(game->RunGameTimer(), row.searching) << row.at;
        EXPECT_EQ(Flippable(cards), row.searching ? 9 : 0) << row.at;
    }
    EXPECT_EQ(game->infoTime.Get()->GetText(), "00:10");

    // Three target cards: the third wins when it has turned.
    std::vector<CardItem*> hits = FindThreeCards(true);
    ASSERT_EQ(hits.size(), 3u);
    hits[0]->Flip();
    hits[1]->Flip();
    Advance(0.3f);
    hits[2]->Flip();
    EXPECT_EQ(Flippable(cards), 0) << "a third open card locks the board";
    Advance(0.2f);
    EXPECT_EQ(manager->CurrentPhase(), Phase::Playing);
    Advance(0.1f);
    EXPECT_EQ(manager->CurrentPhase(), Phase::Result);
    EXPECT_TRUE(Showing(manager->victoryPopupView));
}

TEST_F(Boards, AWrongFindThreeCardCostsAnAttemptAndTheLastOneLoses) {
    PlayGame(Type::FindThree);
    MinigameFindThree* game = FindThree();
    const std::vector<CardItem*> cards = Cards(game->cardItems);
    while (!game->RunGameTimer()) Advance(0.025f);
    const int firstTarget = game->TargetId();
    FindThreeCards(true)[0]->Flip();
    Advance(0.3f);
    FindThreeCards(false)[0]->Flip();
    EXPECT_EQ(Flippable(cards), 0);
    Advance(0.25f);  // the wrong card is face up
    EXPECT_EQ(game->Attempts(), 1);
    EXPECT_FALSE(game->RunGameTimer());
    Advance(0.45f);
    EXPECT_EQ(FaceUp(cards), 2) << "the open cards wait half a second";
    Advance(0.2f);
    EXPECT_EQ(FaceUp(cards), 0) << "then turn back";
    Advance(0.25f);
    EXPECT_EQ(FaceUp(cards), 9) << "and the cards are dealt anew";
    EXPECT_EQ(game->infoTime.Get()->GetText(), "Remember!");
    (void)firstTarget;

    while (!game->RunGameTimer()) Advance(0.025f);
    FindThreeCards(false)[0]->Flip();
    Advance(0.25f);
    EXPECT_EQ(game->Attempts(), 0);
    EXPECT_EQ(manager->CurrentPhase(), Phase::Playing);
    Advance(0.5f);
    EXPECT_EQ(manager->CurrentPhase(), Phase::Result);
    EXPECT_TRUE(Showing(manager->defeatPopupView));
    Advance(10);
    EXPECT_EQ(FaceUp(cards), 1) << "no new deal after the last attempt";
}

TEST_F(Boards, FindThreeRunsOutOfTimeWhateverAttemptsAreLeftAndIgnoresCardsAfterItIsLeft) {
    PlayGame(Type::FindThree);
    MinigameFindThree* game = FindThree();
    while (!game->RunGameTimer()) Advance(0.025f);
    Advance(10.9f);
    EXPECT_EQ(manager->CurrentPhase(), Phase::Playing);
    Advance(0.2f);
    EXPECT_EQ(manager->CurrentPhase(), Phase::Result);
    EXPECT_EQ(game->Attempts(), 2);
    Press("Defeat Close Button");
    Advance(0.6f);
    // A card tapped on the left board says nothing to the manager.
    for (CardItem* card : FindThreeCards(true)) {
        card->CanFlip = true;
        card->Flip();
    }
    Advance(0.5f);
    EXPECT_EQ(manager->CurrentPhase(), Phase::Idle);
    EXPECT_EQ(exits, 1);
}

TEST_F(Boards, FindThreeWithBrokenContentStillEnds) {
    // No attempts in the table and one picture for three: the game gives one attempt, shows
    // nothing for the missing pictures, and a wrong card loses rather than dealing for ever.
    balance->minigameFindThreeAttempts = 0;
    FindThree()->itemSprites.resize(1);
    PlayGame(Type::FindThree);
    MinigameFindThree* game = FindThree();
    EXPECT_TRUE(log.Contains("FIND THREE: 0 attempts per game; the game gives one"));
    EXPECT_TRUE(log.Contains("FIND THREE: 1 pictures for 3"));
    EXPECT_EQ(game->Attempts(), 1);
    while (!game->RunGameTimer()) Advance(0.025f);
    FindThreeCards(false)[0]->Flip();
    Advance(0.8f);
    EXPECT_EQ(manager->CurrentPhase(), Phase::Result);
    EXPECT_TRUE(Showing(manager->defeatPopupView));
    EXPECT_EQ(game->Attempts(), 0);
}
