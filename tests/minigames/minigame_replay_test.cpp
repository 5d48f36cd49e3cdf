// The minigames replayed through the real program: a drink on the play screen, the offer taken,
// and the game won or lost by the player's input (taps on the cards, drags of the puzzle's
// pieces, swipes across the wheel); checked against the coins, the unlocked prize and the stored
// wins, one end of the episode, and the glass waiting for a shake after it.
//
// A won card game or puzzle needs to know the deal: a first run with the same seed and input up
// to the deal notes it, and the replay appends the moves to the same script.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/ScriptTargets.h"
#include "engine/core/Core.h"
#include "engine/store/Store.h"
#include "game/content/IDataUnit.h"
#include "game/drink/LiquidManager.h"
#include "game/minigames/MinigameFindThree.h"
#include "game/minigames/MinigameMemo.h"
#include "game/minigames/MinigamePuzzle.h"
#include "game/minigames/MinigameSpin.h"
#include "game/minigames/MinigamesManager.h"
#include "game/progress/view/MoneyManager.h"
#include "tests/scenes/GameRun.h"

namespace {

namespace fs = std::filesystem;
using Phase = MinigamesManager::Phase;

struct Seen {
    int coinsAtOffer = -1;
    int coins = -1;
    int exits = 0;
    bool won = false, lost = false;
    bool shakingAfter = false;
    std::string prize;                            // the alias of the item the game paid, if any
    std::vector<std::vector<std::string>> pairs;  // memo: the cards of each pair
    std::vector<std::string> targets, others;     // find-three: the first attempt's cards
    int attemptsLeft = -1;
    // puzzle: the slot order when the clock started and at the end, and where each slot lies on
    // the screen (script fractions)
    std::vector<int> puzzleStart, puzzleEnd;
    std::vector<eng::Vec2> slotCentres;
    int topSpeed = 0;  // spin: the highest whole speed shown while the clock ran
};

bool Showing(const eng::Ref<PopupView>& view) {
    PopupView* v = view.Get();
    return v && v->animation.Get() && v->animation.Get()->IsShowing();
}

// Watches the episode every frame, after everything else has run.
class MinigameProbe : public eng::Component {
public:
    static Seen* seen;
    int ExecutionOrder() const override { return 1000; }

protected:
    void LateUpdate() override {
        MinigamesManager* manager = MinigamesManager::Instance();
        MoneyManager* money = MoneyManager::Instance();
        if (!manager || !money) return;
        if (!connected_) {
            connected_ = true;
            manager->OnMinigameExit.Connect(this, [] { ++seen->exits; });
        }
        seen->coins = money->Currency();
        if (manager->CurrentPhase() == Phase::Offer && seen->coinsAtOffer < 0)
            seen->coinsAtOffer = seen->coins;
        if (manager->CurrentPhase() == Phase::Result) {
            seen->won = seen->won || Showing(manager->victoryPopupView);
            seen->lost = seen->lost || Showing(manager->defeatPopupView);
            if (LockableDataUnit* unit = manager->VictoryReward()) seen->prize = unit->alias;
        }
        if (seen->exits > 0)
            if (LiquidManager* liquid = LiquidManager::Instance()) seen->shakingAfter = liquid->IsShaking();
        const MinigameInfo* info = manager->CurrentMinigame();
        MinigameController* game = info ? info->controller.Get() : nullptr;
        // The winning speed and the solved board are read on the frame that stops the clock.
        if (auto* spin = dynamic_cast<MinigameSpin*>(game); spin && spin->IsActive())
            seen->topSpeed = std::max(seen->topSpeed, spin->VelocityIntValue());
        if (auto* puzzle = dynamic_cast<MinigamePuzzle*>(game); puzzle && puzzle->IsActive())
            seen->puzzleEnd = puzzle->Board().Arrangement();
        if (!game || !game->RunGameTimer()) return;
        if (auto* memo = dynamic_cast<MinigameMemo*>(game); memo && seen->pairs.empty()) {
            seen->pairs.resize(MinigameMemo::PAIR_COUNT);
            for (const auto& card : memo->cardItems)
                seen->pairs.at(size_t(memo->PairId(card.Get()))).push_back(card.Get()->node().Name());
        }
        if (auto* puzzle = dynamic_cast<MinigamePuzzle*>(game)) NotePuzzle(*puzzle);
        auto* three = dynamic_cast<MinigameFindThree*>(game);
        if (three) seen->attemptsLeft = three->Attempts();
        if (three && seen->targets.empty())
            for (const auto& card : three->cardItems)
                (three->CardId(card.Get()) == three->TargetId() ? seen->targets : seen->others)
                    .push_back(card.Get()->node().Name());
    }

private:
    // The deal and where each slot lies, once the pieces take touches.
    static void NotePuzzle(const MinigamePuzzle& puzzle) {
        if (!seen->puzzleStart.empty()) return;
        std::vector<eng::Vec2> centres;
        for (int slot = 0; slot < MinigamePuzzle::PIECE_COUNT; ++slot) {
            PuzzleItem* piece = puzzle.PieceAt(slot);
            auto at = piece ? eng::FindTouchableElement(*eng::Engine::Current(), piece->node().Name())
                            : std::nullopt;
            if (!at) return;  // not touchable yet: try again next frame
            centres.push_back(*at);
        }
        seen->slotCentres = centres;
        seen->puzzleStart = puzzle.Board().Arrangement();
    }

