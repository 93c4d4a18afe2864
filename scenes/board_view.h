#pragma once
// The game board as the game layer draws it: 81 cell sprites on the 58-unit grid, their colours,
// and the clear animations that shrink a cell away and bring it back as an empty cell. The cell
// states are the game's; the view is told them and only shows them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/board.h"
#include "core/clearing.h"
#include "core/geometry.h"
#include "engine/math.h"
#include "scenes/cell_edges.h"
#include "scenes/cell_sprites.h"
#include "scenes/follow_ups.h"

namespace engine {
class Node;
}

class BoardView {
 public:
  // The cells are added to `layer`, which owns them.
  explicit BoardView(engine::Node& layer) : layer_(&layer) {}
  ~BoardView();

  // The lower-left corner of cell (0, 0) on the visible area.
  core::Point origin() const { return origin_; }

  // Places the board and adds its 81 cell sprites to the layer, each in colorOf(row, column), and,
  // in the high-contrast look, the lines between them.
  void build(const std::function<engine::Color3B(int row, int column)>& colorOf);
  engine::Sprite* cell(int row, int column) const { return cells_[row][column]; }
  const CellSprites& cells() const { return cells_; }

  // Every empty cell in its zone colour of the current theme, and the lines between the cells in
  // its edge colour.
  void paintEmptyCells(const core::BoardStates& states);

  // Starts the clear animation of a cell of a full row or column (clear count n, `order` its
  // place along the unit), or of a full zone, which replaces any line animation of that cell.
  // onFinished gets the restore time.
  void clearLineCell(int clearCount, int row, int column, int order, std::function<void(float)> onFinished);
  void clearZoneCell(int row, int column, std::function<void(float)> onFinished);
  // Starts the clear animations of a drop's full units in the plan's order; each cell comes back
  // as an empty cell when isEmpty says so at the time it is put back.
  void playClear(const core::ClearPlan& plan, const std::function<bool(int row, int column)>& isEmpty);
  // The cell under a point of the visible area, if any.
  std::optional<core::Cell> cellAt(engine::Vec2 point) const;
  // Puts a cleared cell back in place and grows it back over d; an empty cell takes its zone
  // colour, a cell filled while it was animating keeps the piece's.
  void restoreCell(int row, int column, float d, bool empty);

  // The clear sounds of cells still to be heard, and the same taken over by a rebuilt board.
  // They keep time with the cells' animations, which a paused layer does not hold back.
  std::vector<FollowUps::Due> pendingClearSounds() const;
  void takeOverClearSounds(const std::vector<FollowUps::Due>& earlier);

 private:
  // Where the board sits on the visible area; read again wherever a cell is placed.
  void computeGeometry();
  engine::Vec2 cellPosition(int row, int column) const;
  engine::Sprite* makeCell(int row, int column, engine::Color3B color);

  engine::Node* layer_;
  CellSprites cells_{};
  // A node of the layer of its own that nothing pauses, for the cells' clear sounds.
  std::unique_ptr<FollowUps> clearSounds_;
  std::unique_ptr<CellEdges> edges_;  // only in the high-contrast look
  core::Point origin_;
};
