/*
 * Checks when the game can go on: some visible tray piece must still fit on the board. Boards are
 * drawn as text, with row 8 on the first line and '.' for a free cell, and tray slots are built
 * from shape-table indices. The tests ask about one slot, about the whole tray, and about the
 * first cell where a shape fits.
 */
#include "core/game_over.h"

#include <gtest/gtest.h>

#include "tests/core/board_fixture.h"

namespace {

using test::boardFromPicture;

// The index is not checked here, so callers must keep it from 0 to core::kShapeCount - 1.
core::TraySlot slot(int shape, bool visible) { return {core::shapeTable()[static_cast<std::size_t>(shape)], visible}; }

// Every free cell isolated: no two free cells share a side.
const core::BoardStates kIsolatedHoles = boardFromPicture({
    ".#.#.#.#.",
    "#########",
    "#.#.#.#.#",
    "#########",
    ".#.#.#.#.",
    "#########",
    "#.#.#.#.#",
    "#########",
    ".#.#.#.#.",
});

TEST(GameOver, IsolatedHolesTakeOnlyTheSingleCell) {
  for (int shape = 0; shape < core::kShapeCount; ++shape) {
    SCOPED_TRACE(shape);
    // The same shape fills all three slots, so the answer depends on that shape alone.
    const bool fits = core::canAnySlotMove(kIsolatedHoles, {slot(shape, true), slot(shape, true), slot(shape, true)});
    EXPECT_EQ(fits, shape == 0);
  }
}

TEST(GameOver, HiddenSlotsNeverCount) {
  const core::BoardStates empty{};
  struct Case {
    const char* name;
    const core::BoardStates* board;
    std::array<core::TraySlot, 3> tray;
    bool goesOn;
  };
  // In the first case shapes 7 and 12 are visible but cannot fit the isolated holes, so only a
  // wrongly counted hidden slot could give true.
  const Case cases[] = {
      {"only a hidden single cell would fit", &kIsolatedHoles, {slot(0, false), slot(7, true), slot(12, true)}, false},
      {"all hidden on an empty board", &empty, {slot(0, false), slot(0, false), slot(0, false)}, false},
      {"the visible single cell in the last slot",
       &kIsolatedHoles,
       {slot(7, true), slot(0, false), slot(0, true)},
       true},
      {"any visible piece on an empty board", &empty, {slot(0, false), slot(15, true), slot(0, false)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(core::canAnySlotMove(*c.board, c.tray), c.goesOn);
  }
}

TEST(GameOver, NearlyFullBoardWithOneGap) {
  // A two-cell horizontal gap in the top right corner.
  const core::BoardStates board = boardFromPicture({
      "#######..",
      "#########",
      "#########",
      "#########",
      "#########",
      "#########",
      "#########",
      "#########",
      "#########",
  });
  EXPECT_TRUE(core::canSlotMove(board, slot(1, true)));
  EXPECT_FALSE(core::canSlotMove(board, slot(4, true)));
  EXPECT_FALSE(core::canSlotMove(board, slot(2, true)));
  EXPECT_EQ(core::findFirstFit(board, core::shapeTable()[1]), (core::Cell{8, 7}));
  EXPECT_FALSE(core::canAnySlotMove(board, {slot(4, true), slot(2, true), slot(15, true)}));
}

TEST(GameOver, FirstFitScansRowsBottomUp) {
  core::BoardStates board{};
  for (int col = 0; col < 9; ++col) test::setCell(board, 0, col, 1);
  test::setCell(board, 1, 0, 1);
  // Row 0 is full and (1, 0) is taken, so (1, 1) is the first free cell from the bottom; a
  // top-down scan would answer with row 8.
  EXPECT_EQ(core::findFirstFit(board, core::shapeTable()[0]), (core::Cell{1, 1}));
  EXPECT_EQ(core::findFirstFit(test::fullBoard(), core::shapeTable()[0]), std::nullopt);
}

}  // namespace
