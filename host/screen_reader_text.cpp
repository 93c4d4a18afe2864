/*
 * Turns successive JSON reports of the game into sentences to speak and a labelled text view of
 * the current state. ScreenReaderText::update compares the new report with the stored last one: a
 * change of screen gives one full description, while on the same screen the focus, placement, held
 * piece, best score and game end are compared in that order. The helpers above it read JSON
 * leniently, so a missing or mistyped part becomes null, a fallback number or an empty text. Board
 * rows arrive bottom first and counted from 0, and are turned into numbers from 1 at the top only
 * when put into words.
 */
#include "host/screen_reader_text.h"

#include <algorithm>
#include <cctype>

#include "core/board.h"
#include "core/held_piece.h"
#include "core/piece_names.h"
#include "core/shape.h"

namespace {

using nlohmann::json;

// Used only for the spoken text; the score itself is read from the report, so this must match what
// the game adds.
constexpr int kWowBonus = 100;

// Returns a reference into `parent`, or to one shared null when the key is absent or `parent` is
// no object. That lets lookups be chained without checks at each level, but the result lives only
// as long as the JSON it came from.
const json& child(const json& parent, const char* key) {
  static const json kNull;
  if (!parent.is_object()) return kNull;
  const auto it = parent.find(key);
  return it == parent.end() ? kNull : *it;
}

// Floating-point numbers and numbers in strings give the fallback too, not a converted value.
int intOf(const json& value, int fallback = 0) { return value.is_number_integer() ? value.get<int>() : fallback; }

std::string textOf(const json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
  // The joint goes before each item but the first, and the last joint is " and ": for three items,
  // i = 1 adds ", " and i = 2 adds " and ".
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
    out += items[i];
  }
  return out;
}

// Only exactly 1 is singular, so zero reads "0 points".
std::string points(int n) { return std::to_string(n) + (n == 1 ? " point" : " points"); }

// Board rows are kept bottom first; the player counts them from the top.
int shownRow(int boardRow) { return core::kBoardSide - boardRow; }

// "row 4" or "rows 3 to 5", for shown numbers `low` <= `high`.
std::string span(const char* one, const char* many, int low, int high) {
  if (low == high) return std::string(one) + " " + std::to_string(low);
  return std::string(many) + " " + std::to_string(low) + " to " + std::to_string(high);
}

// Where cells lie: "rows 3 to 5, column 4".
std::string whereCells(const std::vector<core::Cell>& cells) {
  if (cells.empty()) return {};
  // The bounds start inside out, at the far ends of the shown numbers 1 to kBoardSide, so the
  // first cell sets all four. Shown rows grow downwards, so the smallest number is the top: cells
  // in board rows 0 and 1 read as rows kBoardSide - 1 to kBoardSide.
  int top = core::kBoardSide, bottom = 1, left = core::kBoardSide, right = 1;
  for (const core::Cell& c : cells) {
    top = std::min(top, shownRow(c.row));
    bottom = std::max(bottom, shownRow(c.row));
    left = std::min(left, c.col + 1);
    right = std::max(right, c.col + 1);
  }
  return span("row", "rows", top, bottom) + ", " + span("column", "columns", left, right);
}

// The board cells a shape covers when cell (0, 0) of its mask lies on `origin`. The range check
// comes before the table lookup because shapeIn gives -1 for an absent piece; such a piece covers
// no cells, and whereCells then gives an empty text.
std::vector<core::Cell> pieceCells(int shape, core::Cell origin) {
  std::vector<core::Cell> cells;
  if (shape < 0 || shape >= core::kShapeCount) return cells;
  const core::ShapeMask& mask = core::shapeTable()[static_cast<std::size_t>(shape)];
  for (int r = 0; r < core::kMaskSide; ++r)
    for (int c = 0; c < core::kMaskSide; ++c)
      if (mask[r][c]) cells.push_back({origin.row + r, origin.col + c});
  return cells;
}

// Zones count from the bottom left, as board rows do: (0, 2) is "the bottom right zone" and (2, 0)
// "the top left zone". The centre is named apart, as it would otherwise read "the middle middle
// zone".
std::string zoneName(int zoneRow, int zoneCol) {
  static const char* kRows[] = {"bottom", "middle", "top"};
  static const char* kCols[] = {"left", "middle", "right"};
  if (zoneRow < 0 || zoneRow > 2 || zoneCol < 0 || zoneCol > 2) return "a zone";
  if (zoneRow == 1 && zoneCol == 1) return "the centre zone";
  return std::string("the ") + kRows[zoneRow] + " " + kCols[zoneCol] + " zone";
}

