/*
 * Builds a tray piece as a node of cell sprites and moves that node about. draw records each mask
 * position in cells and returns the node. The caller must add it to a parent and set `node` before
 * calling any of the moves, which use it unchecked. The queries at the end work from what draw
 * recorded.
 */
#include "scenes/tray_slot.h"

#include "engine/action.h"
#include "engine/sprite.h"
#include "scenes/asset_names.h"
#include "scenes/game_layout.h"

std::unique_ptr<engine::Node> TraySlot::draw(float scale, engine::Color3B color) {
  const core::ShapeMask& shapeMask = shape.mask();
  auto drawn = engine::Node::create();
  cellCount = 0;
  for (int r = 0; r < core::kMaskSide; ++r)
    for (int c = 0; c < core::kMaskSide; ++c) {
      // Empty positions are rewritten too, so a redraw leaves no pointer to a square of the former
      // node.
      Cell& cell = cells[r][c];
      cell.filled = shapeMask[r][c];
      cell.square = nullptr;
      if (shapeMask[r][c] != 1) continue;
      auto square = engine::Sprite::createWithSpriteFrameName(asset_names::kPieceCellFrame);
      square->setColor(color);
      square->setAnchorPoint({0, 0});
      square->setScale(core::kCellSpriteScale * scale);
      square->setPosition(core::kCellPitch * c * scale, core::kCellPitch * r * scale);
      cell.square = drawn->addChild(std::move(square));
      ++cellCount;
    }
  drawn->setContentSize({game_layout::kTrayNodeSide, game_layout::kTrayNodeSide});
  // With the anchor on the lower edge, scaling grows the piece upward. TrayDrag::ended passes the
  // anchor's x on to core::dropPoint.
  drawn->setAnchorPoint({shape.getBlockAnchorPoint().x / 2, 0});
  return drawn;
}

void TraySlot::pickUp(engine::Vec2 finger) {
  node->setLocalZOrder(game_layout::kZOverlay);
  // A node at (100, 50) picked by a finger at (110, 70) moves by (10, 20 + kDragLift).
  node->runAction(engine::Par(
      engine::ScaleTo(game_layout::kPickUpTime, core::kDragScale),
      engine::MoveBy(game_layout::kPickUpTime, (finger - node->getPosition()) + engine::Vec2{0, core::kDragLift})));
}

void TraySlot::liftTo(engine::Vec2 position) {
  node->setLocalZOrder(game_layout::kZOverlay);
  node->stopAllActions();
  node->runAction(engine::Par(engine::ScaleTo(game_layout::kPickUpTime, core::kDragScale),
                              engine::MoveTo(game_layout::kPickUpTime, position)));
}

void TraySlot::stepTo(engine::Vec2 position) {
  // A step taken while the lift is still under way finishes its growth at once.
  node->stopAllActions();
  node->setScale(core::kDragScale);
  node->runAction(engine::MoveTo(game_layout::kKeyStepTime, position));
}

// Position and scale stay as the stopped move left them, so the caller can still read where the
// piece was dropped.
void TraySlot::letGo() {
  node->setLocalZOrder(game_layout::kZNormal);
  node->stopAllActions();
}

// Stops nothing itself: call letGo first, as TrayDrag does, or an unfinished lift would run
// against the return.
void TraySlot::slideHome(engine::Vec2 home) {
  node->runAction(
      engine::Par(engine::MoveTo(game_layout::kReturnTime, home), engine::ScaleTo(game_layout::kReturnTime, 1.0f)));
}

void TraySlot::putHome(engine::Vec2 home) {
  // A move left running would overwrite the scale and position set below.
  node->stopAllActions();
  node->setScale(1.0f);
  node->setPosition(home);
  node->setLocalZOrder(game_layout::kZNormal);
}

bool TraySlot::visible() const { return node && node->isVisible(); }

core::ShapeMask TraySlot::mask() const {
  core::ShapeMask out{};
  for (int r = 0; r < core::kMaskSide; ++r)
    for (int c = 0; c < core::kMaskSide; ++c) out[r][c] = cells[r][c].filled == 1 ? 1 : 0;
  return out;
}

// Both indices must lie in 0 to kMaskSide - 1.
engine::Color3B TraySlot::squareColor(int maskRow, int maskColumn, engine::Color3B shapeColor) const {
  const engine::Sprite* square = cells[maskRow][maskColumn].square;
  return square ? square->getColor() : shapeColor;
}