    bool connected_ = false;
};
Seen* MinigameProbe::seen = nullptr;

std::string Line(float t, const char* verb, eng::Vec2 at) {
    return fmt::format("{:.3f} {} {:.4f} {:.4f}\n", t, verb, at.x, at.y);
}

// A finger put down on `from`, moved to `to` in four steps and lifted there.
std::string Drag(float t, eng::Vec2 from, eng::Vec2 to) {
    std::string out = Line(t, "down", from);
    for (int k = 1; k <= 4; ++k)
        out += Line(t + 0.07f * float(k), "move", from + (to - from) * (float(k) / 4));
    return out + Line(t + 0.35f, "up", to);
}

// `count` quick swipes down the screen just right of the wheel, from `t`.
std::string Swipes(float t, int count) {
    std::string out;
    for (int s = 0; s < count; ++s, t += 0.4f) {
        out += Line(t, "down", {0.8f, 0.3f});
        for (int k = 1; k <= 9; ++k)
            out += Line(t + 0.0333f * float(k), "move", {0.8f, 0.3f + 0.0333f * float(k)});
        out += Line(t + 0.35f, "up", {0.8f, 0.6f});
    }
    return out;
}

class MinigameReplay : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("bar-minigames-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        saveDir = (dir / "save").string();
        FreshSave();
    }
    // A save with 100 coins and `wins` minigames won; every run starts from one, so a replay
    // meets the same deal as the run that noted it.
    void FreshSave(int wins = 0) {
        fs::remove_all(saveDir);
        auto store = eng::Store::OpenFolder(saveDir);
        ASSERT_TRUE(store);
        store->SetInt("Scores", 100);
        if (wins > 0) store->SetInt("MinigamesWon", wins);
    }
    void TearDown() override {
        unsetenv("BAR_DEV_MINIGAME");
        fs::remove_all(dir);
    }

    // The offer fixture followed by `more` lines, as a script file.
    std::string Script(const std::string& name, const std::string& more) {
        std::ifstream in(std::string(BAR_SOURCE_ROOT) + "/tests/minigames/fixtures/minigame_offer.script");
        std::stringstream text;
        text << in.rdbuf() << more;
        const std::string path = (dir / (name + ".script")).string();
        std::ofstream(path) << text.str();
        return path;
    }

    Seen Run(const char* game, const std::string& script) {
        setenv("BAR_DEV_MINIGAME", game, 1);
        Seen seen;
        MinigameProbe::seen = &seen;
        EXPECT_EQ(gamerun::Run(
                      {"--headless", "--fixed-dt", "0.0333333", "--assets", BAR_TEST_ASSET_ROOT, "--save-dir",
                       saveDir, "--size", "270x480", "--seed", "7", "--scene", "play", "--script", script},
                      [](eng::App& app) { gamerun::AddProbe<MinigameProbe>(app, "Minigame Probe"); }),
                  0);
        MinigameProbe::seen = nullptr;
        return seen;
    }

    int Stored(const char* key, int fallback) {
        auto store = eng::Store::OpenFolder(saveDir);
        return store ? store->GetInt(key, fallback) : fallback;
    }

