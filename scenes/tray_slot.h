#pragma once
// One of the three tray slots below the board, as the game screen draws it: the piece's shape,
// the node that shows it, the 5x5 squares inside that node and its cell count. The node belongs
// to the game layer; the slot points at it only while it is attached there.
#include <array>
#include <cstdint>
#include <memory>

#include "core/game_over.h"
#include "core/geometry.h"
#include "core/shape.h"
#include "engine/math.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

struct TraySlot {
  struct Cell {
    engine::Sprite* square = nullptr;  // the drawn square of a filled position
    std::int32_t filled = 0;           // the mask value
  };

  core::Hinh2 shape;
  engine::Node* node = nullptr;
  std::array<std::array<Cell, core::kMaskSide>, core::kMaskSide> cells{};
  int cellCount = 0;  // the points for placing the piece

  // Draws the shape in `color` with its squares at `scale` of the board size into a new node
  // (not yet added, so `node` is left for the caller to set), recording the cells and the count.
  std::unique_ptr<engine::Node> draw(float scale, engine::Color3B color);

  // The node's moves. Picking up scales the piece to board size and lifts its anchor above the
  // finger; letting go stops whatever move is under way; sliding home takes the return time;
  // putting home is at once (coming back from the background).
  void pickUp(engine::Vec2 finger);
  // Picking up by keys: the piece lifts to board size at `position`; moving it there later
  // keeps that size.
  void liftTo(engine::Vec2 position);
  void stepTo(engine::Vec2 position);
  void letGo();
  void slideHome(engine::Vec2 home);
  void putHome(engine::Vec2 home);

  // Still in the tray: drawn and not yet placed.
  bool visible() const;
  // The filled flags as a mask (exactly the positions whose flag is 1).
  core::ShapeMask mask() const;
  // What the game-over test needs to know of the slot.
  core::TraySlot forRules() const { return {mask(), visible()}; }
  // The colour a placed square leaves on the board: its drawn square's, else the shape's.
  engine::Color3B squareColor(int maskRow, int maskColumn, engine::Color3B shapeColor) const;
};

using Tray = std::array<TraySlot, core::kTraySlots>;