// `soundOn` matters only for the sound button, whose label carries its state. A name without a
// label here is spoken as the report gives it, so a new button is still announced.
std::string buttonLabel(const std::string& name, bool soundOn) {
  if (name == "play") return "Play";
  if (name == "leaderboard") return "Leaderboard";
  if (name == "rate") return "Rate the game";
  if (name == "tutorial") return "Tutorial";
  if (name == "skip") return "Skip the tutorial";
  if (name == "sound") return soundOn ? "Sound: on" : "Sound: off";
  if (name == "resume") return "Resume";
  if (name == "home") return "Home";
  if (name == "replay") return "Replay";
  if (name == "review") return "Look at the board";
  return name;
}

// Pause and game over are not scenes of their own: within MainGame the focus part's "screen" tells
// them apart, and any other value there counts as plain play. update compares the returned words
// and branches on them, so both places must change together.
std::string screenOf(const json& report) {
  const std::string scene = textOf(child(report, "scene"));
  if (scene == "MenuScene") return "Menu";
  if (scene == "TutorialScene") return "Tutorial";
  if (scene == "MainGame") {
    const std::string focus = textOf(child(child(report, "focus"), "screen"));
    if (focus == "game_over") return "Game over";
    if (focus == "pause_menu") return "Pause menu";
    return "Game";
  }
  return "Loading";
}

// The shape in `slot` of a tray report; -1 when there is none.
int shapeIn(const json& tray, int slot) {
  if (!tray.is_array() || slot < 0 || slot >= static_cast<int>(tray.size())) return -1;
  return intOf(child(tray[static_cast<std::size_t>(slot)], "shape"), -1);
}

// Slots count from 0 in the report and from 1 in speech, matching the keys that pick them up: slot
// 0 gives "1, " and the piece's name.
std::string pieceLine(const json& tray, int slot) {
  return std::to_string(slot + 1) + ", " + core::pieceName(shapeIn(tray, slot));
}

// Placed pieces are left out but the others keep their slot numbers: with slot 0 used up, the list
// starts at 2. Semicolons part the pieces because each entry already holds a comma. `lead` lets
// update announce a fresh deal as "New pieces".
std::string trayLine(const json& game, const char* lead = "Pieces") {
  const json& tray = child(game, "tray");
  std::vector<std::string> pieces;
  if (tray.is_array())
    for (int slot = 0; slot < static_cast<int>(tray.size()); ++slot)
      if (child(tray[slot], "visible") == true) pieces.push_back(pieceLine(tray, slot));
  if (pieces.empty()) return "No pieces left.";
  return std::string(lead) + ": " + [&] {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) out += (i ? "; " : "") + pieces[i];
    return out;
  }() + ".";
}

std::string scoreLine(const json& game) {
  const json& score = child(game, "score");
  return "Score " + std::to_string(intOf(child(score, "current"))) + ", best " +
         std::to_string(intOf(child(score, "best")));
}

// Empty when the screen has no buttons. With Play and Sound offered, sound on and Play in focus,
// it reads "Buttons: Play and Sound: on. Tab or the arrow keys choose one, Enter presses it; Play
// is chosen."
std::string buttonsLine(const json& focus, bool soundOn) {
  std::vector<std::string> labels;
  const json& names = child(focus, "buttons");
  if (names.is_array())
    for (const json& name : names) labels.push_back(buttonLabel(textOf(name), soundOn));
  if (labels.empty()) return {};
  const std::string first = buttonLabel(textOf(child(focus, "name")), soundOn);
  return (labels.size() == 1 ? "Button: " : "Buttons: ") + listed(labels) + ". " +
         (labels.size() == 1 ? "Enter presses it."
                             : "Tab or the arrow keys choose one, Enter presses it; " + first + " is chosen.");
}

// The held part names only a slot and an origin, so the shape is looked up in the tray of the same
// report; a tray from another report could hold a different piece in that slot. No full stop is
// added, since callers put this inside longer sentences.
std::string heldWhere(const json& held, const json& tray) {
  const int shape = shapeIn(tray, intOf(child(held, "slot")));
  const core::Cell origin{intOf(child(held, "row")), intOf(child(held, "column"))};
  return whereCells(pieceCells(shape, origin)) + (child(held, "fits") == true ? ": fits" : ": does not fit");
}

std::string heldLine(const json& held, const json& tray) {
  const int slot = intOf(child(held, "slot"));
  return "Piece " + pieceLine(tray, slot) + ", " + heldWhere(held, tray);
}

// "great_light" -> "Great!"
std::string praiseWord(std::string animation) {
  // With no underscore, find gives npos and substr keeps the whole text.
  animation = animation.substr(0, animation.find('_'));
  // toupper takes only values of unsigned char (or EOF), and a plain char may be negative, hence
  // the inner cast.
  if (!animation.empty()) animation[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(animation[0])));
  return animation + "!";
}