    // How every episode ends: once, with the glass waiting for a shake, and the purse and the
    // stored wins as given, on the screen and in the save.
    void ExpectEnded(const Seen& seen, int coins, int wins) {
        EXPECT_EQ(seen.exits, 1) << "the episode ends once";
        EXPECT_TRUE(seen.shakingAfter) << "after the episode the glass waits for a shake";
        EXPECT_EQ(seen.coins, coins);
        EXPECT_EQ(Stored("Scores", -1), coins);
        EXPECT_EQ(Stored("MinigamesWon", 0), wins);
        EXPECT_EQ(Stored("MinigamesRequests", -1), 1) << "the drink counts towards the next offer";
    }

    fs::path dir;
    std::string saveDir;
};

}  // namespace

TEST_F(MinigameReplay, MemoWonByItsPairsUnlocksAPrize) {
    const Seen layout = Run("memo", Script("memo_layout", "12.0 wait Memo Card 1\n13.0 quit\n"));
    ASSERT_EQ(layout.pairs.size(), 8u);
    std::string taps = "12.0 wait Memo Card 1\n";
    float t = 12.4f;
    for (const auto& pair : layout.pairs) {
        ASSERT_EQ(pair.size(), 2u);
        taps += std::to_string(t) + " tap " + pair[0] + "\n" + std::to_string(t + 0.1f) + " tap " + pair[1] +
                "\n";
        t += 0.4f;
    }
    taps += std::to_string(t + 0.5f) + " tap Victory Close Button\n" + std::to_string(t + 1.5f) + " quit\n";

    FreshSave();
    const Seen seen = Run("memo", Script("memo_won", taps));
    EXPECT_TRUE(seen.won);
    EXPECT_FALSE(seen.lost);
    EXPECT_EQ(seen.pairs, layout.pairs) << "the same deal";
    EXPECT_EQ(seen.coinsAtOffer, 110) << "the drink paid 10";
    ASSERT_FALSE(seen.prize.empty()) << "the first win pays an item";
    ExpectEnded(seen, 110, 1);
    EXPECT_EQ(Stored(seen.prize.c_str(), -1), 0) << seen.prize << " is unlocked for good";
}

TEST_F(MinigameReplay, FindThreeWonOnTheThirdWinPaysCoins) {
    FreshSave(2);
    const Seen layout = Run("findthree", Script("three_layout", "12.0 wait Find Three Card 1\n19.5 quit\n"));
    ASSERT_EQ(layout.targets.size(), 3u);
    std::string taps = "12.0 wait Find Three Card 1\n";
    float t = 19.0f;  // the search starts about 6.5 s after the cards are there
    for (const std::string& card : layout.targets) {
        taps += std::to_string(t) + " tap " + card + "\n";
        t += 0.1f;
    }
    taps += std::to_string(t + 0.8f) + " tap Victory Close Button\n" + std::to_string(t + 1.8f) + " quit\n";
    FreshSave(2);
    const Seen seen = Run("findthree", Script("three_won", taps));
    EXPECT_TRUE(seen.won);
    EXPECT_EQ(seen.targets, layout.targets);
    EXPECT_TRUE(seen.prize.empty()) << "every third win pays coins";
    EXPECT_EQ(seen.coinsAtOffer, 110) << "the drink paid 10";
    ExpectEnded(seen, 170, 3);  // the win paid 60
}

TEST_F(MinigameReplay, FindThreeLostByAWrongCardAndThenTheClockPaysNothing) {
    const Seen layout = Run("findthree", Script("three_layout", "12.0 wait Find Three Card 1\n19.5 quit\n"));
    ASSERT_EQ(layout.others.size(), 6u);
    // A wrong card costs the first attempt; the second runs out of time, which loses the game
    // with an attempt left.
    const std::string taps = "12.0 wait Find Three Card 1\n19.0 tap " + layout.others[0] +
                             "\n38.0 wait Defeat Close Button\n38.3 tap Defeat Close Button\n39.0 quit\n";
    FreshSave();
    const Seen seen = Run("findthree", Script("three_lost", taps));
    EXPECT_TRUE(seen.lost);
    EXPECT_FALSE(seen.won);
    EXPECT_EQ(seen.attemptsLeft, 2) << "of three, one was lost";
    ExpectEnded(seen, 110, 0);
}

