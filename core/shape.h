#pragma once
// The sixteen fixed piece shapes and Hinh2, one piece's shape index, colour index and 5x5 mask.
// Masks are row-major with row 0 at the bottom, the same orientation as the board, so mask
// cell (r, c) lands on board cell (row + r, column + c).
#include <array>
#include <cstdint>

#include "core/deal_stream.h"
#include "core/palette.h"
#include "core/point.h"

namespace core {

inline constexpr int kMaskSide = 5;
inline constexpr int kShapeCount = 16;

using ShapeMask = std::array<std::array<std::uint8_t, kMaskSide>, kMaskSide>;

// The shape table; every entry is packed against row 0 and column 0.
const std::array<ShapeMask, kShapeCount>& shapeTable();

// Number of filled cells of a mask.
int countCells(const ShapeMask& mask);

class Hinh2 {
 public:
  // A fresh value holds shape 0 in colour 0 until one of the initShape calls runs.
  Hinh2();

  // Deals a piece: shape = next() % 16, then colour = next() % 9 (two draws of the stream,
  // shape first). Returns the shape index.
  int initShape(DealStream& deal);
  // Sets both indices; callers pass shape 0..15 and colour 0..8.
  void initShape(int shapeIndex, int colorIndex);

  std::uint8_t getShapeIndex() const { return shapeIndex_; }
  int getColorIndex() const { return colorIndex_; }
  const ShapeMask& mask() const { return mask_; }
  void getBlockData(ShapeMask& out) const { out = mask_; }
  void getBlockData(std::uint8_t (&out)[kMaskSide][kMaskSide]) const;
  // Number of filled cells, which is also the points for placing the piece.
  int getCellCount() const { return countCells(mask_); }

  // The block colour of the colour index (the board colour of the theme if it is off the palette).
  Rgb getColor(ThemeType theme) const { return getBlockColor(theme, colorIndex_, false); }
  // First palette index equal to rgb, or -1 (for instance an empty cell's zone colour).
  static int BlockColor2Index(Rgb rgb) { return blockColorToIndex(rgb); }

  // (w / 5, 0), w being the widest mask row's number of filled cells.
  Point getBlockAnchorPoint() const;

 private:
  int colorIndex_ = 0;
  std::uint8_t shapeIndex_ = 0;
  ShapeMask mask_{};
};

}  // namespace core
