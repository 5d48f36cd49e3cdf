// The puzzle and the wheel replayed through the real program, each in its sandbox: the offer
// accepted by a tap, then drags and swipes through the real pointer path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Core.h"
#include "engine/store/Store.h"
#include "game/minigames/MinigamePuzzle.h"
#include "game/minigames/MinigameSpin.h"
#include "game/minigames/MinigamesManager.h"
#include "tests/scenes/GameRun.h"

namespace {

struct Seen {
    std::vector<int> startArrangement, arrangement;
    bool puzzleStarted = false;
    int topSpeed = 0;
    bool spinStarted = false;
    MinigamesManager::Phase phase = MinigamesManager::Phase::Idle;
};

// Watches the game in play every frame, after everything else has run.
class GameProbe : public eng::Component {
public:
    static Seen* seen;
    int ExecutionOrder() const override { return 1000; }

protected:
    void LateUpdate() override {
        eng::Engine* e = eng::Engine::Current();
        if (auto* puzzle = e->FindObjectOfType<MinigamePuzzle>(); puzzle && puzzle->RunGameTimer()) {
            if (!seen->puzzleStarted) seen->startArrangement = puzzle->Board().Arrangement();
            seen->puzzleStarted = true;
        }
        if (auto* puzzle = e->FindObjectOfType<MinigamePuzzle>(); puzzle && seen->puzzleStarted)
            seen->arrangement = puzzle->Board().Arrangement();
        if (auto* spin = e->FindObjectOfType<MinigameSpin>(); spin && spin->IsActive()) {
            seen->spinStarted = seen->spinStarted || spin->RunGameTimer();
            seen->topSpeed = std::max(seen->topSpeed, spin->VelocityIntValue());
        }
        if (MinigamesManager* manager = MinigamesManager::Instance()) seen->phase = manager->CurrentPhase();
    }
};
Seen* GameProbe::seen = nullptr;

Seen RunGame(const std::string& saveDir, const std::string& scene, const std::string& script) {
    Seen seen;
    GameProbe::seen = &seen;
    int status =
        gamerun::Run({"--headless", "--fixed-dt", "0.0166667", "--assets", BAR_TEST_ASSET_ROOT, "--save-dir",
                      saveDir, "--size", "540x960", "--scene", scene, "--script", script},
                     [](eng::App& app) { gamerun::AddProbe<GameProbe>(app, "Game Probe"); });
    EXPECT_EQ(status, 0);
    GameProbe::seen = nullptr;
    return seen;
}

std::string Fixture(const char* name) {
    return std::string(BAR_SOURCE_ROOT) + "/tests/minigames/fixtures/" + name;
}

class PuzzleSpinReplay : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("puzzle-spin-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        saveDir = (dir / "save").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string saveDir;
};

}  // namespace

// The script's four drags (slot onto slot, one onto itself) leave the board as the rules say
// they would from the arrangement the game started with.
TEST_F(PuzzleSpinReplay, PuzzleDragsSwapThePiecesTheFingerMoved) {
    Seen seen = RunGame(saveDir, "puzzle", Fixture("puzzle_drags.script"));
    ASSERT_TRUE(seen.puzzleStarted);
    PuzzleBoard expected(MinigamePuzzle::PIECE_COUNT);
    ASSERT_TRUE(expected.SetArrangement(seen.startArrangement));
    EXPECT_FALSE(expected.IsSolved());
    for (auto [from, to] : std::vector<std::pair<int, int>>{{0, 8}, {4, 2}, {6, 6}, {1, 7}}) {
        if (expected.IsSolved()) break;  // a won board takes no more drags
        expected.Drop(expected.PieceAt(from), expected.PieceAt(to));
    }
    EXPECT_EQ(seen.arrangement, expected.Arrangement());
    EXPECT_NE(seen.arrangement, seen.startArrangement);
}

// One swap and then nothing: the board is still shuffled when the clock runs out, so the game is
// lost and no win is counted.
TEST_F(PuzzleSpinReplay, AShuffledBoardLosesWhenTheClockRunsOut) {
    eng::LogCapture log;
    Seen seen = RunGame(saveDir, "puzzle", Fixture("puzzle_time_out.script"));
    ASSERT_TRUE(seen.puzzleStarted);
    EXPECT_NE(seen.arrangement, seen.startArrangement) << "the drag swapped two pieces";
    PuzzleBoard last(MinigamePuzzle::PIECE_COUNT);
    ASSERT_TRUE(last.SetArrangement(seen.arrangement));
    EXPECT_FALSE(last.IsSolved());
    EXPECT_TRUE(log.Contains("MINIGAMES: lost"));
    EXPECT_FALSE(log.Contains("MINIGAMES: won"));
    EXPECT_EQ(seen.phase, MinigamesManager::Phase::Result) << "the defeat window is up";
    auto store = eng::Store::OpenFolder(saveDir);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("MinigamesWon", 0), 0);
}

// Quick swipes down the wheel's right side spin it up to the requirement: won, and counted.
TEST_F(PuzzleSpinReplay, SwipesSpinTheWheelToAWin) {
    eng::LogCapture log;
    Seen seen = RunGame(saveDir, "spin", Fixture("spin_swipes.script"));
    EXPECT_TRUE(seen.spinStarted);
    EXPECT_TRUE(log.Contains("MINIGAMES: won"));
    EXPECT_EQ(seen.phase, MinigamesManager::Phase::Result) << "the victory window is up";
    EXPECT_GE(seen.topSpeed, 720);
    auto store = eng::Store::OpenFolder(saveDir);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("MinigamesWon", 0), 1);
}

// One slow push and then nothing: the clock runs out, the game is lost, and no win is counted.
TEST_F(PuzzleSpinReplay, AWheelLeftTooSlowLosesWhenTheClockRunsOut) {
    eng::LogCapture log;
    Seen seen = RunGame(saveDir, "spin", Fixture("spin_too_slow.script"));
    EXPECT_TRUE(seen.spinStarted);
    EXPECT_GT(seen.topSpeed, 0) << "the push turned the wheel";
    EXPECT_LT(seen.topSpeed, 720);
    EXPECT_TRUE(log.Contains("MINIGAMES: lost"));
    EXPECT_FALSE(log.Contains("MINIGAMES: won"));
    EXPECT_EQ(seen.phase, MinigamesManager::Phase::Result) << "the defeat window is up";
    auto store = eng::Store::OpenFolder(saveDir);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("MinigamesWon", 0), 0);
}
