/*
 * Pins down the piece shapes: their masks, cell counts and anchors, how a piece is dealt from the
 * stream, and how colours map to indexes. A piece is set up either with a given shape and colour
 * or from a DealStream, which advances by two draws. Saved games and replays depend on both the
 * table order and the draw order, so a change to either shows up here.
 */
#include "core/shape.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Mask rows bottom row first, as in the shape table.
std::vector<std::string> rowsOf(const core::ShapeMask& mask) {
  std::vector<std::string> rows;
  for (const auto& row : mask) {
    std::string line;
    // Any nonzero value counts as filled, so the pictures compare the outline and not the stored
    // number.
    for (std::uint8_t v : row) line += v ? '#' : '.';
    rows.push_back(line);
  }
  return rows;
}

TEST(Shape, TableMatchesTheSixteenShapes) {
  struct Case {
    int index;
    int cells;
    std::vector<std::string> rows;  // bottom row first, five columns each
    // Columns the shape spans times 0.2: shape 12 is three wide, giving 0.6, while the standing
    // bar 6 is one wide and gives 0.2. Height plays no part, and y stays 0.
    float anchorX;
  };
  const std::string e = ".....";
  const Case cases[] = {
      {0, 1, {"#....", e, e, e, e}, 0.2f},
      {1, 2, {"##...", e, e, e, e}, 0.4f},
      {2, 3, {"###..", e, e, e, e}, 0.6f},
      {3, 4, {"####.", e, e, e, e}, 0.8f},
      {4, 2, {"#....", "#....", e, e, e}, 0.2f},
      {5, 3, {"#....", "#....", "#....", e, e}, 0.2f},
      {6, 4, {"#....", "#....", "#....", "#....", e}, 0.2f},
      {7, 4, {"##...", "##...", e, e, e}, 0.4f},
      {8, 3, {"##...", "#....", e, e, e}, 0.4f},
      {9, 3, {"##...", ".#...", e, e, e}, 0.4f},
      {10, 3, {".#...", "##...", e, e, e}, 0.4f},
      {11, 3, {"#....", "##...", e, e, e}, 0.4f},
      {12, 5, {"###..", "#....", "#....", e, e}, 0.6f},
      {13, 5, {"###..", "..#..", "..#..", e, e}, 0.6f},
      {14, 5, {"#....", "#....", "###..", e, e}, 0.6f},
      {15, 5, {"..#..", "..#..", "###..", e, e}, 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    core::Hinh2 piece;
    piece.initShape(c.index, 4);
    EXPECT_EQ(piece.getShapeIndex(), c.index);
    EXPECT_EQ(piece.getColorIndex(), 4);
    EXPECT_EQ(rowsOf(piece.mask()), c.rows);
    EXPECT_EQ(piece.getCellCount(), c.cells);
    EXPECT_EQ(piece.getBlockAnchorPoint(), (core::Point{c.anchorX, 0.0f}));
  }
}

TEST(Shape, BlockDataCopiesTheMaskIntoBothArrayForms) {
  core::Hinh2 piece;
  // Shape 13 is lopsided, so a copy with rows and columns swapped would come out as shape 14 and
  // fail.
  piece.initShape(13, 0);
  core::ShapeMask out{};
  piece.getBlockData(out);
  EXPECT_EQ(out, core::shapeTable()[13]);

  std::uint8_t raw[5][5];
  for (auto& row : raw) {
    // Filled with 9 beforehand so that empty cells must be written too; one left alone would read
    // 9 instead of 0.
    for (auto& v : row) v = 9;
  }
  piece.getBlockData(raw);
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) EXPECT_EQ(raw[r][c], core::shapeTable()[13][r][c]) << r << "," << c;
  }
}

TEST(Shape, DealingDrawsShapeThenColourFromTheStream) {
  // Three slots dealt one after the other consume six draws: shape, colour, shape, colour, ...
  core::DealStream reference(20240611);
  int expected[6];
  // Even draws pick a shape modulo 16, odd ones a colour modulo 9, so slot 1 takes its shape from
  // expected[2] and its colour from expected[3].
  for (int i = 0; i < 6; ++i) expected[i] = reference.next() % (i % 2 == 0 ? 16 : 9);

  core::DealStream deal(20240611);
  core::Hinh2 slots[3];
  for (int k = 0; k < 3; ++k) {
    // Dealing returns the shape index; the colour has to be read from the piece.
    const int returned = slots[k].initShape(deal);
    EXPECT_EQ(returned, expected[2 * k]);
    EXPECT_EQ(slots[k].getShapeIndex(), expected[2 * k]);
    EXPECT_EQ(slots[k].getColorIndex(), expected[2 * k + 1]);
    EXPECT_EQ(slots[k].mask(), core::shapeTable()[static_cast<std::size_t>(expected[2 * k])]);
  }
}

TEST(Shape, DealingReachesEveryShapeAndColour) {
  // The fixed seed makes the 2000 deals the same on each run, so the coverage below cannot come
  // and go by chance.
  core::DealStream deal(7);
  bool shapes[16] = {};
  bool colours[9] = {};
  core::Hinh2 piece;
  for (int i = 0; i < 2000; ++i) {
    piece.initShape(deal);
    ASSERT_LT(piece.getShapeIndex(), 16);
    // ASSERT rather than EXPECT, because the index is used as a subscript into colours just below.
    ASSERT_GE(piece.getColorIndex(), 0);
    ASSERT_LT(piece.getColorIndex(), 9);
    shapes[piece.getShapeIndex()] = true;
    colours[piece.getColorIndex()] = true;
  }
  for (bool seen : shapes) EXPECT_TRUE(seen);
  for (bool seen : colours) EXPECT_TRUE(seen);
}

TEST(Shape, ColourAndItsIndex) {
  core::Hinh2 piece;
  for (int colour = 0; colour < 9; ++colour) {
    piece.initShape(2, colour);
    const core::Rgb rgb = piece.getColor(core::kThemeDay);
    EXPECT_EQ(rgb, piece.getColor(core::kThemeNight));
    // The way back from RGB works only while the nine block colours differ; if two were equal, one
    // of them would return the other's index.
    EXPECT_EQ(core::Hinh2::BlockColor2Index(rgb), colour);
  }
  // A board zone's colour is no block colour, and the lookup answers -1 for it.
  EXPECT_EQ(core::Hinh2::BlockColor2Index(core::getZoneColor(core::kThemeDay, 0, 0, false)), -1);
}

}  // namespace