// One line a row, or none at all when the board is missing or has another number of rows.
std::vector<std::string> boardLines(const json& game) {
  std::vector<std::string> lines;
  const json& board = child(game, "board");
  if (!board.is_array() || board.size() != core::kBoardSide) return lines;
  for (int shown = 1; shown <= core::kBoardSide; ++shown) {
    // Shown row 1 is the last element of the bottom-first array, and shown row kBoardSide is
    // element 0.
    const json& row = board[core::kBoardSide - shown];
    std::vector<std::string> filled;
    if (row.is_array())
      for (int col = 0; col < static_cast<int>(row.size()); ++col)
        if (intOf(child(row[col], "state")) != 0) filled.push_back(std::to_string(col + 1));
    std::string line = "Row " + std::to_string(shown) + ": ";
    if (filled.empty())
      line += "empty";
    else if (filled.size() == core::kBoardSide)
      line += "full";
    else
      line += (filled.size() == 1 ? "column " : "columns ") + listed(filled) + " filled";
    lines.push_back(line);
  }
  return lines;
}

// What a placement did: where the piece went, what it cleared, the praise, the new score.
void placementLines(const json& before, const json& game, std::vector<std::string>& out) {
  const json& move = child(game, "last_move");
  const int slot = intOf(child(move, "slot"));
  // The shape comes from the tray of the report before the move: in the new one the slot may
  // already be empty or dealt another piece.
  const int shape = shapeIn(child(before, "tray"), slot);
  std::vector<core::Cell> cells;
  if (child(move, "cells").is_array())
    for (const json& cell : child(move, "cells"))
      if (cell.is_array() && cell.size() == 2) cells.push_back({intOf(cell[0]), intOf(cell[1])});
  out.push_back("Placed " + core::pieceName(shape) + " on " + whereCells(cells) + ": " +
                points(intOf(child(move, "cell_points"))) + ".");

  // Rows, columns and zones go into one list so that a combined clear is one sentence with one
  // point total. Iterating over an absent (null) part runs no steps.
  std::vector<std::string> units;
  for (const json& row : child(move, "rows")) units.push_back("row " + std::to_string(shownRow(intOf(row))));
  for (const json& col : child(move, "columns")) units.push_back("column " + std::to_string(intOf(col) + 1));
  for (const json& zone : child(move, "zones"))
    if (zone.is_array() && zone.size() == 2) units.push_back(zoneName(intOf(zone[0]), intOf(zone[1])));
  if (!units.empty())
    out.push_back("Cleared " + listed(units) + ": " + points(intOf(child(move, "clear_points"))) + ".");

  const json& praiseBefore = child(before, "praise");
  const json& praise = child(game, "praise");
  // The praise list is compared by length, because earlier entries stay in it and its last one
  // would otherwise be spoken again after a placement that earned none.
  if (praise.is_array() && !praise.empty() && praise.size() > (praiseBefore.is_array() ? praiseBefore.size() : 0)) {
    if (textOf(child(move, "praise")) == "wow")
      out.push_back("Wow! " + points(kWowBonus) + " more.");
    else
      out.push_back(praiseWord(textOf(praise.back())));
  }
  if (child(move, "board_cleared") == true) out.push_back("The board is empty.");
  out.push_back("Score " + std::to_string(intOf(child(child(game, "score"), "current"))) + ".");
}

// A missing or empty tray does not count as dealt; all_of alone would call an empty one complete.
// update asks this of both reports, so "New pieces" is said only when a placement brings the tray
// from partly used to full.
bool allDealt(const json& game) {
  const json& tray = child(game, "tray");
  if (!tray.is_array() || tray.empty()) return false;
  return std::all_of(tray.begin(), tray.end(), [](const json& slot) { return child(slot, "visible") == true; });
}

}  // namespace

