/*
 * Runs the swap puzzle by keeping the scene in step with the board object, which knows which piece
 * lies in which slot. The first preparation records the pieces and their places; every preparation
 * then shuffles the board, lays the pieces out and hooks their drag callbacks. A drag goes through
 * BeginMove, LateUpdate and EndMove, and the drop changes the board first and the nodes after it.
 * DropDrag is the common way out of a drag, also when the round is prepared again, left or timed
 * out.
 */
#include "game/minigames/MinigamePuzzle.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/AudioComponent.h"
#include "game/content/BalanceData.h"
#include "game/content/IDataUnit.h"
#include "game/minigames/MinigameRules.h"
#include "game/minigames/MinigamesManager.h"

namespace {

// A piece's place in its parent: the anchored position of its rectangle, else its node's.
eng::Vec2 PlaceOf(eng::Node* n) {
    if (auto* rt = n->GetComponent<eng::RectTransform>()) return rt->AnchoredPosition();
    return n->LocalPosition().xy();
}

// Writes a place in the same coordinates PlaceOf reads, so a recorded slot can be handed to
// another piece of the same kind of node. A plain node keeps its depth.
void MoveTo(eng::Node* n, eng::Vec2 place) {
    if (auto* rt = n->GetComponent<eng::RectTransform>()) {
        rt->SetAnchoredPosition(place);
        rt->Refresh();
    } else {
        n->SetLocalPosition({place, n->LocalPosition().z});
    }
}

// The prize's picture: the manager's item, or none for coins.
std::shared_ptr<eng::Sprite> PrizePicture() {
    MinigamesManager* manager = MinigamesManager::Instance();
    LockableDataUnit* unit = manager ? manager->VictoryReward() : nullptr;
    return unit ? LoadUnitPicture(*unit) : nullptr;
}

}  // namespace

// Children without a PuzzleItem are skipped, so the check counts pieces and not children. It comes
// before any member is filled: after a failure the lists are still empty and the next preparation
// collects again.
void MinigamePuzzle::CollectPieces() {
    std::vector<PuzzleItem*> found;
    if (eng::Node* parent = puzzleParent.Get())
        for (size_t i = 0; i < parent->ChildCount(); ++i)
            if (auto* item = parent->Child(i)->GetComponent<PuzzleItem>()) found.push_back(item);
    if (found.size() != size_t(PIECE_COUNT))
        throw std::logic_error("Puzzle minigame requires exactly 9 puzzle items.");
    // The index k is at once the piece's number, its correct slot and the index of its place in
    // slotPositions_.
    for (size_t k = 0; k < found.size(); ++k) {
        puzzleItems.emplace_back(found[k]);
        puzzleItemCorrectIndices[found[k]] = int(k);
        slotPositions_.push_back(PlaceOf(found[k]->GetNode()));
    }
}

void MinigamePuzzle::PrepareMinigame() {
    MinigameController::PrepareMinigame();
    // A drag left over from an earlier round would keep its copy on the screen and its piece
    // hidden.
    DropDrag();
    const BalanceData* balance = BalanceData::Instance();
    // A table value of 30 gives a clock of 30.99; without a table only 0.99 is left.
    SetGameTimer(float(balance ? balance->minigamePuzzleTime : 0) + 0.99f);
    // Collected once only: Arrange reorders the children later, so their order would no longer
    // tell where each piece belongs.
    if (puzzleItems.empty()) CollectPieces();

    board_.Shuffle(eng::Random::Gameplay());
    Arrange();

    std::shared_ptr<eng::Sprite> background;
    if (!backgroundSprites.empty())
        background =
            backgroundSprites[size_t(eng::Random::Gameplay().RangeInt(0, int(backgroundSprites.size())))];
    // The manager settles the reward before it prepares the game, so the prize is already known
    // here. Coins, or an item whose picture cannot be had, fall back to the coin sprite.
    std::shared_ptr<eng::Sprite> item = PrizePicture();
    if (!item) item = coinSprite;

    eng::Ref<MinigamePuzzle> self(this);
    for (const eng::Ref<PuzzleItem>& ref : puzzleItems) {
        PuzzleItem* piece = ref.Get();
        if (!piece) continue;
        piece->SetPictures(background, item);
        piece->SetVisible(true);
        // The pieces stay fixed until StartMinigame, so the shuffled board can be seen but not
        // moved.
        piece->CanMove = false;
        piece->OnBeginMove = [self](PuzzleItem& moved, const eng::PointerEventData& pointer) {
            if (MinigamePuzzle* game = self.Get()) game->BeginMove(moved, pointer);
        };
        piece->OnEndMove = [self](PuzzleItem& moved, const eng::PointerEventData& pointer) {
            if (MinigamePuzzle* game = self.Get()) game->EndMove(moved, pointer);
        };
    }
}

void MinigamePuzzle::StartMinigame() {
    MinigameController::StartMinigame();
    SetRunGameTimer(true);
    SetAllMovable(true);
}

void MinigamePuzzle::ExitMinigame() {
    DropDrag();
    MinigameController::ExitMinigame();
}

void MinigamePuzzle::OnTimeUp() {
    DropDrag();
    MinigameController::OnTimeUp();
}

// The board answers with a piece number; a negative one, or one past the collected pieces, gives
// null.
PuzzleItem* MinigamePuzzle::PieceAt(int slot) const {
    int piece = board_.PieceAt(slot);
    return piece >= 0 && size_t(piece) < puzzleItems.size() ? puzzleItems[size_t(piece)].Get() : nullptr;
}

