// The minigames' shared clock and their one result per game, on a hand-advanced clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/UI.h"
#include "game/minigames/MinigameController.h"

namespace {

// The base as a game that only runs the clock from its start.
class ClockGame : public MinigameController {
public:
    // Whole seconds on the clock. It is read in PrepareMinigame, so a test that wants another
    // length sets it before that call.
    float time = 60;
    void PrepareMinigame() override {
        MinigameController::PrepareMinigame();
        // The extra 0.99 keeps the full time on show for about a second: 60.99 reads 01:00 until
        // it drops below 60, and at the end 00:00 stands for as long before the loss.
        SetGameTimer(time + 0.99f);
    }
    void StartMinigame() override {
        MinigameController::StartMinigame();
        SetRunGameTimer(true);
    }
};

class ControllerTest : public ::testing::Test {
protected:
    ClockGame* Game() {
        eng::Node* n = engine.CreateNode("Game");
        auto* game = n->AddComponent<ClockGame>();
        game->infoTime = n->CreateChild("Time")->AddComponent<eng::Text>();
        // Results are kept in order, true for a win, so a second report for the same game would
        // show up as an extra element.
        game->OnResult = [this](bool won) { results.push_back(won); };
        return game;
    }
    std::string Shown(ClockGame* game) { return game->infoTime.Get()->GetText(); }
    eng::Engine engine;
    std::vector<bool> results;
};

}  // namespace

TEST(MinigameClock, FormatsMinutesAndSecondsAndNeverANegativeTime) {
    EXPECT_EQ(MinigameController::FormatTime(65), "01:05");
    EXPECT_EQ(MinigameController::FormatTime(0), "00:00");
    EXPECT_EQ(MinigameController::FormatTime(600), "10:00");
    EXPECT_EQ(MinigameController::FormatTime(-3), "00:00");
}

TEST_F(ControllerTest, SixtySecondsShowAMinuteForASecondAndRunOutAfterSixtyOne) {
    ClockGame* game = Game();
    game->PrepareMinigame();
    EXPECT_EQ(Shown(game), "01:00");
    // Prepared, the clock stands.
    for (int i = 0; i < 10; ++i) game->TickClock(0.1f);
    // A running clock would have lost a whole second over these ten ticks.
    EXPECT_FLOAT_EQ(game->GameTimer(), 60.99f);
    game->StartMinigame();
    struct Row {
        float until;  // seconds since the start
        const char* shown;
        size_t results;
    };
    // Time left at each row: 60.09, 59.89, 0.09, and then none, as 61.1 is past 60.99.
    const Row rows[] = {{0.9f, "01:00", 0}, {1.1f, "00:59", 0}, {60.9f, "00:00", 0}, {61.1f, "00:00", 1}};
    float t = 0;
    for (const Row& row : rows) {
        // t carries over from row to row. The margin absorbs rounding in the summed steps; even
        // one step too many, 60.95 for 60.9, stays short of 60.99.
        while (t < row.until - 1e-4f) {
            game->TickClock(0.05f);
            t += 0.05f;
        }
        EXPECT_EQ(Shown(game), row.shown) << row.until;
        EXPECT_EQ(results.size(), row.results) << row.until;
    }
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(game->RunGameTimer());
    EXPECT_TRUE(game->IsActive()) << "the manager leaves the game, not the clock";
}

TEST_F(ControllerTest, AResumeAfterALongPauseTakesOneCappedStep) {
    ClockGame* game = Game();
    game->time = 10;
    game->PrepareMinigame();
    game->StartMinigame();
    // Taken whole, 30 s would use up all 10.99 and lose the game at once.
    game->TickClock(30.0f);
    EXPECT_FLOAT_EQ(game->GameTimer(), 10.99f - MinigameController::MAX_CLOCK_STEP);
    EXPECT_TRUE(results.empty());
    // The engine's frame runs the same clock.
    engine.Frame(0.1f);
    EXPECT_NEAR(game->GameTimer(), 10.99f - MinigameController::MAX_CLOCK_STEP - 0.1f, 1e-4f);
}

TEST_F(ControllerTest, OneResultPerGameAndNoneOnceLeft) {
    ClockGame* game = Game();
    game->PrepareMinigame();
    game->StartMinigame();
    game->WinCurrentMinigame();
    game->LoseCurrentMinigame();
    game->WinCurrentMinigame();
    EXPECT_EQ(results, std::vector<bool>{true});

    // A new game reports again; a left one does not.
    game->PrepareMinigame();
    EXPECT_EQ(Shown(game), "01:00") << "the next game's clock is shown even at the same second";
    game->ExitMinigame();
    game->LoseCurrentMinigame();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(game->IsActive());

    game->PrepareMinigame();
    game->StartMinigame();
    // 400 ticks of 0.25 s make 100 s, well past 60.99, and the ticks after the loss must not
    // report it again.
    for (int i = 0; i < 400; ++i) game->TickClock(0.25f);
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
}