TEST_F(MinigameReplay, PuzzleSolvedByDragsUnlocksThePrize) {
    const Seen layout = Run("puzzle", Script("puzzle_layout", "12.0 wait Puzzle Piece 1\n13.0 quit\n"));
    ASSERT_EQ(layout.slotCentres.size(), size_t(MinigamePuzzle::PIECE_COUNT));
    PuzzleBoard board(MinigamePuzzle::PIECE_COUNT);
    ASSERT_TRUE(board.SetArrangement(layout.puzzleStart));
    // Slot by slot, the piece that belongs there is dragged onto the piece that holds it.
    std::string moves = "12.0 wait Puzzle Piece 1\n";
    float t = 12.4f;
    for (int slot = 0; slot < board.Size(); ++slot) {
        if (board.PieceAt(slot) == slot) continue;
        moves +=
            Drag(t, layout.slotCentres.at(size_t(board.SlotOf(slot))), layout.slotCentres.at(size_t(slot)));
        board.Drop(slot, board.PieceAt(slot));
        t += 0.6f;
    }
    ASSERT_TRUE(board.IsSolved());
    moves += fmt::format("{:.3f} tap Victory Close Button\n{:.3f} quit\n", t + 0.5f, t + 1.5f);

    FreshSave();
    const Seen seen = Run("puzzle", Script("puzzle_won", moves));
    EXPECT_EQ(seen.puzzleStart, layout.puzzleStart) << "the same deal";
    EXPECT_EQ(seen.puzzleEnd, board.Arrangement()) << "every piece in its place";
    EXPECT_TRUE(seen.won);
    EXPECT_FALSE(seen.lost);
    EXPECT_EQ(seen.coinsAtOffer, 110) << "the drink paid 10";
    ASSERT_FALSE(seen.prize.empty()) << "the first win pays an item";
    ExpectEnded(seen, 110, 1);
    EXPECT_EQ(Stored(seen.prize.c_str(), -1), 0) << seen.prize << " is unlocked for good";
}

TEST_F(MinigameReplay, SpinSwipedUpToSpeedOnTheThirdWinPaysCoins) {
    FreshSave(2);
    const Seen seen = Run("spin", Script("spin_won", "12.0 wait Spin Panel\n" + Swipes(12.4f, 16) +
                                                         "19.0 tap Victory Close Button\n20.0 quit\n"));
    EXPECT_TRUE(seen.won);
    EXPECT_FALSE(seen.lost);
    EXPECT_GE(seen.topSpeed, 720) << "the wheel reached the speed the game asks for";
    EXPECT_TRUE(seen.prize.empty()) << "every third win pays coins";
    EXPECT_EQ(seen.coinsAtOffer, 110);
    ExpectEnded(seen, 170, 3);
}

// A game the player leaves to the clock is lost and pays nothing; a wheel pushed once turns,
// but too slowly to win.
struct Loss {
    const char* game;
    const char* shown;  // an element of the game's board, there once the game runs
    int clock;          // the game's seconds
    std::string moves;  // from 12.4 s on
    int minTopSpeed;
};

void PrintTo(const Loss& loss, std::ostream* out) {
    *out << loss.game;
}

class MinigameLoss : public MinigameReplay, public ::testing::WithParamInterface<Loss> {};

TEST_P(MinigameLoss, LostWhenTheClockRunsOutPaysNothing) {
    const Loss& loss = GetParam();
    const float end = 12.0f + float(loss.clock) + 1.0f;
    const Seen seen = Run(
        loss.game, Script(std::string(loss.game) + "_lost",
                          fmt::format("12.0 wait {}\n{}{:.1f} wait Defeat Close Button\n{:.1f} tap Defeat "
                                      "Close Button\n{:.1f} quit\n",
                                      loss.shown, loss.moves, end, end + 0.3f, end + 1.0f)));
    EXPECT_TRUE(seen.lost);
    EXPECT_FALSE(seen.won);
    EXPECT_GE(seen.topSpeed, loss.minTopSpeed);
    EXPECT_LT(seen.topSpeed, 720);
    ExpectEnded(seen, 110, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Games, MinigameLoss,
    ::testing::Values(
        Loss{"memo", "Memo Card 1", 45, "", 0}, Loss{"puzzle", "Puzzle Piece 1", 40, "", 0},
        Loss{"spin", "Spin Panel", 10,
             "12.40 down 0.8 0.30\n12.65 move 0.8 0.35\n12.90 move 0.8 0.40\n13.15 up 0.8 0.40\n", 1}),
    [](const ::testing::TestParamInfo<Loss>& info) { return std::string(info.param.game); });
