/*
 * Turns the game screen's JSON dump into a GameView and judges it against the rules, giving each
 * verdict as text in which an empty string means nothing is broken. Data enters through
 * readGameView, which checks types and ranges, so the later checks can index tables and arrays
 * with its numbers unchecked. checkState then looks at a single moment, checkRelease compares the
 * moments before and after one touch, and checkSavedGame holds the saved bytes against the screen.
 * Nothing is kept between calls, and the first broken rule ends a check.
 */
#include "tools/soak/soak_model.h"

#include <cmath>

#include "core/clearing.h"
#include "core/game_model.h"
#include "core/game_over.h"
#include "core/saved_game.h"

namespace {

std::string cellName(int row, int col) { return '(' + std::to_string(row) + ", " + std::to_string(col) + ")"; }

// Both bounds are inclusive. The type test has to come first, because get throws on a value that
// is not a number.
bool isInt(const nlohmann::json& v, int lo, int hi) {
  return v.is_number_integer() && v.get<long long>() >= lo && v.get<long long>() <= hi;
}

}  // namespace

// The index is not checked here; readGameView has already limited shape to 0..kShapeCount - 1.
core::ShapeMask TrayView::mask() const { return core::shapeTable()[static_cast<std::size_t>(shape)]; }

// Fills why only on failure. Every value is tested before it is read, so a malformed dump comes
// back as a message rather than as an exception from get.
std::optional<GameView> readGameView(const nlohmann::json& dump, std::string& why) {
  const auto game = dump.find("game");
  if (game == dump.end() || !game->is_object()) {
    why = "no game in the dump";
    return std::nullopt;
  }
  GameView view;
  const nlohmann::json& board = (*game)["board"];
  if (!board.is_array() || board.size() != core::kBoardSide) {
    why = "the board is not 9 rows";
    return std::nullopt;
  }
  for (int r = 0; r < core::kBoardSide; ++r) {
    const nlohmann::json& row = board[r];
    if (!row.is_array() || row.size() != core::kBoardSide) {
      why = "board row " + std::to_string(r) + " is not 9 cells";
      return std::nullopt;
    }
    for (int c = 0; c < core::kBoardSide; ++c) {
      const nlohmann::json& cell = row[c];
      if (!isInt(cell["state"], 0, 1)) {
        why = "cell " + cellName(r, c) + " has state " + cell["state"].dump();
        return std::nullopt;
      }
      // A colour of -1 passes here for any cell; checkState refuses it later if the cell is
      // filled.
      if (!isInt(cell["color"], -1, core::kBlockColorCount - 1)) {
        why = "cell " + cellName(r, c) + " has colour " + cell["color"].dump();
        return std::nullopt;
      }
      view.board[r][c] = cell["state"].get<int>();
      view.colors[r][c] = cell["color"].get<int>();
    }
  }
  const nlohmann::json& tray = (*game)["tray"];
  if (!tray.is_array() || tray.size() != core::kTraySlots) {
    why = "the tray is not 3 slots";
    return std::nullopt;
  }
  for (int k = 0; k < core::kTraySlots; ++k) {
    const nlohmann::json& slot = tray[k];
    // Hidden slots need a valid shape too, since checkState calls mask() on all of them. Unlike a
    // board cell, a slot may not have colour -1.
    if (!isInt(slot["shape"], 0, core::kShapeCount - 1) || !isInt(slot["color"], 0, core::kBlockColorCount - 1) ||
        !slot["visible"].is_boolean()) {
      why = "tray slot " + std::to_string(k) + " is " + slot.dump();
      return std::nullopt;
    }
    view.tray[k] = {slot["shape"].get<int>(), slot["color"].get<int>(), slot["visible"].get<bool>()};
  }
  const nlohmann::json& score = (*game)["score"];
  // The drag slot's range ends at kNoSlot, so "nothing picked" is let through; checkState tests
  // for it before using the number as a tray index. Negative scores also pass here and are refused
  // there.
  if (!score["current"].is_number_integer() || !score["best"].is_number_integer() ||
      !score["shown"].is_number_integer() || !isInt((*game)["state"], 0, 1) || !(*game)["paused"].is_boolean() ||
      !isInt((*game)["drag_slot"], 0, core::kNoSlot)) {
    why = "malformed score, state, paused or drag slot";
    return std::nullopt;
  }
  view.current = score["current"].get<int>();
  view.best = score["best"].get<int>();
  view.shown = score["shown"].get<int>();
  view.state = (*game)["state"].get<int>();
  view.paused = (*game)["paused"].get<bool>();
  view.dragSlot = (*game)["drag_slot"].get<int>();
  return view;
}

