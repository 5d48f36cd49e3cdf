/*
 * Keeps one permutation in two mirrored arrays, slot to piece and piece to slot, so a lookup
 * either way is a single index. Drop and SetArrangement change both arrays together, and Shuffle
 * goes through those two, so the mirror holds after every move.
 */
#include "game/minigames/PuzzleBoard.h"

#include <algorithm>
#include <numeric>
#include <utility>

// slotOf_ takes its size from pieceAt_, which relies on pieceAt_ being declared first in the
// class.
PuzzleBoard::PuzzleBoard(int pieces) : pieceAt_(size_t(std::max(1, pieces))), slotOf_(pieceAt_.size()) {
    std::iota(pieceAt_.begin(), pieceAt_.end(), 0);
    std::iota(slotOf_.begin(), slotOf_.end(), 0);
}

int PuzzleBoard::PieceAt(int slot) const {
    return slot >= 0 && slot < Size() ? pieceAt_[size_t(slot)] : -1;
}

int PuzzleBoard::SlotOf(int piece) const {
    return piece >= 0 && piece < Size() ? slotOf_[size_t(piece)] : -1;
}

bool PuzzleBoard::IsSolved() const {
    for (int s = 0; s < Size(); ++s)
        if (pieceAt_[size_t(s)] != s) return false;
    return true;
}

PuzzleBoard::DropResult PuzzleBoard::Drop(int piece, int ontoPiece) {
    if (piece < 0 || piece >= Size() || ontoPiece < 0 || ontoPiece >= Size()) return DropResult::Ignored;
    int from = slotOf_[size_t(piece)], to = slotOf_[size_t(ontoPiece)];
    // On a solved board of three, dropping 0 onto 2 gives {2, 1, 0} and PlacedWrong. With both
    // pieces the same, the swap and both writes change nothing.
    std::swap(pieceAt_[size_t(from)], pieceAt_[size_t(to)]);
    slotOf_[size_t(piece)] = to;
    slotOf_[size_t(ontoPiece)] = from;
    if (IsSolved()) return DropResult::Solved;
    return IsInPlace(piece) ? DropResult::PlacedCorrect : DropResult::PlacedWrong;
}

void PuzzleBoard::Shuffle(eng::RandomStream& random) {
    std::vector<int> order(pieceAt_.size());
    std::iota(order.begin(), order.end(), 0);
    // One in n! draws comes out solved; a few redraws make that vanishingly rare, and a swap of
    // the first two slots settles the rest.
    for (int attempt = 0; attempt < 8; ++attempt) {
        for (size_t i = order.size(); i > 1; --i)
            std::swap(order[i - 1], order[size_t(random.RangeInt(0, int(i)))]);
        SetArrangement(order);
        if (!IsSolved()) return;
    }
    // Only a solved board gets here, so this swap surely unsolves it; a single piece has nothing
    // to swap.
    if (Size() > 1) Drop(pieceAt_[0], pieceAt_[1]);
}

bool PuzzleBoard::SetArrangement(const std::vector<int>& pieceAtSlot) {
    if (pieceAtSlot.size() != pieceAt_.size()) return false;
    std::vector<int> slotOf(pieceAtSlot.size(), -1);
    for (size_t s = 0; s < pieceAtSlot.size(); ++s) {
        int p = pieceAtSlot[s];
        // Equal sizes and no repeats together mean every piece is present: {0, 0, 2} fails at slot
        // 1.
        if (p < 0 || p >= Size() || slotOf[size_t(p)] != -1) return false;
        slotOf[size_t(p)] = int(s);
    }
    pieceAt_ = pieceAtSlot;
    slotOf_ = std::move(slotOf);
    return true;
}
