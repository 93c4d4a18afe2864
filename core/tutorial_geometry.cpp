/*
 * Lays out the tutorial's board and tray, and decides whether a drop lands where the current step
 * wants it. makeGeometry comes first, and its result is passed to the cell lookups and to
 * acceptDrop. A drop must find a cell, lie within the bounds, hit the step's target and fit the
 * board; failing one of these gives nullopt, and the board is left unchanged.
 */
#include "core/tutorial_geometry.h"

#include <cmath>

#include "core/tutorial_steps.h"

namespace core::tutorial {

Geometry makeGeometry(float w, float h, bool tablet, bool tallScreen) {
  Geometry g;
  g.origin = boardOrigin(w, h, tallScreen);
  g.bounds = boardRect(g.origin);
  for (int slot = 0; slot < kTraySlots; ++slot) {
    Point home = trayHomePosition(slot, w, h, tablet);
    // Replaces only y, so on a tall screen the tablet flag no longer affects the result.
    if (tallScreen) home.y = h / 2 - kTrayOffsetBelowCentre - kTrayRaiseTall;
    g.homes[static_cast<std::size_t>(slot)] = home;
  }
  return g;
}

Point cellCorner(const Geometry& g, int row, int col) { return cellPosition(g.origin, row, col); }

bool touchesPiece(Point p, Point t) {
  // Takes no visibility flag, so unlike touchChecking it also answers true for a hidden piece.
  return t.x >= p.x - kTouchHalfWidth && t.x <= p.x + kTouchHalfWidth && t.y >= p.y - kTouchHalfHeight &&
         t.y <= p.y + kTouchHalfHeight;
}

std::optional<Cell> findCell(const Geometry& g, Point p) {
  for (int row = 0; row < kBoardSide; ++row)
    for (int col = 0; col < kBoardSide; ++col) {
      const Point c = cellCorner(g, row, col);
      // Each axis has its own tolerance, and the lowest, then leftmost, match wins.
      if (std::fabs(c.x - p.x) <= kSnapAcross && std::fabs(c.y - p.y) <= kSnapUpDown) return Cell{row, col};
    }
  return std::nullopt;
}

std::optional<Cell> acceptDrop(const Geometry& g, const BoardStates& flags, const ShapeMask& mask, int step, Point p) {
  const std::optional<Cell> cell = findCell(g, p);
  if (!cell) return std::nullopt;
  // The bounds were truncated to integers by boardRect, so these limits can sit a fraction of a
  // unit away from the drawn board.
  const bool inBounds =
      p.x <= static_cast<float>(g.bounds.maxX) - kBoundRight && p.x >= static_cast<float>(g.bounds.minX) - kBoundLeft &&
      p.y <= static_cast<float>(g.bounds.maxY) - kBoundTop && p.y >= static_cast<float>(g.bounds.minY) - kBoundBottom;
  // A drop on another cell is refused even if the piece would fit there.
  if (!inBounds || !(*cell == stepPlan(step).target)) return std::nullopt;
  if (!isValidPosition(flags, mask, cell->row, cell->col)) return std::nullopt;
  return cell;
}

}  // namespace core::tutorial
