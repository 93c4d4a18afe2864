#pragma once
// Where a tray piece held by keys (or a gamepad) sits over the board: the cell under its mask
// position (0, 0), always such that every cell of the piece lies on the board. It is picked up
// over the middle of the board and moved a cell at a time; a move that would take a cell off the
// board stops at the edge. Whether it fits there is the game model's fits().
#include "core/board.h"
#include "core/shape.h"

namespace core {

// The rows and columns the piece's filled cells span from its mask origin (1-5 each).
struct PieceSpan {
  int rows = 1;
  int cols = 1;
  friend bool operator==(const PieceSpan&, const PieceSpan&) = default;
};
PieceSpan pieceSpan(const ShapeMask& mask);

// Where a piece picked up by keys first sits: as near the middle of the board as it can, the
// odd cell left over going low and left.
Cell heldStart(const ShapeMask& mask);

// `at` moved by (dRow, dCol), each axis kept on the board for this piece.
Cell heldMove(const ShapeMask& mask, Cell at, int dRow, int dCol);

}  // namespace core