int MinigamePuzzle::PieceIndex(const PuzzleItem* item) const {
    auto it = puzzleItemCorrectIndices.find(item);
    return it == puzzleItemCorrectIndices.end() ? -1 : it->second;
}

// Slots are filled from 0 upward, so giving a piece its child index shifts only pieces that are
// still to be placed.
void MinigamePuzzle::Arrange() {
    for (int slot = 0; slot < board_.Size() && size_t(slot) < slotPositions_.size(); ++slot) {
        PuzzleItem* piece = PieceAt(slot);
        if (!piece) continue;
        MoveTo(piece->GetNode(), slotPositions_[size_t(slot)]);
        piece->GetNode()->SetSiblingIndex(slot);
    }
}

void MinigamePuzzle::SetAllMovable(bool movable) {
    for (const eng::Ref<PuzzleItem>& ref : puzzleItems)
        if (PuzzleItem* piece = ref.Get()) piece->CanMove = movable;
}

// The pointer's position is turned into the space of the copy's parent, because MoveTo writes a
// place relative to the parent.
void MinigamePuzzle::PlaceCopy(eng::Vec2 world) {
    if (PuzzleItem* copy = fakeItem.Get()) {
        eng::Node* n = copy->GetNode();
        eng::Node* parent = n->Parent();
        MoveTo(n, parent ? parent->InverseTransformPoint(world) : world);
    }
}

void MinigamePuzzle::BeginMove(PuzzleItem& item, const eng::PointerEventData& pointer) {
    // A second drag, a drag outside an active game and a piece unknown to the board are refused
    // before any state changes.
    if (!IsActive() || dragged_.Get() || PieceIndex(&item) < 0) return;
    eng::Node* grid = puzzleParent.Get();
    // The copy hangs from the grid's parent, so the grid's own children stay in step with the
    // slots. A grid without a parent takes the copy itself.
    eng::Node* above = grid && grid->Parent() ? grid->Parent() : grid;
    if (!above) return;
    dragged_ = &item;
    dragPointer_ = pointer.pointerId;
    fakeItem = item.Copy(above, item.GetNode()->Name() + " Copy");
    // The copy takes the piece's size on the screen, whatever scales lie between.
    if (PuzzleItem* copy = fakeItem.Get()) {
        // A piece with a screen scale of 2 under a parent scaled 4 needs a local scale of 0.5. A
        // parent scale of 0 is left out, as it would divide by zero.
        eng::Vec2 own = item.GetNode()->LossyScale(), there = above->LossyScale();
        if (there.x != 0 && there.y != 0) copy->GetNode()->SetLocalScale({own.x / there.x, own.y / there.y});
    }
    PlaceCopy(pointer.position);
    item.SetVisible(false);
    SetAllMovable(false);
}

void MinigamePuzzle::LateUpdate() {
    // The hidden piece stays in its slot and goes on supplying the drag position; only the copy
    // moves.
    if (PuzzleItem* piece = dragged_.Get()) PlaceCopy(piece->DragPosition());
}

void MinigamePuzzle::EndMove(PuzzleItem& item, const eng::PointerEventData& pointer) {
    // Only the drag the game took ends a move; the end of any other drag changes nothing.
    if (dragged_.Get() != &item || pointer.pointerId != dragPointer_) return;
    if (!RunGameTimer()) return;
    DropDrag();
    // The dragged piece never left its slot and takes part in the search, so a release near its
    // old place passes the same piece twice, as does a search that finds nothing. Drop is given
    // piece numbers, not slots.
    PuzzleItem* target = NearestPiece(pointer.position);
    PuzzleBoard::DropResult result = board_.Drop(PieceIndex(&item), PieceIndex(target ? target : &item));
    Arrange();
    switch (result) {
        // The early return leaves the pieces locked after a win, and the clock stops before the
        // win is reported.
        case PuzzleBoard::DropResult::Solved:
            SetRunGameTimer(false);
            WinCurrentMinigame();
            return;
        case PuzzleBoard::DropResult::PlacedCorrect:
            PlaySound(puzzlePlaceCorrect);
            break;
        case PuzzleBoard::DropResult::PlacedWrong:
        case PuzzleBoard::DropResult::Ignored:
            PlaySound(puzzlePlaceWrong);
            break;
    }
    SetAllMovable(true);
}

// Works with no drag under way too, since both references are checked. Movability is left to the
// caller: EndMove frees the pieces again, while a timeout or an exit leaves them locked.
void MinigamePuzzle::DropDrag() {
    if (PuzzleItem* copy = fakeItem.Get())
        if (eng::Engine* engine = eng::Engine::Current()) engine->Destroy(copy->GetNode());
    fakeItem.Reset();
    if (PuzzleItem* piece = dragged_.Get()) piece->SetVisible(true);
    dragged_.Reset();
    dragPointer_ = -1;
}

// Squared distances order the pieces just as real ones would: offsets of 3 and 4 give 25. On a tie
// the earlier piece in the list wins.
PuzzleItem* MinigamePuzzle::NearestPiece(eng::Vec2 world) const {
    PuzzleItem* nearest = nullptr;
    float best = 0;
    for (const eng::Ref<PuzzleItem>& ref : puzzleItems) {
        PuzzleItem* piece = ref.Get();
        if (!piece) continue;
        eng::Vec3 d = piece->GetNode()->Position() - eng::Vec3{world, 0};
        float squared = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!nearest || squared < best) {
            nearest = piece;
            best = squared;
        }
    }
    return nearest;
}
