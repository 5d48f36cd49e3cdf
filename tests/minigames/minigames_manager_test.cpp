// Minigame episodes on a small play screen: every way an episode can go ends with exactly one
// exit and leaves nothing of it on the back-key stack; actions out of turn change nothing; a
// win pays an item or, every third win, coins.
#include <functional>
#include <set>

#include "game/foundation/StoredPrefsUtility.h"
#include "tests/minigames/MinigameRig.h"

using minigametest::MinigameRig;
using Phase = MinigamesManager::Phase;
using Type = MinigameInfo::MinigameType;

namespace {

class Episodes : public MinigameRig {
protected:
    Episodes() { Open(); }
};

}  // namespace

TEST_F(Episodes, ADrinkBeforeTheWaitIsOverEndsTheEpisodeAtOnce) {
    manager->OfferMinigame();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(manager->CurrentPhase(), Phase::Idle);
    EXPECT_FALSE(Showing(manager->offerPopupView));
    EXPECT_EQ(EscapeBehaviour::Escape::Depth(), 1u);

    manager->OfferMinigame();  // the second drink: the wait of two is over
    Advance(0.3f);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(manager->CurrentPhase(), Phase::Offer);
    EXPECT_TRUE(Showing(manager->offerPopupView));
    EXPECT_EQ(StoredPrefsUtility::Get<int>(MinigameSchedule::PREFS_OFFERED, 0), 1);
    // Another drink while the offer is open is no new episode.
    manager->OfferMinigame();
    EXPECT_EQ(exits, 1);
}

TEST_F(Episodes, EveryPathEndsWithOneExitAndLeavesTheStackAsItWas) {
    auto back = [] { EscapeBehaviour::Handle(); };
    auto win = [this] { Memo()->WinCurrentMinigame(); };
    auto lose = [this] { Memo()->LoseCurrentMinigame(); };
    struct Path {
        const char* name;
        std::vector<std::function<void()>> steps;  // a frame's worth of time after each
        int escapesToScreen;                       // back keys that went past the episode
    };
    const std::vector<Path> paths = {
        {"later button", {[this] { Press("Later Button"); }}, 0},
        {"back key on the offer", {back}, 0},
        {"win, then continue",
         {[this] { Press("Play Button"); }, win, [this] { Press("Victory Close Button"); }},
         0},
        {"lose, then the back key", {[this] { Press("Play Button"); }, lose, back}, 0},
        {"abandoned by the close button",
         {[this] { Press("Play Button"); }, [this] { Press("Close Minigame Button"); }},
         0},
        {"abandoned by the back key", {[this] { Press("Play Button"); }, back}, 0},
        // The back key while the offer is still hiding after play: the game window never comes.
        {"back key during the accept",
         {[this] {
             Press("Play Button");
             EscapeBehaviour::Handle();
         }},
         0},
        // Play and later in one frame: the first click decides.
        {"play and later at once",
         {[this] {
              Press("Play Button");
              Press("Later Button");
              Press("Play Button");
          },
          [this] { Press("Close Minigame Button"); }},
         0},
        // The close button and the back key in one frame end the game once; the key goes on to
        // the screen, as it would with no minigame open.
        {"close and back key at once",
         {[this] { Press("Play Button"); }, lose,
          [this] {
              Press("Defeat Close Button");
              EscapeBehaviour::Handle();
          }},
         1},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        Open();
        manager->forcedMinigame = Type::Memo;
        manager->OfferMinigame();
        Advance(0.3f);
        ASSERT_EQ(EscapeBehaviour::Escape::Depth(), 3u) << "screen, manager, offer";
        for (const auto& step : path.steps) {
            step();
            Advance(0.6f);
        }
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(manager->CurrentPhase(), Phase::Idle);
        EXPECT_EQ(screen->escapes, path.escapesToScreen);
        EXPECT_EQ(EscapeBehaviour::Escape::Depth(), 1u);
        for (const auto& view : {manager->offerPopupView, manager->minigamePopupView,
                                 manager->victoryPopupView, manager->defeatPopupView})
            EXPECT_FALSE(Showing(view)) << view.Get()->node().Name();
        EXPECT_FALSE(Memo()->IsActive());
        // Whatever is pressed now is no second exit, and the back key is the screen's.
        Press("Later Button");
        Press("Close Minigame Button");
        Memo()->WinCurrentMinigame();
        EscapeBehaviour::Handle();
        Advance(0.6f);
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(screen->escapes, path.escapesToScreen + 1);
    }
}

