// A piece held by keys: where it starts, how it moves, and that it never leaves the board.
#include "core/held_piece.h"

#include <gtest/gtest.h>

namespace {
core::ShapeMask shape(int index) { return core::shapeTable()[static_cast<size_t>(index)]; }
}  // namespace

TEST(HeldPieceTest, StartsAsNearTheMiddleAsTheBoardAllows) {
  const struct {
    int shape;
    core::PieceSpan span;
    core::Cell start;
  } cases[] = {
      {0, {1, 1}, {4, 4}},   // one cell: the middle cell
      {3, {1, 4}, {4, 2}},   // a bar of four: the odd cell left over goes left
      {6, {4, 1}, {2, 4}},   // standing, it goes low
      {7, {2, 2}, {3, 3}},   // a square
      {12, {3, 3}, {3, 3}},  // a corner of five
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::pieceSpan(shape(c.shape)), c.span) << c.shape;
    EXPECT_EQ(core::heldStart(shape(c.shape)), c.start) << c.shape;
  }
}

TEST(HeldPieceTest, MovesStopAtTheEdgeForEachPiece) {
  const struct {
    int shape;
    core::Cell at;
    int dRow, dCol;
    core::Cell to;
  } cases[] = {
      {0, {4, 4}, 1, 0, {5, 4}},                               // up
      {0, {4, 4}, 0, -1, {4, 3}},                              // left
      {0, {0, 0}, -1, -1, {0, 0}},                             // the lower-left corner holds
      {0, {8, 8}, 1, 1, {8, 8}},                               // so does the upper-right
      {3, {4, 5}, 0, 1, {4, 5}},                               // a bar of four reaches column 5 at most: 5 + 4 = 9
      {3, {4, 4}, 0, 1, {4, 5}},   {6, {5, 0}, 1, 0, {5, 0}},  // standing, row 5 at most
      {12, {6, 6}, 0, 0, {6, 6}},                              // a corner of five already at its edge
      {12, {8, 8}, 0, 0, {6, 6}},                              // a cell off the board for it is brought back on
  };
  for (const auto& c : cases)
    EXPECT_EQ(core::heldMove(shape(c.shape), c.at, c.dRow, c.dCol), c.to)
        << c.shape << " from " << c.at.row << "," << c.at.col;
}
