/*
 * Checks the two board rules, whether a piece fits at a position and what placing it changes. A
 * position names the board cell under the mask's row 0, column 0; mask rows grow upwards and
 * columns to the right. Pieces are picked by index from the shared shape table, and boards come
 * either empty or from pictures whose last line is row 0.
 */
#include "core/board.h"

#include <gtest/gtest.h>

#include "tests/core/board_fixture.h"

namespace {

using test::boardFromPicture;

// The index is not checked, so it must lie within the shape table.
const core::ShapeMask& shape(int index) { return core::shapeTable()[static_cast<std::size_t>(index)]; }

// A piece fits when each filled mask cell lands on the board and on no cell of state 1. The bar of
// four at column 5 reaches 5 + 3 = 8, the last column, while at column 6 it would need column 9.
TEST(Board, FitRuleAtTheEdgesAndOnOccupiedCells) {
  // One filled cell at (4, 4); everything else empty.
  const core::BoardStates oneFilled = boardFromPicture({
      ".........",
      ".........",
      ".........",
      ".........",
      "....#....",
      ".........",
      ".........",
      ".........",
      ".........",
  });
  const core::BoardStates empty{};
  // The board is held by pointer so that the cases can share two boards, both of which outlive the
  // table.
  struct Case {
    const char* name;
    const core::BoardStates* board;
    int shape;
    int row;
    int col;
    bool fits;
  };
  const Case cases[] = {
      {"bar of four at column 5", &empty, 3, 0, 5, true},
      {"bar of four at column 6 sticks out", &empty, 3, 0, 6, false},
      {"vertical four at row 5", &empty, 6, 5, 0, true},
      {"vertical four at row 6 sticks out", &empty, 6, 6, 0, false},
      {"corner of five in the top right", &empty, 15, 6, 6, true},
      {"corner of five one row too high", &empty, 15, 7, 6, false},
      {"corner of five one column too far", &empty, 15, 6, 7, false},
      {"single cell in the last corner", &empty, 0, 8, 8, true},
      {"single cell on the filled cell", &oneFilled, 0, 4, 4, false},
      {"square covering the filled cell", &oneFilled, 7, 3, 3, false},
      {"square beside the filled cell", &oneFilled, 7, 2, 2, true},
      {"square just right of the filled cell", &oneFilled, 7, 4, 5, true},
      // Shape 10's row 0 is ".#": its origin cell is not part of the piece.
      {"origin over the filled cell but mask empty there", &oneFilled, 10, 4, 4, true},
      {"shape 10 whose upper-left cell hits the filled cell", &oneFilled, 10, 3, 4, false},
      {"origin below the board", &empty, 0, -1, 0, false},
      {"origin left of the board", &empty, 0, 0, -1, false},
      {"origin past the board", &empty, 0, 9, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(core::isValidPosition(*c.board, shape(c.shape), c.row, c.col), c.fits);
  }
}

TEST(Board, OnlyStateOneBlocksAFit) {
  core::BoardStates board{};
  test::setCell(board, 0, 0, 2);  // never written by the game; the fit rule looks for 1 only
  EXPECT_TRUE(core::isValidPosition(board, shape(0), 0, 0));
}

// The returned cells come row by row from the bottom, left to right. Placed at (2, 3), shape 10
// skips its empty origin and fills (2, 4), then (3, 3) and (3, 4).
TEST(Board, PlacingFillsExactlyTheMaskCells) {
  core::BoardStates board{};
  const std::vector<core::Cell> placed = core::placeShape(board, shape(10), 2, 3);
  const std::vector<core::Cell> expected = {{2, 4}, {3, 3}, {3, 4}};
  EXPECT_EQ(placed, expected);
  EXPECT_EQ(board, boardFromPicture({
                       ".........",
                       ".........",
                       ".........",
                       ".........",
                       ".........",
                       "...##....",
                       "....#....",
                       ".........",
                       ".........",
                   }));
}

// An empty result is the sign of refusal. The board must stay untouched even when part of the
// piece would fit: the bar at column 6 has room for columns 6 to 8 and lacks only column 9.
TEST(Board, RefusedPlacementLeavesTheBoardAlone) {
  core::BoardStates board{};
  test::setCell(board, 0, 8, 1);
  const core::BoardStates before = board;
  EXPECT_TRUE(core::placeShape(board, shape(1), 0, 7).empty());  // onto the filled cell
  EXPECT_TRUE(core::placeShape(board, shape(3), 5, 6).empty());  // past column 8
  EXPECT_EQ(board, before);
}

}  // namespace
