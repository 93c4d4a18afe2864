#pragma once
// A player for benchmarks: asks the game model where the tray's pieces fit on the game screen's board and
// picks the drop that completes the most rows, columns and zones (then the one touching the
// most filled cells and edges), so that games last hundreds of placements, as a person's do.
#include <optional>

#include "core/board.h"
#include "core/clearing.h"
#include "core/geometry.h"
#include "core/shape.h"
#include "scenes/main_game.h"

namespace bench {

struct PlannedDrop {
  int slot = 0;
  core::Cell cell;
  core::Point from;  // where the finger goes down: the slot's home
  core::Point to;    // where it is lifted: the piece's origin then lands on `cell`
};

// Units completed and neighbours touched by placing `mask` at (row, col), as one figure.
inline int dropValue(const core::BoardStates& board, const core::ShapeMask& mask, int row, int col) {
  core::BoardStates after = board;
  const std::vector<core::Cell> cells = core::placeShape(after, mask, row, col);
  int units = 0;
  for (int i = 0; i < core::kBoardSide; ++i) {
    bool fullRow = true, fullColumn = true;
    for (int j = 0; j < core::kBoardSide; ++j) {
      fullRow = fullRow && after[i][j] != 0;
      fullColumn = fullColumn && after[j][i] != 0;
    }
    units += fullRow + fullColumn + core::isZoneFullfilled(after, i / 3, i % 3);
  }
  int touching = 0;
  for (const core::Cell& c : cells) {
    const int around[4][2] = {{c.row - 1, c.col}, {c.row + 1, c.col}, {c.row, c.col - 1}, {c.row, c.col + 1}};
    for (const auto& [r, k] : around)
      touching += r < 0 || k < 0 || r >= core::kBoardSide || k >= core::kBoardSide || board[r][k] != 0;
  }
  return units * 1000 + touching;
}

// The best drop for the game as it stands; nullopt when no piece fits (the game is over).
inline std::optional<PlannedDrop> planDrop(const MainGame& game, float visibleWidth, float visibleHeight, bool tablet,
                                           bool tall) {
  const core::Point origin = core::boardOrigin(visibleWidth, visibleHeight, tall);
  std::optional<PlannedDrop> best;
  int bestValue = -1;
  const core::GameModel& model = game.model();
  for (int slot = 0; slot < core::kTraySlots; ++slot) {
    if (!model.tray()[slot].inTray) continue;
    const core::ShapeMask& mask = model.tray()[slot].piece.mask();
    for (int row = 0; row < core::kBoardSide; ++row)
      for (int col = 0; col < core::kBoardSide; ++col) {
        if (!model.fits(slot, row, col)) continue;
        const int value = dropValue(model.states(), mask, row, col);
        if (value <= bestValue) continue;
        bestValue = value;
        // The scene maps (node x - anchor x * 290, node y) to a cell, and the node ends the
        // pick-up lifted above the finger; a small margin keeps the point off a cell edge.
        const float anchorX = model.tray()[slot].piece.getBlockAnchorPoint().x / 2;
        const core::Point corner = core::cellPosition(origin, row, col);
        best = PlannedDrop{slot,
                           {row, col},
                           core::trayHomePosition(slot, visibleWidth, visibleHeight, tablet),
                           {corner.x + anchorX * core::kDropAnchorFactor + 2, corner.y - core::kDragLift + 2}};
      }
  }
  return best;
}

}  // namespace bench
