/*
 * Turns a GameReport into one JSON object in a single pass, reading its values and borrowed
 * pointers without changing them. Board and tray are built first, then the fixed fields. The keys
 * hud, last_move and board_origin are added only when there is something to report, so a reader of
 * the dump must allow for their absence.
 */
#include "scenes/game_state_report.h"

nlohmann::json reportGame(const GameReport& report) {
  using nlohmann::json;
  // The nesting follows the saved rows, so board[r][c] in the dump is cells[r][c] of the saved
  // game.
  json board = json::array();
  for (const auto& savedRow : report.board.cells) {
    json row = json::array();
    for (const core::SavedCell& cell : savedRow) row.push_back({{"state", cell.state}, {"color", cell.color}});
    board.push_back(row);
  }
  json tray = json::array();
  for (const core::SavedSlot& slot : report.board.tray)
    tray.push_back({{"shape", slot.shape}, {"color", slot.color}, {"visible", slot.visible}});

  json game = {{"board", board},
               {"tray", tray},
               {"score", {{"current", report.currentScore}, {"best", report.bestScore}, {"shown", report.scoreShown}}},
               {"state", report.state},
               {"paused", report.paused},
               {"drag_slot", report.dragSlot},
               {"praise", report.praise ? json(*report.praise) : json::array()},
               {"new_best_celebrations", report.newBestCelebrations},
               {"save_notice", report.saveNotice}};
  // Unlike the optional keys below, code is present in every dump, as null when the game has none.
  game["code"] = report.code.empty() ? json(nullptr) : json(report.code);
  if (!report.hud.empty()) game["hud"] = report.hud;
  // Both conditions are needed: the pointer may be null, and a count of 0 means no piece has been
  // placed on this screen.
  if (report.lastPlacement && report.placements > 0) {
    const core::Placement& move = *report.lastPlacement;
    json cells = json::array();
    for (const core::Cell& cell : move.filled) cells.push_back({cell.row, cell.col});
    json zones = json::array();
    for (const core::ZoneIndex& zone : move.clear.fullZones) zones.push_back({zone.zoneRow, zone.zoneCol});
    const char* praise = move.clear.praise == core::Praise::Wow    ? "wow"
                         : move.clear.praise == core::Praise::Word ? "word"
                                                                   : "none";
    game["last_move"] = {{"number", report.placements},
                         {"slot", move.slot},
                         {"cells", cells},
                         {"cell_points", move.cellPoints},
                         {"rows", move.clear.fullRows},
                         {"columns", move.clear.fullColumns},
                         {"zones", zones},
                         {"clear_points", move.clear.clearPoints},
                         {"praise", praise},
                         {"board_cleared", move.clear.boardCleared},
                         {"points", move.points}};
  }
  if (report.boardOrigin) game["board_origin"] = {report.boardOrigin->x, report.boardOrigin->y};
  return game;
}
