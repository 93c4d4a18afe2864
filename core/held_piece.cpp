/*
 * Keeps a piece held by keys inside the board by measuring how far its filled cells reach and
 * limiting its origin to match.
 */
#include "core/held_piece.h"

#include <algorithm>

namespace core {

PieceSpan pieceSpan(const ShapeMask& mask) {
  PieceSpan span;
  for (int r = 0; r < kMaskSide; ++r)
    for (int c = 0; c < kMaskSide; ++c)
      if (mask[r][c] == 1) {
        span.rows = std::max(span.rows, r + 1);
        span.cols = std::max(span.cols, c + 1);
      }
  return span;
}

Cell heldStart(const ShapeMask& mask) {
  const PieceSpan span = pieceSpan(mask);
  // A bar of three across starts at row (9 - 1) / 2 = 4, column (9 - 3) / 2 = 3.
  return {(kBoardSide - span.rows) / 2, (kBoardSide - span.cols) / 2};
}

Cell heldMove(const ShapeMask& mask, Cell at, int dRow, int dCol) {
  const PieceSpan span = pieceSpan(mask);
  // A piece three wide may start at columns 0 to 6.
  return {std::clamp(at.row + dRow, 0, kBoardSide - span.rows), std::clamp(at.col + dCol, 0, kBoardSide - span.cols)};
}

}  // namespace core
