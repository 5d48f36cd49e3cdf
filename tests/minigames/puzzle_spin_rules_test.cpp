// The puzzle's board and the wheel's rules as plain values: no scene, no physics.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "game/minigames/PuzzleBoard.h"
#include "game/minigames/SpinWheelRules.h"

using eng::Vec2;
using Drop = PuzzleBoard::DropResult;

TEST(PuzzleBoard, DropsSwapPiecesAndTellWhereTheyLanded) {
    struct Row {
        std::vector<int> before;
        int dragged, onto;
        Drop result;
        std::vector<int> after;
    };
    const Row rows[] = {
        // Onto itself: a move that changes nothing, correct only if it is in its slot.
        {{1, 0, 2, 3}, 2, 2, Drop::PlacedCorrect, {1, 0, 2, 3}},
        {{1, 0, 3, 2}, 3, 3, Drop::PlacedWrong, {1, 0, 3, 2}},
        // The sound follows the dragged piece, wherever its partner lands.
        {{1, 2, 0, 3}, 0, 1, Drop::PlacedCorrect, {0, 2, 1, 3}},
        {{1, 2, 0, 3}, 1, 0, Drop::PlacedWrong, {0, 2, 1, 3}},  // the partner placed: still wrong
        // The last two misplaced pieces: solved, whichever is dragged.
        {{1, 0, 2, 3}, 1, 0, Drop::Solved, {0, 1, 2, 3}},
        {{1, 0, 2, 3}, 0, 1, Drop::Solved, {0, 1, 2, 3}},
        // Off the board: nothing happens.
        {{1, 0, 2, 3}, 4, 0, Drop::Ignored, {1, 0, 2, 3}},
        {{1, 0, 2, 3}, 0, -1, Drop::Ignored, {1, 0, 2, 3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "drag " << r.dragged << " onto " << r.onto);
        PuzzleBoard board(4);
        ASSERT_TRUE(board.SetArrangement(r.before));
        EXPECT_EQ(board.Drop(r.dragged, r.onto), r.result);
        EXPECT_EQ(board.Arrangement(), r.after);
        for (int s = 0; s < 4; ++s) EXPECT_EQ(board.SlotOf(board.PieceAt(s)), s) << "the two maps agree";
    }
}

TEST(PuzzleBoard, RefusesAnArrangementThatIsNotEveryPieceOnce) {
    PuzzleBoard board(3);
    for (const std::vector<int>& bad :
         std::vector<std::vector<int>>{{0, 0, 1}, {0, 1}, {0, 1, 3}, {2, 1, 0, 3}}) {
        EXPECT_FALSE(board.SetArrangement(bad));
        EXPECT_TRUE(board.IsSolved());
    }
}

// A shuffle never hands the player a solved board, yet reaches every piece in every slot.
TEST(PuzzleBoard, ShuffleNeverStartsSolved) {
    eng::RandomStream random(3);
    PuzzleBoard board(9);
    std::set<std::vector<int>> seen;
    std::vector<std::set<int>> piecesInSlot(9);
    for (int game = 0; game < 2000; ++game) {
        board.Shuffle(random);
        ASSERT_FALSE(board.IsSolved()) << "game " << game;
        seen.insert(board.Arrangement());
        for (int s = 0; s < 9; ++s) piecesInSlot[size_t(s)].insert(board.PieceAt(s));
    }
    EXPECT_GT(seen.size(), 1900u) << "arrangements hardly repeat";
    for (const auto& pieces : piecesInSlot) EXPECT_EQ(pieces.size(), 9u);

    // Two pieces have one unsolved order; one piece cannot be unsolved (and does not hang).
    PuzzleBoard two(2);
    for (int game = 0; game < 20; ++game) {
        two.Shuffle(random);
        EXPECT_EQ(two.Arrangement(), (std::vector<int>{1, 0}));
    }
    PuzzleBoard one(1);
    one.Shuffle(random);
    EXPECT_TRUE(one.IsSolved());
}

TEST(SpinWheelRules, SwipeTorqueTurnsTheWheelTheWayTheFingerPushes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* what;
        Vec2 from, to;
        float torque;  // with the centre at (100, 100) and 2 per unit
    };
    const Row rows[] = {
        {"up on the right side: counter-clockwise",
         {150, 100},
         {150, 110},
         2 * 10 * 50 / std::hypot(50.f, 10.f)},
        {"down on the right side: clockwise", {150, 100}, {150, 90}, -2 * 10 * 50 / std::hypot(50.f, 10.f)},
        {"up on the left side: clockwise", {50, 100}, {50, 110}, -2 * 10 * 50 / std::hypot(50.f, 10.f)},
        {"left across the top: counter-clockwise",
         {100, 160},
         {90, 160},
         2 * 10 * 60 / std::hypot(10.f, 60.f)},
        {"straight out from the centre", {120, 120}, {130, 130}, 0},
        {"straight through the centre", {130, 130}, {70, 70}, 0},
        {"ending on the centre", {120, 100}, {100, 100}, 0},
        {"a point that is not a number", {120, 100}, {nan, 100}, 0},
        {"a point at infinity", {120, 100}, {120, inf}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_NEAR(SpinWheelRules::SwipeTorque({100, 100}, r.from, r.to, 2), r.torque, 1e-3f);
    }
}

// Each swipe starts from where the finger first is: no kick from the jump between two swipes.
TEST(SpinWheelRules, ASwipeStartsWithoutAKick) {
    SpinWheelRules rules(360, 1);
    const Vec2 centre{0, 0};
    EXPECT_EQ(rules.Drag({10, 0}, centre), 0) << "the first event only sets the start";
    EXPECT_NEAR(rules.Drag({10, 5}, centre), 5 * 10 / std::hypot(10.f, 5.f), 1e-4f);
    EXPECT_EQ(rules.Drag({NAN, 5}, centre), 0);
    EXPECT_GT(rules.Drag({10, 10}, centre), 0) << "a broken point is skipped, not kept";
    rules.EndDrag();
    EXPECT_FALSE(rules.HasPreviousPosition());
    EXPECT_EQ(rules.Drag({-500, 300}, centre), 0) << "a new swipe far away";
    EXPECT_LT(rules.Drag({-500, 310}, centre), 0);
}

// The wheel's speed over a game, as a timeline with the requirement at 360.
TEST(SpinWheelRules, SpeedShowsHintsPitchesAndWins) {
    struct Row {
        float speed;
        bool running;
        bool changed;
        int shown;
        bool hint;
        std::optional<float> pitch;
        bool won;
    };
    const std::optional<float> none;
    const Row rows[] = {
        {0, false, true, 0, false, none, false},  // prepared: shown, no hint before the start
        {0, true, false, 0, false, none, false},  // unchanged number: nothing to do
        {10.7f, true, true, 10, false, none, false},
        {-11.2f, true, true, 11, false, 11 * 3 / 360.0f, false},  // either way counts the same
        {11.9f, true, false, 11, false, none, false},
        {0.4f, true, true, 0, true, none, false},  // standing still again while the clock runs
        {180, true, true, 180, false, 1.5f, false},
        {359.99f, true, true, 359, false, 359 * 3 / 360.0f, false},
        {360, true, true, 360, false, none, true},
        {500, false, true, 500, false, none, false},  // the clock has stopped: no win, no sound
        {0, false, true, 0, false, none, false},      // no hint once the clock has stopped
        {1e30f, false, true, 1000000000, false, none, false},
    };
    SpinWheelRules rules(360, 1);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "speed " << r.speed << (r.running ? " running" : " stopped"));
        SpinWheelRules::SpeedUpdate u = rules.SetSpinVelocity(r.speed, r.running);
        EXPECT_EQ(u.changed, r.changed);
        EXPECT_EQ(rules.VelocityIntValue(), r.shown);
        EXPECT_EQ(u.showHint, r.hint);
        EXPECT_EQ(u.won, r.won);
        ASSERT_EQ(u.pitch.has_value(), r.pitch.has_value());
        if (r.pitch) {
            EXPECT_NEAR(*u.pitch, *r.pitch, 1e-5f);
        }
    }
    EXPECT_EQ(rules.SpeedText(), "1000000000/360");
}

