/*
 * Pins the pixel arithmetic that links the screen to the 9 by 9 board and the three tray slots.
 * One group of tests goes from screen size to board origin, cell corners and tray positions; the
 * other goes back from a point to a cell or a slot. The last test joins both directions: it places
 * a dragged piece from a known cell corner and expects the drop to find that cell again. Cells are
 * 58 apart, with row 0 at the bottom.
 */
#include "core/geometry.h"

#include <optional>

#include <gtest/gtest.h>

namespace {

using core::Point;

// The board is 9 * 58 = 522 wide and centred: (640 - 522) / 2 = 59 and (768 - 522) / 2 = 123. The
// tall flag raises the origin by 12 and leaves x alone.
TEST(Geometry, BoardOriginFollowsTheVisibleSizeAndTallFlag) {
  EXPECT_EQ(core::boardOrigin(640, 1136, false), (Point{59, 368}));
  EXPECT_EQ(core::boardOrigin(640, 1136, true), (Point{59, 380}));
  EXPECT_EQ(core::boardOrigin(768, 1024, false), (Point{123, 312}));
  EXPECT_EQ(core::cellPosition({59, 368}, 0, 0), (Point{59, 368}));
  EXPECT_EQ(core::cellPosition({59, 368}, 2, 5), (Point{59 + 5 * 58, 368 + 2 * 58}));
  EXPECT_EQ(core::cellPosition({59, 368}, 8, 8), (Point{59 + 464, 368 + 464}));
}

// The far edges are truncated from the full sum, not added to the truncated near edge: -11.5 + 522
// = 510.5 gives 510, while -11 + 522 would give 511.
TEST(Geometry, BoardRectTruncatesTowardZero) {
  struct Case {
    Point origin;
    core::BoardRect expected;
  };
  const Case cases[] = {
      {{59, 368}, {59, 368, 581, 890}},
      {{59.5f, 368.75f}, {59, 368, 581, 890}},
      // A board wider than the screen: the left edge truncates up toward zero, not down.
      {{-11.5f, -0.5f}, {-11, 0, 510, 521}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.origin.x << "," << c.origin.y);
    EXPECT_EQ(core::boardRect(c.origin), c.expected);
  }
}

// Each corner owns a window reaching 29 to either side, edges included. A point 29 right of column
// 3 is also 29 left of column 4, and the lower column wins the tie. The last window ends at 8 * 58
// + 29 = 493, and beyond the outer windows there is no cell.
TEST(Geometry, CellLookupSnapsToTheNearestCorner) {
  const float x0 = 100;
  const float y0 = 200;
  struct Case {
    const char* name;
    Point point;
    std::optional<core::Cell> expected;
  };
  const Case cases[] = {
      {"on the first corner", {x0, y0}, core::Cell{0, 0}},
      {"29 right of column 3", {x0 + 3 * 58 + 29, y0}, core::Cell{0, 3}},
      {"30 right of column 3", {x0 + 3 * 58 + 30, y0}, core::Cell{0, 4}},
      {"29 above row 2", {x0, y0 + 2 * 58 + 29}, core::Cell{2, 0}},
      {"30 above row 2", {x0, y0 + 2 * 58 + 30}, core::Cell{3, 0}},
      {"half-way on both axes goes low and left", {x0 + 29, y0 + 29}, core::Cell{0, 0}},
      {"29 left of and below the grid", {x0 - 29, y0 - 29}, core::Cell{0, 0}},
      {"30 left of the grid", {x0 - 30, y0}, std::nullopt},
      {"30 below the grid", {x0, y0 - 30}, std::nullopt},
      {"right edge of the last window", {x0 + 493, y0 + 493}, core::Cell{8, 8}},
      {"just past the right of the grid", {x0 + 493.5f, y0}, std::nullopt},
      {"just past the top of the grid", {x0, y0 + 493.5f}, std::nullopt},
      {"row matches but column beyond", {x0 + 600, y0 + 58}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(core::getIndexFromPosition(c.point, x0, y0), c.expected);
  }
}

// At width 640 the middle slot is on the centre line and its neighbours are 220 to either side;
// the tablet flag lifts all three by 20.
TEST(Geometry, TrayHomePositions) {
  struct Case {
    int slot;
    bool tablet;
    Point expected;
  };
  const Case cases[] = {
      {0, false, {100, 178}}, {1, false, {320, 178}}, {2, false, {540, 178}},
      {0, true, {100, 198}},  {2, true, {540, 198}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " tablet " << c.tablet);
    EXPECT_EQ(core::trayHomePosition(c.slot, 640, 1136, c.tablet), c.expected);
  }
}

// A slot's rectangle reaches 100 sideways and 140 up and down from its position, edges included.
// The result 3, one past the last slot, means that nothing was picked.
TEST(Geometry, TouchPicksTheFirstVisibleSlotWhoseRectangleHoldsThePoint) {
  const std::array<Point, 3> home = {Point{100, 178}, Point{320, 178}, Point{540, 178}};
  const std::array<bool, 3> allVisible = {true, true, true};
  // Slot 0 dragged over slot 1, so their rectangles overlap.
  const std::array<Point, 3> overlapping = {Point{300, 178}, Point{320, 178}, Point{540, 178}};
  struct Case {
    const char* name;
    Point point;
    const std::array<Point, 3>* positions;
    std::array<bool, 3> visible;
    int expected;
  };
  const Case cases[] = {
      {"centre of slot 1", {320, 178}, &home, allVisible, 1},
      {"right edge of slot 0", {200, 178}, &home, allVisible, 0},
      {"gap between slots 0 and 1", {210, 178}, &home, allVisible, 3},
      {"left edge of slot 1", {220, 178}, &home, allVisible, 1},
      {"140 below slot 2", {540, 38}, &home, allVisible, 2},
      {"141 below slot 2", {540, 37}, &home, allVisible, 3},
      {"140 above slot 0", {100, 318}, &home, allVisible, 0},
      {"hidden slot is not picked", {320, 178}, &home, {true, false, true}, 3},
      {"overlap goes to the lower slot", {310, 178}, &overlapping, allVisible, 0},
      {"overlap with the lower slot hidden", {310, 178}, &overlapping, {false, true, true}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(core::touchChecking(c.point, *c.positions, c.visible), c.expected);
  }
}

TEST(Geometry, DropPointAndDragScale) {
  // The shift is the anchor times 290, the width of five cells, and affects x only.
  EXPECT_EQ(core::dropPoint({300, 400}, 0.1f), (Point{300 - 0.1f * 290, 400}));
  EXPECT_EQ(core::dropPoint({300, 400}, 0.3f), (Point{300 - 0.3f * 290, 400}));
  EXPECT_EQ(core::kDragScale, 1.0f / 0.55f);
}

TEST(Geometry, DraggedBarDropsOntoTheCellUnderItsFirstSquare) {
  // A 4-cell bar dragged so its first square sits exactly on column 5's corner: the node's
  // anchor lies 15 * w node units right of its left edge, times the drag scale.
  const Point origin = core::boardOrigin(640, 1136, false);
  const float anchorX = 0.4f;  // half of (4 / 5)
  for (int col : {5, 6}) {
    const Point corner = core::cellPosition(origin, 2, col);
    const Point node{corner.x + 150 * anchorX * core::kDragScale, corner.y};
    // For column 5 the corner is at x = 59 + 290 = 349 and the node at about 349 + 109.1 = 458.1.
    // The drop point takes off 0.4 * 290 = 116, giving about 342.1, which is 6.9 left of the
    // corner and so well inside its 29 window.
    const auto cell = core::getIndexFromPosition(core::dropPoint(node, anchorX), origin.x, origin.y);
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(*cell, (core::Cell{2, col}));
  }
}

}  // namespace
