/*
 * Checks how full rows, columns and 3 x 3 zones are found, scored, praised and turned into an
 * ordered list of clearing steps. The small rules for points, praise and full zones are tested
 * first on their own, then together through planClear, which leaves its input alone and returns
 * the resulting board in the plan. Units are counted zones first, then rows, then columns, but the
 * steps are listed columns first, then rows, then zones. Column steps carry the count reached so
 * far, while row and zone steps carry the total, so both orders matter to the expected lists.
 */
#include "core/clearing.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "tests/core/board_fixture.h"

namespace {

using core::ClearKind;
using core::ClearStep;
using core::Praise;
using test::boardFromPicture;

// A single unit gives 10. From two units on the value is 10 x (n - 1), less 5 unless both a row
// and a column are among them: four units give 30 with both and 25 without.
TEST(Clearing, PointsByUnitCount) {
  struct Case {
    std::uint32_t n;
    int withRowAndColumn;
    int otherwise;
  };
  const Case cases[] = {{0, 0, 0}, {1, 10, 10}, {2, 10, 5}, {3, 20, 15}, {4, 30, 25}, {5, 40, 35}, {6, 50, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    // A row and a column together make at least two units, so the mixed value is not checked for 0
    // or 1.
    if (c.n >= 2) {
      EXPECT_EQ(core::clearPoints(c.n, 1, 1), c.withRowAndColumn);
    }
    EXPECT_EQ(core::clearPoints(c.n, static_cast<int>(c.n), 0), c.otherwise);  // rows only
    EXPECT_EQ(core::clearPoints(c.n, 0, static_cast<int>(c.n)), c.otherwise);  // columns only
    EXPECT_EQ(core::clearPoints(c.n, 0, 0), c.otherwise);                      // zones only
  }
  // Zones never change the adjustment: a row, a column and two zones.
  EXPECT_EQ(core::clearPoints(4, 1, 1), 30);
}

// An emptied board earns Wow from a single unit on, but with no unit cleared there is no praise
// even if the board is empty. Otherwise one unit gives nothing, two to four a word, and five or
// more Wow.
TEST(Clearing, PraiseDecision) {
  struct Case {
    std::uint32_t n;
    bool boardCleared;
    Praise expected;
  };
  const Case cases[] = {
      {0, false, Praise::None}, {0, true, Praise::None},  {1, false, Praise::None},
      {1, true, Praise::Wow},   {2, false, Praise::Word}, {4, false, Praise::Word},
      {4, true, Praise::Wow},   {5, false, Praise::Wow},  {9, false, Praise::Wow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " cleared " << c.boardCleared);
    EXPECT_EQ(core::decidePraise(c.n, c.boardCleared), c.expected);
  }
}

TEST(Clearing, PraiseWords) {
  EXPECT_EQ(core::praiseWord(0), "cool");
  EXPECT_EQ(core::praiseWord(1), "great");
  EXPECT_EQ(core::praiseWord(2), "nice");
  EXPECT_EQ(core::praiseWord(3), "lovely");
  // Indexes just outside 0 to 3, on either side, give the first word.
  EXPECT_EQ(core::praiseWord(4), "cool");
  EXPECT_EQ(core::praiseWord(-1), "cool");

  // The fixed seed makes the 200 draws the same on each run, so the check that all four words turn
  // up cannot fail by chance.
  std::mt19937 random(5489u);
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    const int pick = core::pickPraiseWordIndex(random);
    ASSERT_GE(pick, 0);
    ASSERT_LE(pick, 3);
    seen.insert(pick);
  }
  EXPECT_EQ(seen.size(), 4u);
}

TEST(Clearing, ZoneAndBoardTests) {
  core::BoardStates board{};
  EXPECT_TRUE(core::isBoardCleared(board));
  // Rows 3 to 5 and columns 6 to 8 form zone (1, 2), since a zone index is the cell index divided
  // by three.
  for (int r = 3; r < 6; ++r) {
    for (int c = 6; c < 9; ++c) test::setCell(board, r, c, 1);
  }
  EXPECT_FALSE(core::isBoardCleared(board));
  for (int zr = 0; zr < 3; ++zr) {
    for (int zc = 0; zc < 3; ++zc) {
      EXPECT_EQ(core::isZoneFullfilled(board, zr, zc), zr == 1 && zc == 2) << zr << "," << zc;
    }
  }
  // One empty cell is enough to make the zone no longer full.
  test::setCell(board, 5, 8, 0);
  EXPECT_FALSE(core::isZoneFullfilled(board, 1, 2));
}

// The nine steps of one full column, from row 0 upwards. Here n is the running count when that
// column was reached, not necessarily the plan's total. The last field is true for column steps
// and false for row and zone steps.
std::vector<ClearStep> columnSteps(int col, std::uint32_t n) {
  std::vector<ClearStep> steps;
  for (int row = 0; row < 9; ++row) steps.push_back({ClearKind::Column, n, row, col, true});
  return steps;
}

// The nine steps of one full row, from column 0 to the right; n is the plan's total count.
std::vector<ClearStep> rowSteps(int row, std::uint32_t n) {
  std::vector<ClearStep> steps;
  for (int col = 0; col < 9; ++col) steps.push_back({ClearKind::Row, n, row, col, false});
  return steps;
}

// Joins the parts in the order given, which must be the plan's order: columns, rows, zones.
std::vector<ClearStep> concat(std::initializer_list<std::vector<ClearStep>> parts) {
  std::vector<ClearStep> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Each case gives a board, the plan expected from it and the board left over. In the case with two
// rows and two columns, the rows are counted first, so column 1 carries 3 and column 6 carries 4,
// while both rows carry the total of 4. The points are 10 x 3 = 30. With two columns alone the
// counts are 1 and 2, and the points 10 - 5 = 5.
TEST(Clearing, PlansForTypicalClears) {
  struct Case {
    const char* name;
    core::BoardStates before;
    // The total number of full units, which may be higher than the count in a column's steps.
    std::uint32_t n;
    int rows;
    int columns;
    int points;
    Praise praise;
    std::vector<ClearStep> steps;
    core::BoardStates after;
  };
  const Case cases[] = {
      {"nothing full",
       boardFromPicture({"########.", ".........", ".........", ".........", ".........", ".........", ".........",
                         ".........", "#........"}),
       0,
       0,
       0,
       0,
       Praise::None,
       {},
       boardFromPicture({"########.", ".........", ".........", ".........", ".........", ".........", ".........",
                         ".........", "#........"})},
      {"one full row",
       boardFromPicture({".........", ".........", ".........", ".........", ".........", "#........", "#########",
                         ".........", "........."}),
       1, 1, 0, 10, Praise::None, rowSteps(2, 1),
       boardFromPicture({".........", ".........", ".........", ".........", ".........", "#........", ".........",
                         ".........", "........."})},
      {"two full rows",
       boardFromPicture({".........", ".........", ".........", ".........", "#########", "#########", ".........",
                         ".........", "#........"}),
       2, 2, 0, 5, Praise::Word, concat({rowSteps(3, 2), rowSteps(4, 2)}),
       boardFromPicture({".........", ".........", ".........", ".........", ".........", ".........", ".........",
                         ".........", "#........"})},
      {"a row and a column crossing",
       boardFromPicture({"....#....", "....#....", "....#....", "....#....", "#########", "....#....", "....#....",
                         "....#....", "#...#...."}),
       2, 1, 1, 10, Praise::Word, concat({columnSteps(4, 2), rowSteps(4, 2)}),
       boardFromPicture({".........", ".........", ".........", ".........", ".........", ".........", ".........",
                         ".........", "#........"})},
      {"two columns alone hand over running counts",
       boardFromPicture({"#.#......", "#.#......", "#.#......", "#.#......", "#.#......", "#.#......", "#.#......",
                         "#.#......", "#.#.....#"}),
       2, 0, 2, 5, Praise::Word, concat({columnSteps(0, 1), columnSteps(2, 2)}),
       boardFromPicture({".........", ".........", ".........", ".........", ".........", ".........", ".........",
                         ".........", "........#"})},
      {"two rows and two columns: four units, the first column handed 3",
       boardFromPicture({".#....#..", ".#....#..", ".#....#..", "#########", "#########", ".#....#..", ".#....#..",
                         ".#....#..", "##....#.."}),
       4, 2, 2, 30, Praise::Word, concat({columnSteps(1, 3), columnSteps(6, 4), rowSteps(4, 4), rowSteps(5, 4)}),
       boardFromPicture({".........", ".........", ".........", ".........", ".........", ".........", ".........",
                         ".........", "#........"})},
      {"one full zone",
       boardFromPicture({".........", ".........", ".........", ".........", ".........", ".........", "......###",
                         "......###", "#.....###"}),
       1,
       0,
       0,
       10,
       Praise::None,
       {{ClearKind::Zone, 1, 0, 2, false}},
       boardFromPicture({".........", ".........", ".........", ".........", ".........", ".........", ".........",
                         ".........", "#........"})},
      {"the last cells of the board form one row",
       boardFromPicture({".........", ".........", ".........", ".........", ".........", ".........", ".........",
                         ".........", "#########"}),
       1, 1, 0, 10, Praise::Wow, rowSteps(0, 1), core::BoardStates{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const core::ClearPlan plan = core::planClear(c.before);
    EXPECT_EQ(plan.clearCount, c.n);
    EXPECT_EQ(plan.rowCount, c.rows);
    EXPECT_EQ(plan.columnCount, c.columns);
    EXPECT_EQ(plan.clearPoints, c.points);
    EXPECT_EQ(plan.praise, c.praise);
    EXPECT_EQ(plan.steps, c.steps);
    EXPECT_EQ(plan.boardAfter, c.after);
    // The flag has no field of its own in the table; it is derived from the expected final board,
    // so the two cannot disagree.
    EXPECT_EQ(plan.boardCleared, core::isBoardCleared(c.after));
  }
}

TEST(Clearing, OverlappingRowColumnAndZoneEachCountOnce) {
  // Row 1, column 1 and zone (0, 0) all full; they share cell (1, 1).
  const core::BoardStates before = boardFromPicture({
      ".#.......",
      ".#.......",
      ".#.......",
      ".#.......",
      ".#.......",
      ".#......#",
      "###......",
      "#########",
      "###......",
  });
  const core::ClearPlan plan = core::planClear(before);
  // Fullness is judged on the board as it was before anything is cleared; otherwise emptying one
  // unit would open holes in the other two. Three units including a row and a column give 10 x 2 =
  // 20 points.
  EXPECT_EQ(plan.clearCount, 3u);
  EXPECT_EQ(plan.rowCount, 1);
  EXPECT_EQ(plan.columnCount, 1);
  EXPECT_EQ(plan.clearPoints, 20);
  EXPECT_EQ(plan.praise, Praise::Word);
  EXPECT_EQ(plan.fullZones, (std::vector<core::ZoneIndex>{{0, 0}}));
  EXPECT_EQ(plan.fullRows, (std::vector<int>{1}));
  EXPECT_EQ(plan.fullColumns, (std::vector<int>{1}));
  // The column hands over the running count, which already includes the zone and the row.
  EXPECT_EQ(plan.steps, concat({columnSteps(1, 3), rowSteps(1, 3), {{ClearKind::Zone, 3, 0, 0, false}}}));

  // The crossing cell is animated by all three units.
  const auto touchesCrossing = [](const ClearStep& s) {
    // For a zone step, row and col are zone indexes, not cells, so (0, 0) stands for the whole
    // lower-left zone, which contains cell (1, 1).
    return s.kind == ClearKind::Zone ? (s.row == 0 && s.col == 0) : (s.row == 1 && s.col == 1);
  };
  EXPECT_EQ(std::count_if(plan.steps.begin(), plan.steps.end(), touchesCrossing), 3);
  EXPECT_EQ(plan.boardAfter, boardFromPicture({
                                 ".........",
                                 ".........",
                                 ".........",
                                 ".........",
                                 ".........",
                                 "........#",
                                 ".........",
                                 ".........",
                                 ".........",
                             }));
}

// The count alone earns Wow here, as the stray cell keeps the board from being empty. The three
// rows are counted first, so the columns carry 4 and 5, and the points are 10 x 4 = 40.
TEST(Clearing, FiveUnitsGiveWowWithoutEmptyingTheBoard) {
  // Rows 0, 4, 8 and columns 1, 7 full (no zone full), one stray cell at (6, 4).
  const core::BoardStates before = boardFromPicture({
      "#########",
      ".#.....#.",
      ".#..#..#.",
      ".#.....#.",
      "#########",
      ".#.....#.",
      ".#.....#.",
      ".#.....#.",
      "#########",
  });
  const core::ClearPlan plan = core::planClear(before);
  EXPECT_EQ(plan.clearCount, 5u);
  EXPECT_TRUE(plan.fullZones.empty());
  EXPECT_EQ(plan.clearPoints, 40);
  EXPECT_FALSE(plan.boardCleared);
  EXPECT_EQ(plan.praise, Praise::Wow);
  EXPECT_EQ(plan.steps, concat({columnSteps(1, 4), columnSteps(7, 5), rowSteps(0, 5), rowSteps(4, 5), rowSteps(8, 5)}));
  core::BoardStates expectedAfter{};
  // The only filled cell outside the five units, and so the only one left.
  test::setCell(expectedAfter, 6, 4, 1);
  EXPECT_EQ(plan.boardAfter, expectedAfter);
}

// All 9 rows, 9 columns and 9 zones count, although each cell belongs to three of them: 27 units
// give 10 x 26 = 260 points.
TEST(Clearing, FullBoardClearsEveryUnit) {
  const core::ClearPlan plan = core::planClear(test::fullBoard());
  EXPECT_EQ(plan.clearCount, 27u);
  EXPECT_EQ(plan.rowCount, 9);
  EXPECT_EQ(plan.columnCount, 9);
  EXPECT_EQ(plan.clearPoints, 260);
  EXPECT_TRUE(plan.boardCleared);
  EXPECT_EQ(plan.praise, Praise::Wow);
  // Rows and columns take one step for each cell, 81 each, but a zone takes a single step. The
  // size is asserted because the lines below index into the list.
  ASSERT_EQ(plan.steps.size(), 81u + 81u + 9u);
  // Column c hands over 18 + c + 1 (9 zones and 9 rows are counted before any column).
  for (int col = 0; col < 9; ++col) EXPECT_EQ(plan.steps[static_cast<std::size_t>(9 * col)].clearCount, 19u + col);
  // Index 81 is the first row step, right after the column steps, and already carries the total.
  EXPECT_EQ(plan.steps[81].clearCount, 27u);
  EXPECT_EQ(plan.steps.back(), (ClearStep{ClearKind::Zone, 27, 2, 2, false}));
}

}  // namespace
