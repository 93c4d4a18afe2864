#include "scenes/game_state_report.h"

nlohmann::json reportGame(const GameReport& report) {
  using nlohmann::json;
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
  game["code"] = report.code.empty() ? json(nullptr) : json(report.code);
  if (!report.hud.empty()) game["hud"] = report.hud;
  if (report.boardOrigin) game["board_origin"] = {report.boardOrigin->x, report.boardOrigin->y};
  return game;
}
