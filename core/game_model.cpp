/*
 * Runs one game, with place() as the path every drop takes: check the fit, fill the cells, refill
 * an emptied tray, clear, score, then test for the end. The states decide what fits and what
 * clears, while the colours follow them for painting. A model built from a deal alone records the
 * drops it takes; one built from a saved game has no record until adoptRecord proves one by
 * replaying it.
 */
#include "core/game_model.h"

#include <cassert>
#include <cstdint>
#include <limits>

#include "core/game_over.h"

namespace core {

GameModel::GameModel() {
  for (auto& row : colors_) row.fill(-1);
}

// The start position is noted before dealTray draws, so a replay that skips that far is dealt the
// same first tray.
GameModel::GameModel(DealStream deal) : deal_(deal), record_(GameRecord{deal.seedValue(), deal.drawn(), {}}) {
  for (auto& row : colors_) row.fill(-1);
  dealTray();
}

GameModel::GameModel(const SavedGame& saved, int currentScore, DealStream deal) : score_(currentScore), deal_(deal) {
  for (int r = 0; r < kBoardSide; ++r)
    for (int c = 0; c < kBoardSide; ++c) {
      states_[r][c] = saved.cells[r][c].state;
      // An empty cell saved mid-clear may keep its block colour; the board shows it empty.
      colors_[r][c] = saved.cells[r][c].state != 0 ? saved.cells[r][c].color : -1;
    }
  for (int k = 0; k < kTraySlots; ++k) {
    tray_[k].piece.initShape(saved.tray[k].shape, saved.tray[k].color);
    tray_[k].inTray = saved.tray[k].visible;
  }
}

void GameModel::dealTray() {
  // Slot by slot, shape then colour: six numbers of the stream.
  for (ModelSlot& slot : tray_) {
    slot.piece.initShape(deal_);
    slot.inTray = true;
  }
}

void GameModel::addPoints(int points) {
  // Saturates rather than overflows; no real game gets near the limit.
  const std::int64_t sum = static_cast<std::int64_t>(score_) + points;
  score_ = sum > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(sum);
}

bool GameModel::fits(int slot, int row, int col) const {
  // The slot range is tested first because the tray is indexed by it; row and column are left to
  // isValidPosition.
  if (slot < 0 || slot >= kTraySlots || !tray_[slot].inTray) return false;
  return isValidPosition(states_, tray_[slot].piece.mask(), row, col);
}

bool GameModel::isOver() const {
  std::array<TraySlot, kTraySlots> slots{};
  // With no slot in the tray nothing can move, which is why a default-built model counts as over.
  for (int k = 0; k < kTraySlots; ++k) slots[k] = {tray_[k].piece.mask(), tray_[k].inTray};
  return !canAnySlotMove(states_, slots);
}

Placement GameModel::place(int slot, int row, int col) {
  Placement result;
  result.slot = slot;
  result.row = row;
  result.col = col;
  if (!fits(slot, row, col)) return result;
  result.placed = true;
  if (record_) record_->drops.push_back({slot, row, col});

  // This refers into the tray itself, and dealTray may overwrite the piece there, so its colour
  // and cell count are read before the deal.
  ModelSlot& placed = tray_[slot];
  result.filled = placeShape(states_, placed.piece.mask(), row, col);
  assert(!result.filled.empty());
  for (const Cell& cell : result.filled) colors_[cell.row][cell.col] = placed.piece.getColorIndex();
  result.cellPoints = placed.piece.getCellCount();
  // Must precede the scan below, or the last piece would still count as in the tray and no new one
  // would be dealt.
  placed.inTray = false;

  // A new tray comes in as soon as the last piece is down, before the clear.
  bool trayEmpty = true;
  for (const ModelSlot& s : tray_) trayEmpty = trayEmpty && !s.inTray;
  if (trayEmpty) {
    dealTray();
    result.dealt = true;
  }

  result.clear = planClear(states_);
  // The board takes the cleared state first; the loop then drops the colour of each cell that is
  // now empty, keeping the two arrays in step.
  states_ = result.clear.boardAfter;
  for (int r = 0; r < kBoardSide; ++r)
    for (int c = 0; c < kBoardSide; ++c)
      if (states_[r][c] == 0) colors_[r][c] = -1;

  result.points = result.cellPoints + result.clear.clearPoints;
  if (result.clear.praise == Praise::Wow) result.points += kWowBonus;
  addPoints(result.points);
  // Tested last, since both the cleared cells and a newly dealt tray change what fits.
  result.gameOver = isOver();
  return result;
}

bool GameModel::adoptRecord(const GameRecord& record) {
  if (record.startDrawn > kMaxReplayedDraws) return false;
  DealStream deal(record.seed);
  deal.skip(record.startDrawn);
  // The replay is a separate model, so a drop it refuses leaves this game and its record as they
  // were.
  GameModel replay(deal);
  for (const Drop& d : record.drops)
    if (!replay.place(d.slot, d.row, d.col).placed) return false;
  // Seed and stream position are compared along with the board, tray and score, because they
  // decide the deals still to come.
  if (replay.toSaved() != toSaved() || replay.score() != score_ || replay.deal().seedValue() != deal_.seedValue() ||
      replay.deal().drawn() != deal_.drawn())
    return false;
  record_ = record;
  return true;
}

SavedGame GameModel::toSaved() const {
  SavedGame saved;
  for (int r = 0; r < kBoardSide; ++r)
    for (int c = 0; c < kBoardSide; ++c) saved.cells[r][c] = {states_[r][c], colors_[r][c]};
  for (int k = 0; k < kTraySlots; ++k)
    saved.tray[k] = {tray_[k].piece.getShapeIndex(), tray_[k].piece.getColorIndex(), tray_[k].inTray};
  return saved;
}

}  // namespace core
