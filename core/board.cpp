/*
 * Tests whether a shape mask fits on the board and writes it there. placeShape has isValidPosition
 * check the whole mask before it changes a cell, so a refused piece never leaves a partial mark.
 */
#include "core/board.h"

namespace core {

BoardStates emptyBoard() { return BoardStates{}; }

bool isValidPosition(const BoardStates& board, const ShapeMask& mask, int row, int col) {
  if (row < 0 || col < 0 || row >= kBoardSide || col >= kBoardSide) return false;
  for (int r = 0; r < kMaskSide; ++r) {
    for (int c = 0; c < kMaskSide; ++c) {
      if (mask[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] != 1) continue;
      const int br = row + r;
      const int bc = col + c;
      // Only filled mask cells are held to the edges: a mask filled in its column 0 alone can
      // still fit at col 8.
      if (br >= kBoardSide || bc >= kBoardSide) return false;
      if (board[static_cast<std::size_t>(br)][static_cast<std::size_t>(bc)] == 1) return false;
    }
  }
  return true;
}

std::vector<Cell> placeShape(BoardStates& board, const ShapeMask& mask, int row, int col) {
  std::vector<Cell> placed;
  if (!isValidPosition(board, mask, row, col)) return placed;
  placed.reserve(kMaskSide);
  for (int r = 0; r < kMaskSide; ++r) {
    for (int c = 0; c < kMaskSide; ++c) {
      if (mask[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] != 1) continue;
      board[static_cast<std::size_t>(row + r)][static_cast<std::size_t>(col + c)] = 1;
      placed.push_back({row + r, col + c});
    }
  }
  return placed;
}

}  // namespace core