std::string checkState(const GameView& game) {
  for (int r = 0; r < core::kBoardSide; ++r)
    for (int c = 0; c < core::kBoardSide; ++c)
      if (game.board[r][c] == 1 && game.colors[r][c] < 0) return "filled cell " + cellName(r, c) + " shows as empty";
  // The shown score may lag behind but not run ahead: with a score of 52, showing 40 passes and
  // showing 53 fails.
  if (game.shown > game.current)
    return "score shown " + std::to_string(game.shown) + " above the score " + std::to_string(game.current);
  if (game.current < 0 || game.best < 0) return "a negative score";
  if (game.dragSlot != core::kNoSlot && !game.tray[game.dragSlot].visible)
    return "picked slot " + std::to_string(game.dragSlot) + " is not in the tray";
  const bool anyInTray = game.tray[0].visible || game.tray[1].visible || game.tray[2].visible;
  // State 0 is in play and 1 is over. This comes before the move search, so an empty tray gets its
  // own message.
  if (game.state == 0 && !anyInTray) return "playing with an empty tray";
  std::array<core::TraySlot, core::kTraySlots> slots{};
  for (int k = 0; k < core::kTraySlots; ++k) slots[k] = {game.tray[k].mask(), game.tray[k].visible};
  // The next two tests together require the game to be over exactly when no visible piece fits.
  const bool canMove = core::canAnySlotMove(game.board, slots);
  if (game.state == 1 && canMove) return "game over while a piece still fits";
  if (game.state == 0 && !canMove) return "still playing while no piece fits";
  // The best score may trail during play: best 100 with score 130 passes in state 0 and fails in
  // state 1.
  if (game.state == 1 && game.best < game.current) return "game over without the best raised to the score";
  return {};
}

// The reverse of the drop calculation in checkRelease, which adds kDragLift back to y and hands
// the same halved anchor to dropPoint. The lift and the anchor must change in both places
// together.
core::Point fingerFor(const TrayView& piece, core::Point boardOrigin, int row, int col) {
  core::Hinh2 shape;
  shape.initShape(piece.shape, piece.color);
  const float anchorX = shape.getBlockAnchorPoint().x / 2;
  const core::Point corner = core::cellPosition(boardOrigin, row, col);
  return {corner.x + anchorX * core::kDropAnchorFactor, corner.y - core::kDragLift};
}