TEST(SpinWheelRules, ASpeedThatIsNotFiniteIsRefused) {
    SpinWheelRules rules(720, 1);
    rules.SetSpinVelocity(42.5f, true);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        bool accepted = true;
        SpinWheelRules::SpeedUpdate u = rules.SetSpinVelocity(bad, true, &accepted);
        EXPECT_FALSE(accepted);
        EXPECT_FALSE(u.changed);
        EXPECT_FALSE(u.won) << "an infinite speed wins nothing";
        EXPECT_FLOAT_EQ(rules.SpinVelocity(), 42.5f);
        EXPECT_EQ(rules.SpeedText(), "42/720");
    }
}

TEST(SpinWheelRules, PitchFollowsTheShownSpeed) {
    struct Row {
        int speed, requirement;
        std::optional<float> pitch;
    };
    const Row rows[] = {
        {10, 360, std::nullopt}, {11, 360, 11 * 3 / 360.0f}, {120, 360, 1.0f},
        {359, 360, 2.991667f},   {360, 360, std::nullopt},   {11, 720, 11 * 3 / 720.0f},
        {719, 720, 2.995833f},   {11, 0, std::nullopt},  // a broken requirement of 0 counts as 1: already
                                                         // reached
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.speed << " of " << r.requirement);
        std::optional<float> p = SpinWheelRules::PitchFor(r.speed, r.requirement);
        ASSERT_EQ(p.has_value(), r.pitch.has_value());
        if (p) {
            EXPECT_NEAR(*p, *r.pitch, 1e-5f);
        }
    }
    EXPECT_EQ(SpinWheelRules(0, 1).Requirement(), 1);
}
