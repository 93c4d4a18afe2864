#include "core/piece_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/shape.h"

namespace {

const char* countWord(int n) {
  static const char* kWords[] = {"zero", "one", "two", "three", "four", "five"};
  return kWords[n];
}

// What a name must say, worked out from the mask alone: the cell count, and for a bar whether it
// lies across (one row) or stands down (one column), for a corner where its elbow sits on screen
// (mask row 0 is the bottom row).
std::string expectedName(const core::ShapeMask& mask) {
  int rows = 0, cols = 0;
  for (int r = 0; r < core::kMaskSide; ++r)
    for (int c = 0; c < core::kMaskSide; ++c)
      if (mask[r][c]) {
        rows = std::max(rows, r + 1);
        cols = std::max(cols, c + 1);
      }
  const int cells = core::countCells(mask);
  if (cells == 1) return "single block";
  if (rows == 1) return std::string("bar of ") + countWord(cells) + ", across";
  if (cols == 1) return std::string("bar of ") + countWord(cells) + ", down";
  if (cells == rows * cols) return std::string("square of ") + countWord(cells);
  // A corner: the bounding box's corner cell whose whole row and whole column are filled.
  for (int r : {0, rows - 1})
    for (int c : {0, cols - 1}) {
      bool rowFull = true, colFull = true;
      for (int i = 0; i < cols; ++i) rowFull = rowFull && mask[r][i];
      for (int i = 0; i < rows; ++i) colFull = colFull && mask[i][c];
      if (rowFull && colFull)
        return std::string("corner of ") + countWord(cells) + ", " + (r == 0 ? "bottom" : "top") + " " +
               (c == 0 ? "left" : "right");
    }
  return "?";
}

TEST(PieceNames, EachShapeIsNamedForWhatItsMaskShows) {
  std::set<std::string> seen;
  for (int shape = 0; shape < core::kShapeCount; ++shape) {
    SCOPED_TRACE(shape);
    const std::string& name = core::pieceName(shape);
    EXPECT_EQ(name, expectedName(core::shapeTable()[static_cast<std::size_t>(shape)]));
    EXPECT_TRUE(seen.insert(name).second) << "two shapes share the name " << name;
  }
}

TEST(PieceNames, AnIndexOutsideTheTableIsAPlainPiece) {
  EXPECT_EQ(core::pieceName(-1), "piece");
  EXPECT_EQ(core::pieceName(core::kShapeCount), "piece");
}

}  // namespace
