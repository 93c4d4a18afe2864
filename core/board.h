#pragma once
// The 9x9 board's cell states and the rules that read them: the fit rule and placing a piece.
// Row 0 is the bottom row, column 0 the leftmost; a state is 0 (empty) or 1 (filled).
#include <array>
#include <cstdint>
#include <vector>

#include "core/shape.h"

namespace core {

inline constexpr int kBoardSide = 9;
inline constexpr int kZoneSide = 3;

// Indexed [row][column].
using BoardStates = std::array<std::array<std::int32_t, kBoardSide>, kBoardSide>;

struct Cell {
  int row = 0;
  int col = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// An all-empty board.
BoardStates emptyBoard();

// True when every filled mask cell lands inside the board on a cell whose state is not 1.
// An origin outside 0..8 never fits.
bool isValidPosition(const BoardStates& board, const ShapeMask& mask, int row, int col);

// Places the mask at (row, col) when it fits: its cells become state 1 and are returned in
// mask order (r, then c) for the caller to paint. Returns an empty list, board untouched,
// when the piece does not fit.
std::vector<Cell> placeShape(BoardStates& board, const ShapeMask& mask, int row, int col);

}  // namespace core
