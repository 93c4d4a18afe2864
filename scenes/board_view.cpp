/*
 * Draws the board as one sprite per cell and runs a clear as a cycle: playClear starts the
 * animations, the last step of each calls restoreCell, and that undoes what the animation changed
 * and grows the cell back. Sounds run beside the animations as timers on a separate node, named by
 * cell so that they can be cancelled. build must come before any clear, since the clear methods
 * use the sprites and the sound timers unchecked.
 */
#include "scenes/board_view.h"

#include <string>
#include <utility>

#include "app/core_utility.h"
#include "app/setting.h"
#include "engine/action.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/sprite.h"
#include "scenes/asset_names.h"
#include "scenes/clear_effects.h"
#include "scenes/game_colors.h"
#include "scenes/game_layout.h"

namespace layout = game_layout;

namespace {

std::string cellName(int row, int column) { return std::to_string(row) + "," + std::to_string(column); }

}  // namespace

BoardView::~BoardView() = default;

void BoardView::computeGeometry() {
  const engine::Size size = engine::ctx().director().getVisibleSize();
  origin_ = core::boardOrigin(size.width, size.height, CoreUtility::isIphoneXRatio());
}

engine::Vec2 BoardView::cellPosition(int row, int column) const {
  const core::Point p = core::cellPosition(origin_, row, column);
  return {p.x, p.y};
}

// The lower-left anchor makes the position the cell's corner, not its centre. The layer takes the
// sprite over; cells_ keeps a plain pointer.
engine::Sprite* BoardView::makeCell(int row, int column, engine::Color3B color) {
  auto cell = engine::Sprite::createWithSpriteFrameName(asset_names::kCellFrame);
  cell->setAnchorPoint({0, 0});
  cell->setScale(core::kCellSpriteScale);
  cell->setPosition(cellPosition(row, column));
  cell->setColor(color);
  cells_[row][column] = layer_->addChild(std::move(cell));
  return cells_[row][column];
}

void BoardView::build(const std::function<engine::Color3B(int row, int column)>& colorOf) {
  computeGeometry();
  if (!clearSounds_) {
    engine::Node* clock = layer_->addChild(engine::Node::create());
    clearSounds_ = std::make_unique<FollowUps>(
        *clock, [](const std::string&) { Setting::getInstance()->playEffect(asset_names::kSoundClearCell); });
  }
  const Setting& setting = *Setting::getInstance();
  if (!edges_ && setting.moreContrast())
    edges_ =
        std::make_unique<CellEdges>(*layer_, origin_, layout::kZCellEdges, toColor3B(setting.getCellEdgeColor(false)));
  for (int r = 0; r < core::kBoardSide; ++r)
    for (int c = 0; c < core::kBoardSide; ++c) makeCell(r, c, colorOf(r, c));
}

void BoardView::paintEmptyCells(const core::BoardStates& states) {
  const Setting& setting = *Setting::getInstance();
  for (int r = 0; r < core::kBoardSide; ++r)
    for (int c = 0; c < core::kBoardSide; ++c)
      if (states[r][c] == 0 && cells_[r][c]) cells_[r][c]->setColor(toColor3B(setting.getZoneColor(r, c, false)));
  if (edges_) edges_->setColor(toColor3B(setting.getCellEdgeColor(false)));
}

void BoardView::clearLineCell(int clearCount, int row, int column, int order, std::function<void(float)> onFinished) {
  engine::Sprite* cell = cells_[row][column];
  cell->setLocalZOrder(layout::kZClearingCell);
  const auto n = static_cast<std::uint32_t>(clearCount);
  // The sequence gets no sound of its own ({}). The timer below is given the same count and order,
  // so its delay equals the animation's wait.
  cell->runAction(clear_effects::comboCellSequence(n, order, {}, std::move(onFinished)));
  clearSounds_->add(clear_effects::comboCellSoundDelay(n, order), cellName(row, column));
}

void BoardView::clearZoneCell(int row, int column, std::function<void(float)> onFinished) {
  engine::Sprite* cell = cells_[row][column];
  cell->setLocalZOrder(layout::kZClearingCell);
  // A row or column animation of this cell from the same release gives way to the zone's,
  // its sound with it.
  cell->stopAllActions();
  // Has to come before the add below: both sounds of a cell bear the same name, so cancelling
  // later would drop the new one too. A stopped line animation never reaches its onFinished, which
  // leaves the restoring to the zone's.
  clearSounds_->cancel(cellName(row, column));
  cell->runAction(clear_effects::zoneCellSequence(row, column, {}, std::move(onFinished)));
  clearSounds_->add(clear_effects::zoneCellDelay(row, column), cellName(row, column));
}

std::vector<FollowUps::Due> BoardView::pendingClearSounds() const {
  return clearSounds_ ? clearSounds_->due() : std::vector<FollowUps::Due>{};
}

// Before build there is nothing to schedule on and the list is dropped, so a rebuilt board calls
// build first.
void BoardView::takeOverClearSounds(const std::vector<FollowUps::Due>& earlier) {
  if (clearSounds_) clearSounds_->takeOver(earlier);
}

// The clear styles differ in what they leave altered (visibility, opacity, rotation), so all of it
// is reset whichever one ran. Only the scale returns gradually, from the shrunken size.
void BoardView::restoreCell(int row, int column, float d, bool empty) {
  engine::Sprite* cell = cells_[row][column];
  computeGeometry();
  cell->setPosition(cellPosition(row, column));
  cell->setVisible(true);
  cell->setLocalZOrder(layout::kZNormal);
  cell->setOpacity(255);
  cell->setAnchorPoint({0, 0});
  cell->setRotation(0);
  cell->runAction(engine::ScaleTo(d, core::kCellSpriteScale));
  if (empty) cell->setColor(toColor3B(Setting::getInstance()->getZoneColor(row, column, false)));
}

// The callbacks run after this returns. They hold a copy of isEmpty and the view's address, so the
// view and whatever isEmpty refers to must last as long as the animations.
void BoardView::playClear(const core::ClearPlan& plan, const std::function<bool(int row, int column)>& isEmpty) {
  for (const core::ClearStep& step : plan.steps) {
    const int row = step.row, column = step.col;
    // A line step names one cell, and its order is the index that varies along the line: in a
    // column, the cell at row 3 has order 3.
    if (step.kind != core::ClearKind::Zone) {
      clearLineCell(static_cast<int>(step.clearCount), row, column, step.isColumn ? row : column,
                    [this, row, column, isEmpty](float d) { restoreCell(row, column, d, isEmpty(row, column)); });
      continue;
    }
    // A zone step gives the zone's place, not a cell's: with a zone side of 3, step (1, 2) covers
    // rows 3 to 5 and columns 6 to 8.
    for (int r = core::kZoneSide * row; r < core::kZoneSide * (row + 1); ++r)
      for (int c = core::kZoneSide * column; c < core::kZoneSide * (column + 1); ++c)
        clearZoneCell(r, c, [this, r, c, isEmpty](float d) { restoreCell(r, c, d, isEmpty(r, c)); });
  }
}

std::optional<core::Cell> BoardView::cellAt(engine::Vec2 point) const {
  return core::getIndexFromPosition({point.x, point.y}, origin_.x, origin_.y);
}