// On the first report lastScreen_ is empty and differs from every screen name, so the full
// description is given. A report that changes the screen yields only that description: a placement
// arriving in the same report is not spoken apart. "Loading" has no description and yields no
// lines.
std::vector<std::string> ScreenReaderText::update(const json& report) {
  std::vector<std::string> lines;
  const std::string screen = screenOf(report);
  const bool soundOn = child(report, "sound") != false;
  const json& game = child(report, "game");
  const json& focus = child(report, "focus");
  const json& before = child(last_, "game");
  const json& focusBefore = child(last_, "focus");

  if (screen != lastScreen_) {
    std::string line;
    if (screen == "Menu") {
      line = "Menu. " + buttonsLine(focus, soundOn);
    } else if (screen == "Tutorial") {
      line =
          "Tutorial: drag the piece shown onto the board, with a finger or the mouse. " + buttonsLine(focus, soundOn);
    } else if (screen == "Game") {
      line = "Game. " + scoreLine(game) + ". " + trayLine(game);
      // exchange sets the flag as it reads it, so coming back from the pause menu repeats the
      // score and tray but not the keys.
      if (!std::exchange(toldGameKeys_, true))
        line += " Keys 1, 2 and 3 pick up a piece, the arrow keys move it, Enter drops it, Escape puts it back.";
    } else if (screen == "Pause menu") {
      line = "Paused. " + buttonsLine(focus, soundOn);
    } else if (screen == "Game over") {
      line = "Game over. " + scoreLine(game) + ". " + buttonsLine(focus, soundOn);
    }
    if (!line.empty()) lines.push_back(line);
  } else {
    // The focus ring moved (or was first shown) on the same screen.
    const std::string name = textOf(child(focus, "name"));
    const bool shown = child(focus, "shown") == true;
    // A focus change is spoken only while the ring is visible, and counts as one if the name, the
    // ring's visibility or the focus screen differs. The branch after it covers the sound button
    // toggled in place, where the name stays but the label turns from "Sound: on" to "Sound: off".
    if (!name.empty() && shown &&
        (name != textOf(child(focusBefore, "name")) || child(focusBefore, "shown") != true ||
         child(focus, "screen") != child(focusBefore, "screen")))
      lines.push_back(buttonLabel(name, soundOn));
    else if (name == "sound" && shown && soundOn != (child(last_, "sound") != false))
      lines.push_back(buttonLabel(name, soundOn));
    // A button came or went (the game-over screen's review button shows after the others).
    if (focus.is_object() && child(focus, "buttons") != child(focusBefore, "buttons") &&
        child(focus, "screen") == child(focusBefore, "screen"))
      lines.push_back(buttonsLine(focus, soundOn));

    // Differences need a game part in both reports; without one before, every value would look
    // new.
    if (game.is_object() && before.is_object()) {
      const json& held = child(game, "held");
      const json& heldBefore = child(before, "held");
      // The move number tells a new placement from the same last_move reported again; a game with
      // no move yet counts as 0.
      const int move = intOf(child(child(game, "last_move"), "number"));
      const bool placed = move > intOf(child(child(before, "last_move"), "number"));
      if (placed) {
        placementLines(before, game, lines);
        if (allDealt(game) && !allDealt(before)) lines.push_back(trayLine(game, "New pieces"));
      }
      // A new pick-up or another slot names the piece in full, while a move of the same piece
      // gives only its new place and fit, keeping arrow-key steps short. A piece no longer held
      // was put back unless this report also has a placement, which has been described above.
      if (held.is_object() && !heldBefore.is_object()) {
        lines.push_back(heldLine(held, child(game, "tray")) + ".");
      } else if (held.is_object() && heldBefore.is_object()) {
        if (child(held, "slot") != child(heldBefore, "slot"))
          lines.push_back(heldLine(held, child(game, "tray")) + ".");
        else if (child(held, "row") != child(heldBefore, "row") || child(held, "column") != child(heldBefore, "column"))
          lines.push_back(heldWhere(held, child(game, "tray")) + ".");
      } else if (!held.is_object() && heldBefore.is_object() && !placed) {
        lines.push_back("Piece " + std::to_string(intOf(child(heldBefore, "slot")) + 1) + " put back.");
      }
      if (intOf(child(game, "new_best_celebrations")) > intOf(child(before, "new_best_celebrations")))
        lines.push_back("New best score: " + std::to_string(intOf(child(child(game, "score"), "current"))) + "!");
      if (intOf(child(game, "state")) == 1 && intOf(child(before, "state")) != 1)
        lines.push_back("No piece fits: the game is over. " + scoreLine(game) + ".");
    }
  }

  // The view is rebuilt from nothing each time, so parts the new report lacks come out empty
  // rather than keeping old text.
  view_ = {};
  view_.screen = screen;
  if (game.is_object() && screen != "Loading") {
    view_.score = scoreLine(game);
    const json& tray = child(game, "tray");
    const json& held = child(game, "held");
    if (tray.is_array())
      for (int slot = 0; slot < static_cast<int>(tray.size()); ++slot) {
        // The is_object check is needed: with nothing held, the slot would read as 0 and the first
        // piece would be marked held.
        const bool isHeld = held.is_object() && intOf(child(held, "slot")) == slot;
        if (child(tray[slot], "visible") != true)
          view_.tray.push_back("Piece " + std::to_string(slot + 1) + ": placed");
        else
          view_.tray.push_back("Piece " + pieceLine(tray, slot) + (isHeld ? ", held" : ""));
      }
    if (held.is_object()) view_.held = "Holding " + heldLine(held, tray) + ".";
    view_.board = boardLines(game);
  }
  // This must come after all comparisons, as `before` and `focusBefore` refer into last_ and the
  // assignment replaces what they point to.
  last_ = report;
  lastScreen_ = screen;
  return lines;
}
