#pragma once
// The picture puzzle: the prize's picture (or a coin) over a background, cut into a 3 × 3 grid of
// pieces, shuffled; the player drags a piece onto another to swap the two, and wins when every
// piece is in its place before the clock runs out.
//
// Slots are the places of puzzleParent's children on the first preparation, in child order;
// each piece belongs where it stood then. A move keeps the child order in step with the slots.
//
// One drag at a time: it begins on a movable piece (all pieces stop being movable until it
// ends), a copy of the piece follows its pointer above the grid while the piece itself is
// hidden, and only the end of that same drag drops it, onto the piece nearest to the pointer.
// The end of a drag the game never took (another finger, a piece that could not move) changes
// nothing. When the clock runs out, or the game is left, during a drag, the copy goes and the
// piece shows again.
#include <map>
#include <memory>
#include <vector>

#include "engine/render/Sprite.h"
#include "game/minigames/MinigameController.h"
#include "game/minigames/PuzzleBoard.h"
#include "game/minigames/PuzzleItem.h"

class AudioComponent;

class MinigamePuzzle : public MinigameController {
public:
    static constexpr int PIECE_COUNT = 9;

    // Backgrounds to choose from, and the picture used when the prize is coins.
    std::vector<std::shared_ptr<eng::Sprite>> backgroundSprites;
    std::shared_ptr<eng::Sprite> coinSprite;
    // The node whose 9 children are the pieces.
    eng::Ref<eng::Node> puzzleParent;
    eng::Ref<AudioComponent> puzzlePlaceCorrect, puzzlePlaceWrong;

    // The pieces in their first child order, and each piece's own slot.
    std::vector<eng::Ref<PuzzleItem>> puzzleItems;
    std::map<const PuzzleItem*, int> puzzleItemCorrectIndices;
    // The copy of the piece being dragged, while a drag lasts.
    eng::Ref<PuzzleItem> fakeItem;

    // Shuffles the board (never solved), chooses the pictures, shows the clock stopped. A board
    // without exactly 9 pieces is a scene bug: std::logic_error on the first preparation.
    void PrepareMinigame() override;
    // The clock runs and every piece can be dragged.
    void StartMinigame() override;
    // Also drops a drag in progress.
    void ExitMinigame() override;

    const PuzzleBoard& Board() const { return board_; }
    // The piece in a slot (null off the board or before the first preparation).
    PuzzleItem* PieceAt(int slot) const;

protected:
    // The copy follows its pointer, after the frame's other updates.
    void LateUpdate() override;
    void OnTimeUp() override;

private:
    void CollectPieces();
    void BeginMove(PuzzleItem& item, const eng::PointerEventData& pointer);
    void EndMove(PuzzleItem& item, const eng::PointerEventData& pointer);
    // The copy goes, the dragged piece shows again; nothing becomes movable.
    void DropDrag();
    // Every piece to its slot's place and child position.
    void Arrange();
    void SetAllMovable(bool movable);
    PuzzleItem* NearestPiece(eng::Vec2 world) const;
    void PlaceCopy(eng::Vec2 world);
    int PieceIndex(const PuzzleItem* item) const;

    PuzzleBoard board_{PIECE_COUNT};
    std::vector<eng::Vec2> slotPositions_;
    eng::Ref<PuzzleItem> dragged_;
    int dragPointer_ = -1;
};
