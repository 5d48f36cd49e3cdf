// The puzzle and the wheel as components on a canvas of the null device, with a hand-advanced
// clock: the puzzle's pieces dragged through the real pointer routing, the wheel a body of the
// physics world on a hinge.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "game/content/BalanceData.h"
#include "game/minigames/MinigamePuzzle.h"
#include "game/minigames/MinigameSpin.h"
#include "tests/ui/UiFixture.h"

using eng::Node;
using eng::Vec2;

namespace {

std::shared_ptr<eng::Sprite> Pixel(const char* name) {
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    return eng::Sprite::FromTexture(eng::Texture::Create(4, 4, eng::TextureFormat::RGBA8, px.data(), name));
}

class GamesTest : public testui::UiFixture {
protected:
    GamesTest() {
        auto balance = std::make_unique<BalanceData>();
        balance->minigamePuzzleTime = 20;
        balance->minigameSpinTime = 10;
        balance->minigameSpinRequirement = 360;
        balance->minigameSpinTorque = 40;
        balance->minigameSpinDrag = 0.6f;
        BalanceData::Install(std::move(balance));
    }
    ~GamesTest() override { BalanceData::Reset(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    std::vector<bool> results;
};

// ---- the puzzle ----

class PuzzleTest : public GamesTest {
protected:
    static constexpr float kCell = 200;

    PuzzleTest() {
        board = Element(root, "Board", {0, 0}, {800, 900});
        grid = Element(board, "Grid", {0, -50}, {600, 600});
        for (int s = 0; s < MinigamePuzzle::PIECE_COUNT; ++s)
            PuzzleItem::Build(grid, {.name = "Piece " + std::to_string(s),
                                     .position = SlotCentre(s),
                                     .size = {196, 196},
                                     .partCentre = SlotCentre(s)});
        game = board->AddComponent<MinigamePuzzle>();
        game->puzzleParent = grid;
        game->coinSprite = coin;
        game->backgroundSprites = {backgroundA, backgroundB};
        game->OnResult = [this](bool won) { results.push_back(won); };
        Frame();
    }
    // A slot's centre in the grid (rows from the top left).
    static Vec2 SlotCentre(int slot) { return {float(slot % 3 - 1) * kCell, float(1 - slot / 3) * kCell}; }
    // The same point in canvas units (the grid sits 50 below the canvas centre).
    static Vec2 Canvas(Vec2 inGrid) { return inGrid + Vec2{0, -50}; }

    void Begin(int slot, int pointer = 0) {
        Vec2 at = Canvas(SlotCentre(slot));
        events->Press(Screen(at), pointer);
        events->Move(Screen(at + Vec2{30, 30}), pointer);  // past the drag threshold
        Frame();
    }
    void MoveTo(Vec2 canvasPoint, int pointer = 0) {
        events->Move(Screen(canvasPoint), pointer);
        Frame();
    }
    void End(Vec2 canvasPoint, int pointer = 0) {
        events->Move(Screen(canvasPoint), pointer);
        events->Release(Screen(canvasPoint), pointer);
        Frame();
    }
    // Drags the piece in slot `from` onto slot `to`, letting go a little off its centre.
    void DragSlot(int from, int to) {
        Begin(from);
        End(Canvas(SlotCentre(to) + Vec2{40, -35}));
    }
    void Play() {
        game->PrepareMinigame();
        game->StartMinigame();
        Frame();
    }

    Node* board = nullptr;
    Node* grid = nullptr;
    MinigamePuzzle* game = nullptr;
    std::shared_ptr<eng::Sprite> coin = Pixel("coin"), backgroundA = Pixel("a"), backgroundB = Pixel("b");
};

// Solving the board by drags: every drop swaps the two pieces' slots and child positions, the
// last one wins once, and a won board takes no more drags.
TEST_F(PuzzleTest, DragsSwapPiecesUntilTheBoardIsSolved) {
    Play();
    ASSERT_FALSE(game->Board().IsSolved()) << "a game never starts solved";
    int moves = 0;
    for (int slot = 0; slot < 9; ++slot) {
        int piece = game->Board().PieceAt(slot);
        if (piece == slot) continue;
        std::vector<int> before = game->Board().Arrangement();
        DragSlot(game->Board().SlotOf(slot), slot);  // the piece that belongs here, dropped on it
        ++moves;
        SCOPED_TRACE(testing::Message() << "move " << moves);
        EXPECT_EQ(game->Board().PieceAt(slot), slot);
        EXPECT_EQ(game->Board().SlotOf(piece), std::find(before.begin(), before.end(), slot) - before.begin())
            << "the other piece takes the dragged one's slot";
        for (int s = 0; s < 9; ++s) {
            PuzzleItem* at = game->PieceAt(s);
            ASSERT_NE(at, nullptr);
            EXPECT_EQ(grid->Child(size_t(s)), at->GetNode()) << "child order follows the slots";
            EXPECT_TRUE(at->Visible());
        }
        EXPECT_FALSE(game->fakeItem.Get());
    }
    EXPECT_TRUE(game->Board().IsSolved());
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(game->RunGameTimer());
    for (int s = 0; s < 9; ++s) EXPECT_FALSE(game->PieceAt(s)->CanMove) << "a won board stays still";
    Begin(0);
    EXPECT_FALSE(game->fakeItem.Get());
}

// While a piece is dragged its copy follows the pointer above the grid and the piece is hidden;
// a second finger's drag neither starts nor ends a move; only the first drag's end swaps.
TEST_F(PuzzleTest, OnlyTheDragThatBeganEndsAMove) {
    Play();
    std::vector<int> start = game->Board().Arrangement();
    PuzzleItem* dragged = game->PieceAt(4);
    Begin(4, 0);
    PuzzleItem* copy = game->fakeItem.Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetNode()->Parent(), board) << "outside the grid, above it";
    EXPECT_FALSE(dragged->Visible());
    EXPECT_FALSE(copy->CanMove);
    MoveTo({150, 220});
    Vec2 shown = copy->GetNode()->Position().xy(), finger = Screen({150, 220});
    EXPECT_NEAR(shown.x, finger.x, 0.01f);
    EXPECT_NEAR(shown.y, finger.y, 0.01f);

    for (int slot : {0, 4}) {  // another finger on another piece (not movable now), or on the same
        Begin(slot, 1);
        End(Canvas(SlotCentre(8)), 1);
        EXPECT_EQ(game->Board().Arrangement(), start) << "the second finger's drop moves nothing";
    }
    EXPECT_EQ(game->fakeItem.Get(), copy) << "and the first drag goes on";

    End(Canvas(SlotCentre(2)), 0);
    EXPECT_EQ(game->PieceAt(2), dragged);
    EXPECT_TRUE(dragged->Visible());
    EXPECT_FALSE(game->fakeItem.Get());
    Frame();
    EXPECT_EQ(board->ChildCount(), 1u) << "the copy is gone";
    for (int s = 0; s < 9; ++s) EXPECT_TRUE(game->PieceAt(s)->CanMove);
}

// The clock running out during a drag loses the game and takes the copy away; the finger's
// later release does nothing. Leaving the game during a drag cleans up the same way.
TEST_F(PuzzleTest, ADragStillGoingWhenTheGameEndsLeavesNothingBehind) {
    Play();
    std::vector<int> start = game->Board().Arrangement();
    PuzzleItem* dragged = game->PieceAt(0);
    Begin(0);
    ASSERT_TRUE(game->fakeItem.Get());
    for (int i = 0; i < 21 * 60 && results.empty(); ++i) Frame();
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(game->fakeItem.Get());
    EXPECT_TRUE(dragged->Visible());
    End(Canvas(SlotCentre(8)));
    EXPECT_EQ(game->Board().Arrangement(), start);
    EXPECT_EQ(board->ChildCount(), 1u);

    results.clear();
    Play();
    Begin(3);
    ASSERT_TRUE(game->fakeItem.Get());
    game->ExitMinigame();
    Frame();
    EXPECT_EQ(board->ChildCount(), 1u);
    for (int s = 0; s < 9; ++s) EXPECT_TRUE(game->PieceAt(s)->Visible());
    EXPECT_TRUE(results.empty());
}

// With coins for a prize every piece shows the coin over one background, each its own part.
TEST_F(PuzzleTest, EveryPieceShowsItsPartOfOnePicture) {
    Play();
    auto background = game->PieceAt(0)->backgroundImage.Get()->GetSprite();
    EXPECT_TRUE(background == backgroundA || background == backgroundB);
    for (int s = 0; s < 9; ++s) {
        PuzzleItem* piece = game->PieceAt(s);
        EXPECT_EQ(piece->itemImage.Get()->GetSprite(), coin);
        EXPECT_EQ(piece->backgroundImage.Get()->GetSprite(), background);
        // The pictures lie so that the piece's own part of the board is under it.
        int own = game->puzzleItemCorrectIndices.at(piece);
        Vec2 offset = piece->backgroundImage.Get()->GetNode()->LocalPosition().xy();
        EXPECT_EQ(offset, -SlotCentre(own));
    }
}

TEST_F(PuzzleTest, ABoardWithoutNinePiecesIsRefused) {
    engine.DestroyImmediate(grid->Child(8));
    try {
        game->PrepareMinigame();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Puzzle minigame requires exactly 9 puzzle items.");
    }
}

// ---- the wheel ----

class SpinTest : public GamesTest {
protected:
    SpinTest() {
        testui::UseAssetFonts();
        engine.GetClock().fixedDeltaTime = 1.0f / 60;
        engine.GetSystem<eng::PhysicsWorld>().SetGravity({0, -9.81f});
        board = Element(root, "Board", {0, 0}, {800, 900});
        centre = Element(board, "Centre", {0, 100}, {10, 10});
        wheelImage = Box(board, "Wheel", {0, 100}, {500, 500});
        velocity = Element(board, "Velocity", {0, -300}, {400, 80})->AddComponent<eng::Text>();
        hint = Element(board, "Hint", {0, -380}, {400, 80});
        Node* body = engine.CreateNode("Wheel Body");
        auto* rb = body->AddComponent<eng::Rigidbody2D>();
        rb->SetInertia(100);
        body->AddComponent<eng::HingeJoint2D>();
        game = board->AddComponent<MinigameSpin>();
        game->spinerBody = rb;
        game->spinerCenter = centre;
        game->spinerRenderer = wheelImage;
        game->infoVelocity = velocity;
        game->hintMessage = hint;
        game->OnResult = [this](bool won) { results.push_back(won); };
        Frame();
    }
    eng::Rigidbody2D* Body() const { return game->spinerBody.Get(); }
    // One drag event at a canvas point (the wheel's centre at (0, 100)).
    void DragAt(Vec2 canvasPoint, int pointer = 0) {
        eng::PointerEventData e;
        e.pointerId = pointer;
        e.position = Screen(canvasPoint);
        game->OnPanelDrag(e);
    }
    void EndDrag(int pointer = 0) {
        eng::PointerEventData e;
        e.pointerId = pointer;
        game->OnPanelDragEnd(e);
    }
    // A swipe of `steps` events `step` apart from `from`, a frame after each.
    void Swipe(Vec2 from, Vec2 step, int steps = 10, int pointer = 0) {
        for (int i = 0; i <= steps; ++i) {
            DragAt(from + step * float(i), pointer);
            Frame();
        }
        EndDrag(pointer);
    }
    void Play() {
        game->PrepareMinigame();
        game->StartMinigame();
    }

