#pragma once
// The lines between the board's cells in the high-contrast look, so that every cell, empty or
// filled, is outlined in the theme's edge colour: the darker zone's cells would otherwise merge
// with a dark background. The lines lie under the cells, which hide all of them but the gaps
// between the cells and the corners their rounding leaves, so a cell drawn over them (placed,
// cleared, growing back) looks as it does without them.
#include <array>

#include "core/board.h"
#include "core/point.h"
#include "engine/math.h"

namespace engine {
class Node;
}

class CellEdges {
 public:
  // Adds the lines to `parent` at local z-order `z`, for the board whose cell (0, 0) has its
  // lower-left corner at `origin`; the parent owns them.
  CellEdges(engine::Node& parent, core::Point origin, int z, engine::Color3B color);
  void setColor(engine::Color3B color);

 private:
  // One line along each of the board's ten column edges and ten row edges, the outer ones too.
  static constexpr int kLinesPerSide = core::kBoardSide + 1;
  std::array<engine::Node*, 2 * kLinesPerSide> lines_{};
};
