#pragma once
// Small fixtures for the game screen's end-to-end tests: boards drawn as text, saved games and
// protected scores planted before a run, and the touch coordinates of tray pieces and cells on
// the test screen (540 x 960 pixels, so a 639 x 1136 visible area on the phone layout).
#include <array>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/app_config.h"
#include "core/geometry.h"
#include "core/protected_integer.h"
#include "core/saved_game.h"
#include "core/shape.h"
#include "tests/scenes/headless_run.h"

namespace game_test {

inline constexpr float kW = 1136.0f * 540.0f / 960.0f;  // fixed-height fitting of 540 x 960
inline constexpr float kH = 1136.0f;
// Lets the start-up route settle (atlas, fades) before the first touch.
inline const std::string kPrelude = "wait 1.5\n";

// Rows top (row 8) first, as seen on screen: '.' empty, '0'..'8' filled in that block colour.
using BoardText = std::array<const char*, 9>;
inline const BoardText kEmptyBoard = {".........", ".........", ".........", ".........", ".........",
                                      ".........", ".........", ".........", "........."};

inline core::SavedGame makeSave(const BoardText& rows, std::array<core::SavedSlot, 3> tray) {
  core::SavedGame save;
  for (int line = 0; line < 9; ++line) {
    const int row = 8 - line;
    for (int col = 0; col < 9; ++col) {
      const char ch = rows[line][col];
      save.cells[row][col] = ch == '.' ? core::SavedCell{0, -1} : core::SavedCell{1, ch - '0'};
    }
  }
  save.tray = tray;
  return save;
}

inline std::string scoreKey() {
  std::ifstream in(std::string(NINEFOLD_TEST_ASSETS) + "/app.json");
  std::stringstream text;
  text << in.rdbuf();
  return parseAppConfig(text.str()).scoreKey;
}

// Settings that send the start-up route straight into the saved game, with the given scores.
inline nlohmann::json continueSettings(int current, int best, int theme = 1) {
  const std::string key = scoreKey();
  return {{"isOldFormatData", false},
          {"iscontinue", true},
          {"completedTutorial", true},
          {"k_theme", theme},
          {"key_score_current_encrypt", core::protectInteger(current, key)},
          {"key_score_best_encrypt", core::protectInteger(best, key)}};
}

inline void plant(const HeadlessRun& run, const core::SavedGame& save, int current, int best, int theme = 1) {
  run.writeSettings(continueSettings(current, best, theme));
  run.writeSaveFile(core::encodeSavedGame(save));
}

inline core::Point origin() { return core::boardOrigin(kW, kH, false); }
inline core::Point home(int slot) { return core::trayHomePosition(slot, kW, kH, false); }

// Where the finger must let go so that a piece of this shape lands with its mask cell (0, 0)
// on board cell (row, col): the piece is lifted 100 units above the finger, and its drop point
// lies anchor x * 290 units left of the node.
inline core::Point fingerFor(int shape, int row, int col) {
  core::Hinh2 piece;
  piece.initShape(shape, 0);
  const float anchorX = piece.getBlockAnchorPoint().x / 2;
  const core::Point corner = core::cellPosition(origin(), row, col);
  return {corner.x + anchorX * core::kDropAnchorFactor, corner.y - core::kDragLift};
}

inline std::string num(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// A script line dragging tray slot `slot` (holding `shape`) onto cell (row, col).
inline std::string dragTo(int slot, int shape, int row, int col) {
  const core::Point from = home(slot);
  const core::Point to = fingerFor(shape, row, col);
  return "drag " + num(from.x) + " " + num(from.y) + " " + num(to.x) + " " + num(to.y) + " 0.2\n";
}

// A script line writing a state dump into the run's folder (readDump reads it back).
inline std::string dumpTo(const HeadlessRun& run, const std::string& name) { return "dump " + run.path(name) + "\n"; }

inline int count(const nlohmann::json& list, const std::string& value) {
  int n = 0;
  for (const auto& v : list) n += v == value;
  return n;
}

// The board of a dump as text rows, top row first, in the same notation as BoardText; a
// filled cell whose colour is off the palette shows as '#', an empty one with a colour as '?'.
inline std::array<std::string, 9> boardText(const nlohmann::json& game) {
  std::array<std::string, 9> rows;
  for (int row = 0; row < 9; ++row) {
    std::string& line = rows[8 - row];
    for (int col = 0; col < 9; ++col) {
      const auto& cell = game["board"][row][col];
      const int state = cell["state"], color = cell["color"];
      line += state == 0 ? (color < 0 ? '.' : '?') : (color < 0 ? '#' : static_cast<char>('0' + color));
    }
  }
  return rows;
}

inline std::array<std::string, 9> text(const BoardText& rows) {
  std::array<std::string, 9> out;
  for (int i = 0; i < 9; ++i) out[i] = rows[i];
  return out;
}

}  // namespace game_test