    Node* board = nullptr;
    Node* centre = nullptr;
    Node* hint = nullptr;
    eng::Image* wheelImage = nullptr;
    eng::Text* velocity = nullptr;
    MinigameSpin* game = nullptr;
};

// Swipes turn the wheel the way the finger pushes it, the picture turns with the body, a swipe
// through the centre does nothing, and the jump to a new swipe gives no kick.
TEST_F(SpinTest, SwipesTurnTheWheelTheWayTheFingerGoes) {
    Play();
    EXPECT_EQ(velocity->GetText(), "0/360");
    EXPECT_TRUE(hint->ActiveSelf()) << "standing still at the start";
    Swipe({200, 0}, {0, 20});  // up on the right side
    float spin = Body()->AngularVelocity();
    EXPECT_GT(spin, 20) << "counter-clockwise";
    EXPECT_FALSE(hint->ActiveSelf());
    EXPECT_NEAR(wheelImage->GetNode()->LocalRotation(), Body()->InterpolatedRotation(), 1e-3f);
    EXPECT_GT(Body()->Rotation(), 0);
    EXPECT_NEAR(Body()->Position().y, 0, 1e-3f) << "the hinge holds the wheel";

    Body()->SetAngularVelocity(0);
    Swipe({100, 200}, {20, 20});  // outwards along the line through the centre
    EXPECT_NEAR(Body()->AngularVelocity(), 0, 0.5f);

    Swipe({-200, 100}, {0, 20});  // up on the left side
    EXPECT_LT(Body()->AngularVelocity(), -20) << "clockwise";

    // A single event far from the last swipe's end adds nothing: the swipe starts there.
    Body()->SetAngularVelocity(0);
    DragAt({200, -300});
    Frame();
    EndDrag();
    EXPECT_NEAR(Body()->AngularVelocity(), 0, 1e-3f);
}

// A second finger's drag during a swipe is ignored: jumping between two fingers kicks nothing.
TEST_F(SpinTest, ASecondFingerDoesNotKickTheWheel) {
    Play();
    DragAt({200, 0}, 0);
    DragAt({-200, 0}, 1);
    DragAt({200, 0}, 0);
    DragAt({-200, 0}, 1);
    Frames(2);
    EXPECT_NEAR(Body()->AngularVelocity(), 0, 1e-3f);
    EndDrag(0);
    Swipe({200, 0}, {0, 20}, 5, 1);  // the other finger swipes once the first let go
    EXPECT_GT(Body()->AngularVelocity(), 5);
}

// Spun up to the requirement the game is won once, the wheel turns on without drag and the text
// keeps following it.
TEST_F(SpinTest, ReachingTheRequiredSpeedWins) {
    Play();
    for (int i = 0; i < 40 && results.empty(); ++i) Swipe({250, -150}, {0, 30});
    ASSERT_EQ(results, std::vector<bool>{true});
    EXPECT_GE(game->VelocityIntValue(), 360);
    EXPECT_FLOAT_EQ(Body()->AngularDrag(), 0);
    EXPECT_FALSE(game->RunGameTimer());
    float won = Body()->AngularVelocity();
    Frames(30);
    EXPECT_NEAR(Body()->AngularVelocity(), won, 0.5f) << "free of drag";
    EXPECT_EQ(velocity->GetText(), std::to_string(game->VelocityIntValue()) + "/360");
    EXPECT_FALSE(hint->ActiveSelf());

    Play();  // the next game starts from a standing wheel with its drag back
    EXPECT_EQ(velocity->GetText(), "0/360");
    EXPECT_FLOAT_EQ(Body()->AngularDrag(), 0.6f);
    Frames(2);
    EXPECT_EQ(game->VelocityIntValue(), 0);
}

// Once the clock has run out, reaching the speed wins nothing; the text still follows the wheel.
TEST_F(SpinTest, NoWinAfterTheClockRanOut) {
    Play();
    Frames(11 * 60 + 10);
    ASSERT_EQ(results, std::vector<bool>{false});
    Body()->SetAngularVelocity(-1000);
    Frames(2);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_GT(game->VelocityIntValue(), 360);
    EXPECT_EQ(velocity->GetText(), std::to_string(game->VelocityIntValue()) + "/360");
    EXPECT_FALSE(hint->ActiveSelf());
}

}  // namespace
