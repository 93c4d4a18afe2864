#pragma once
// What a screen reader is told of the game, read from the same report the state dump gives (the
// scene, and its screen's part: "game", "focus", ...). Each report given yields the lines to say
// for what changed since the one before, as a sighted player would see it change: the screen
// shown, the button in focus, a piece picked up, moved, put back or placed, what a placement
// cleared and scored, the praise, a new best, the end of the game. Beside them, the text of the
// page's labelled parts, to be read at any time: the screen, the scores, the tray, the held
// piece and the board's rows.
//
// Rows are counted from the top of the board (row 1) down, columns from the left, as the board
// is seen.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct ScreenReaderView {
  std::string screen;              // "Menu", "Game", "Pause menu", ...
  std::string score;               // "Score 12, best 40"; empty off the game screen
  std::vector<std::string> tray;   // a line a slot, left to right
  std::string held;                // the piece held by keys and where it is; empty when none
  std::vector<std::string> board;  // a line a row, top row first
  friend bool operator==(const ScreenReaderView&, const ScreenReaderView&) = default;
};

class ScreenReaderText {
 public:
  // `report`: {"scene": ..., "sound": bool, and the screen's own parts}. The first report gives
  // the screen's whole description.
  std::vector<std::string> update(const nlohmann::json& report);
  const ScreenReaderView& view() const { return view_; }

 private:
  nlohmann::json last_;
  std::string lastScreen_;
  bool toldGameKeys_ = false;  // the keys of the game screen are told once
  ScreenReaderView view_;
};
