/*
 * Holds the sixteen piece masks in a table built at compile time and sets up a piece from it,
 * either by given indexes or by two draws from the deal stream. The table's order is part of the
 * rules: draws, saved games and piece names all refer to a shape by its position, so reordering it
 * would change what they mean.
 */
#include "core/shape.h"

#include <cassert>

namespace core {

namespace {

// Builds a mask from rows written bottom row first, '#' filled.
constexpr ShapeMask maskOf(std::array<const char*, kMaskSide> rows) {
  ShapeMask mask{};
  for (int r = 0; r < kMaskSide; ++r) {
    const char* row = rows[static_cast<std::size_t>(r)];
    // Stopping at the terminator lets "" stand for an empty row, the cells not reached keeping
    // their 0. A gap before a filled cell has to be written out, as in ".#".
    for (int c = 0; c < kMaskSide && row[c] != '\0'; ++c) {
      mask[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = row[c] == '#' ? 1 : 0;
    }
  }
  return mask;
}

// Rows run upward, so {"##", "#."} is the corner whose joining cell is at the bottom left.
constexpr std::array<ShapeMask, kShapeCount> kShapes{{
    maskOf({"#", "", "", "", ""}),
    maskOf({"##", "", "", "", ""}),
    maskOf({"###", "", "", "", ""}),
    maskOf({"####", "", "", "", ""}),
    maskOf({"#", "#", "", "", ""}),
    maskOf({"#", "#", "#", "", ""}),
    maskOf({"#", "#", "#", "#", ""}),
    maskOf({"##", "##", "", "", ""}),
    maskOf({"##", "#.", "", "", ""}),
    maskOf({"##", ".#", "", "", ""}),
    maskOf({".#", "##", "", "", ""}),
    maskOf({"#.", "##", "", "", ""}),
    maskOf({"###", "#..", "#..", "", ""}),
    maskOf({"###", "..#", "..#", "", ""}),
    maskOf({"#..", "#..", "###", "", ""}),
    maskOf({"..#", "..#", "###", "", ""}),
}};

constexpr int kAnchorDivisor = 5;

}  // namespace

const std::array<ShapeMask, kShapeCount>& shapeTable() { return kShapes; }

int countCells(const ShapeMask& mask) {
  int n = 0;
  for (const auto& row : mask) {
    // Cells are 0 or 1, so their sum is the count.
    for (std::uint8_t v : row) n += v;
  }
  return n;
}

Hinh2::Hinh2() : mask_(kShapes[0]) {}

int Hinh2::initShape(DealStream& deal) {
  // Two separate statements keep the draw order fixed: shape first, then colour.
  const int shape = deal.next() % kShapeCount;
  // A draw of 20 gives colour 20 % 9 = 2; the same number drawn for the shape would give 20 % 16 =
  // 4.
  const int color = deal.next() % kBlockColorCount;
  initShape(shape, color);
  return shape;
}

void Hinh2::initShape(int shapeIndex, int colorIndex) {
  assert(shapeIndex >= 0 && shapeIndex < kShapeCount);
  // Where NDEBUG removes the assert, this still turns a bad index into the single block.
  if (shapeIndex < 0 || shapeIndex >= kShapeCount) shapeIndex = 0;  // never index past the table
  shapeIndex_ = static_cast<std::uint8_t>(shapeIndex);
  // Kept as given; getBlockColor answers an index off the palette with the board colour.
  colorIndex_ = colorIndex;
  mask_ = kShapes[static_cast<std::size_t>(shapeIndex)];
}

void Hinh2::getBlockData(std::uint8_t (&out)[kMaskSide][kMaskSide]) const {
  for (int r = 0; r < kMaskSide; ++r) {
    for (int c = 0; c < kMaskSide; ++c) {
      out[r][c] = mask_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    }
  }
}

Point Hinh2::getBlockAnchorPoint() const {
  int widest = 0;
  for (const auto& row : mask_) {
    int w = 0;
    for (std::uint8_t v : row) w += v;
    if (w > widest) widest = w;
  }
  // The widest row in fifths of the mask's side: 0.6 for a bar of three across, 0.2 for one
  // standing down.
  return {static_cast<float>(widest) / kAnchorDivisor, 0.0f};
}

}  // namespace core
