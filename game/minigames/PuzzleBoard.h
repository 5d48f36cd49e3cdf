#pragma once
// The picture puzzle's rules as plain values. The board has slots 0 … n−1 (the grid in reading
// order) and pieces 0 … n−1; piece p belongs in slot p. A move drops one piece onto another (or
// onto itself) and swaps their slots; the board is solved when every piece is in its slot.
#include <vector>

#include "engine/core/Random.h"

class PuzzleBoard {
public:
    // What a drop did: the board is solved, or the dropped piece landed on its own slot or not.
    enum class DropResult { Solved, PlacedCorrect, PlacedWrong, Ignored };

    // A solved board of `pieces` pieces (at least 1).
    explicit PuzzleBoard(int pieces = 9);

    int Size() const { return int(pieceAt_.size()); }
    // The piece in a slot, and the slot of a piece (−1 for an index off the board).
    int PieceAt(int slot) const;
    int SlotOf(int piece) const;
    bool IsInPlace(int piece) const { return piece >= 0 && piece < Size() && SlotOf(piece) == piece; }
    bool IsSolved() const;
    // Slot order of the pieces: element s is the piece in slot s.
    const std::vector<int>& Arrangement() const { return pieceAt_; }

    // Swaps the slots of two pieces; a piece dropped on itself stays and still counts as a move.
    // An index off the board changes nothing.
    DropResult Drop(int piece, int ontoPiece);

    // A uniformly random arrangement that is never already solved (a board of one piece
    // excepted): a game that starts solved would be won by any tap.
    void Shuffle(eng::RandomStream& random);
    // Puts the pieces in the given slot order; false (and nothing changes) unless it holds every
    // piece once.
    bool SetArrangement(const std::vector<int>& pieceAtSlot);

private:
    std::vector<int> pieceAt_;
    std::vector<int> slotOf_;
};