// Works out from the touch alone what should have happened, then replays it on a separate
// GameModel and compares. Both views must come from the same game, as a new one starts again at 0
// and would look like a fallen score.
std::string checkRelease(const GameView& before, const GameView& after, const Release& release, core::Point boardOrigin,
                         float visibleWidth, float visibleHeight, bool tablet) {
  if (after.current < before.current)
    return "the score fell from " + std::to_string(before.current) + " to " + std::to_string(after.current);
  if (after.best < before.best) return "the best score fell";

  // Which slot the finger picked up, and the cell its piece is dropped on.
  std::array<core::Point, core::kTraySlots> homes{};
  std::array<bool, core::kTraySlots> inTray{};
  // Homes are computed, not read from the dump, so the answer holds only if the pieces were at
  // rest when the finger came down. SoakRun::step lets kAfterRelease pass after each release for
  // this.
  for (int k = 0; k < core::kTraySlots; ++k) {
    homes[k] = core::trayHomePosition(k, visibleWidth, visibleHeight, tablet);
    inTray[k] = before.tray[k].visible;
  }
  const int slot = core::touchChecking(release.from, homes, inTray);
  std::optional<core::Cell> cell;
  bool fits = false;
  // A finger lifted exactly where it came down places nothing, so fits stays false.
  if (slot != core::kNoSlot && (release.to.x != release.from.x || release.to.y != release.from.y)) {
    core::Hinh2 shape;
    shape.initShape(before.tray[slot].shape, before.tray[slot].color);
    const core::Point node{release.to.x, release.to.y + core::kDragLift};
    cell = core::getIndexFromPosition(core::dropPoint(node, shape.getBlockAnchorPoint().x / 2), boardOrigin.x,
                                      boardOrigin.y);
    fits = cell && core::isValidPosition(before.board, before.tray[slot].mask(), cell->row, cell->col);
  }

  // No slot, no movement, no cell and no fit all end here, which is why cell can be dereferenced
  // further down.
  if (!fits) {
    if (after.board != before.board) return "the board changed although nothing was placed";
    if (after.current != before.current) return "the score changed although nothing was placed";
    for (int k = 0; k < core::kTraySlots; ++k)
      if (after.tray[k].visible != before.tray[k].visible || after.tray[k].shape != before.tray[k].shape)
        return "the tray changed although nothing was placed";
    return {};
  }

  // The rules' answer for the same drop on the same game.
  core::SavedGame game;
  for (int r = 0; r < core::kBoardSide; ++r)
    for (int c = 0; c < core::kBoardSide; ++c) game.cells[r][c] = {before.board[r][c], before.colors[r][c]};
  for (int k = 0; k < core::kTraySlots; ++k)
    game.tray[k] = {before.tray[k].shape, before.tray[k].color, before.tray[k].visible};
  core::GameModel model(game, before.current, core::DealStream());
  // place changes the model, so states(), score() and tray() below describe the position after the
  // drop and its clearing.
  const core::Placement p = model.place(slot, cell->row, cell->col);
  if (!p.placed) return "the rules refuse a drop that fits";
  if (after.board != model.states())
    return "the board is not what placing slot " + std::to_string(slot) + " at " + cellName(cell->row, cell->col) +
           " and clearing gives";
  if (after.current != model.score())
    return "the score rose by " + std::to_string(after.current - before.current) + ", the rules give " +
           std::to_string(p.points);
  // A placed cell may be cleared by the same drop, so only those still filled have a colour to
  // check.
  for (const core::Cell& c : p.filled)
    if (after.board[c.row][c.col] == 1 && after.colors[c.row][c.col] != before.tray[slot].color)
      return "placed cell " + cellName(c.row, c.col) + " is not in the piece's colour";
  // Cleared cells and newly filled ones fail the first two tests; only cells filled both before
  // and after must keep their colour.
  for (int r = 0; r < core::kBoardSide; ++r)
    for (int c = 0; c < core::kBoardSide; ++c)
      if (before.board[r][c] == 1 && after.board[r][c] == 1 && after.colors[r][c] != before.colors[r][c])
        return "cell " + cellName(r, c) + " changed colour without being placed on";

  for (int k = 0; k < core::kTraySlots; ++k) {
    // A deal's pieces come from the game's stream, which the soak does not follow: only that
    // all three are in the tray.
    const bool expected = p.dealt || model.tray()[k].inTray;
    if (after.tray[k].visible != expected)
      return "tray slot " + std::to_string(k) + (expected ? " is empty" : " is still shown") + " after the release";
    // This includes the slot just played: it is hidden but keeps its shape number until the next
    // deal.
    if (!p.dealt && after.tray[k].shape != before.tray[k].shape) return "a piece changed shape without a deal";
  }
  return {};
}

std::string checkSavedGame(const std::string& bytes, const GameView& game, bool sameFrame) {
  const auto saved = core::decodeSavedGame(bytes);
  if (!saved) return "the saved game (" + std::to_string(bytes.size()) + " bytes) does not decode";
  for (int r = 0; r < core::kBoardSide; ++r)
    for (int c = 0; c < core::kBoardSide; ++c) {
      const core::SavedCell& cell = saved->cells[r][c];
      // Without sameFrame an empty cell's colour may differ, since the screen has moved on since
      // the save: saved -1 against shown 3 passes after a pause but fails after going to the
      // background.
      const bool colourMustAgree = sameFrame || cell.state == 1;
      if (cell.state != game.board[r][c] || (colourMustAgree && cell.color != game.colors[r][c]))
        return "the saved game's cell " + cellName(r, c) + " differs from the board";
    }
  for (int k = 0; k < core::kTraySlots; ++k) {
    const core::SavedSlot& s = saved->tray[k];
    if (s.shape != game.tray[k].shape || s.color != game.tray[k].color || s.visible != game.tray[k].visible)
      return "the saved game's tray slot " + std::to_string(k) + " differs from the tray";
  }
  return {};
}