TEST_F(Episodes, AGameStartsOnlyOnceItsWindowHasShown) {
    manager->forcedMinigame = Type::Memo;
    manager->OfferMinigame();
    Advance(0.3f);
    Press("Play Button");
    EXPECT_EQ(manager->CurrentPhase(), Phase::Accepted);
    EXPECT_TRUE(Memo()->IsActive()) << "prepared with the accept";
    EXPECT_FALSE(Memo()->RunGameTimer());
    Memo()->WinCurrentMinigame();
    EXPECT_EQ(manager->CurrentPhase(), Phase::Accepted) << "no result before the game runs";
    Advance(0.6f);
    EXPECT_EQ(manager->CurrentPhase(), Phase::Playing);
    EXPECT_TRUE(Memo()->RunGameTimer());
    EXPECT_TRUE(Showing(manager->minigamePopupView));
    EXPECT_FALSE(Showing(manager->offerPopupView));
    // The offer showed this game's picture and board only.
    for (const MinigameInfo& info : manager->minigamesInfo) {
        EXPECT_EQ(info.gameGroup.Get()->ActiveSelf(), info.type == Type::Memo);
        EXPECT_EQ(info.offerImage.Get()->ActiveSelf(), info.type == Type::Memo);
    }
}

TEST_F(Episodes, EveryThirdWinPaysCoinsTheOthersUnlockALockedItemUntilNoneIsLeft) {
    std::vector<LockableDataUnit*> locked;
    for (LockableDataUnit* unit : RewardCandidates())
        if (unit->IsLocked()) locked.push_back(unit);
    ASSERT_EQ(locked.size(), 4u);  // kiwi, umbrella, blue straw, cat

    std::vector<int> coinWins;
    std::set<LockableDataUnit*> won;
    for (int win = 1; win <= 9; ++win) {
        SCOPED_TRACE(win);
        const int before = money->Currency();
        PlayGame(win % 2 ? Type::Memo : Type::FindThree);
        LockableDataUnit* prize = manager->VictoryReward();
        if (prize) {
            EXPECT_TRUE(prize->IsLocked()) << "a prize is chosen among the locked";
            won.insert(prize);
        }
        manager->CurrentMinigame()->controller.Get()->WinCurrentMinigame();
        Advance(0.6f);
        EXPECT_TRUE(Showing(manager->victoryPopupView));
        EXPECT_EQ(manager->winCoinsGroup.Get()->ActiveSelf(), prize == nullptr);
        EXPECT_EQ(manager->winItemImage.Get()->node().ActiveSelf(), prize != nullptr);
        if (prize) {
            EXPECT_FALSE(prize->IsLocked());
            EXPECT_EQ(money->Currency(), before);
        } else {
            coinWins.push_back(win);
            EXPECT_EQ(money->Currency(), before + 60);
            EXPECT_EQ(manager->winCoinsText.Get()->GetText(), "60");
        }
        Press("Victory Close Button");
        Advance(0.6f);
    }
    EXPECT_EQ(coinWins, (std::vector<int>{3, 6, 7, 8, 9})) << "after the fourth item nothing is locked";
    EXPECT_EQ(won, std::set<LockableDataUnit*>(locked.begin(), locked.end()));
    EXPECT_EQ(exits, 9);
    EXPECT_EQ(StoredPrefsUtility::Get<int>(MinigameSchedule::PREFS_WON, 0), 9);
}

TEST_F(Episodes, ALossOrAnAbandonedGamePaysNothing) {
    const int before = money->Currency();
    PlayGame(Type::FindThree);
    FindThree()->LoseCurrentMinigame();
    Advance(0.6f);
    EXPECT_TRUE(Showing(manager->defeatPopupView));
    EXPECT_FALSE(Showing(manager->victoryPopupView));
    Press("Defeat Close Button");
    Advance(0.6f);
    PlayGame(Type::Memo);
    Press("Close Minigame Button");
    Advance(0.6f);
    EXPECT_EQ(money->Currency(), before);
    EXPECT_EQ(StoredPrefsUtility::Get<int>(MinigameSchedule::PREFS_WON, 0), 0);
    EXPECT_EQ(exits, 2);
}
