#pragma once
// One game's state and its rules in one object: the board's cells and their colours, the tray,
// the current score and the deal stream. place() applies a drop and answers what happened, for
// a screen to animate; the saved game is read from and written to it.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/board.h"
#include "core/clearing.h"
#include "core/deal_stream.h"
#include "core/game_code.h"
#include "core/saved_game.h"
#include "core/shape.h"

namespace core {

// What one drop did. A refused drop (`placed` false) changed nothing.
struct Placement {
  bool placed = false;
  int slot = 0;
  int row = 0;
  int col = 0;
  std::vector<Cell> filled;  // the piece's cells on the board, in mask order
  int cellPoints = 0;        // one a cell
  bool dealt = false;        // the tray was empty after the drop and three pieces were dealt
  ClearPlan clear;           // the full units, their clear order, points and praise
  int points = 0;            // cells, clears and the wow bonus together
  bool gameOver = false;     // no piece left in the tray fits anywhere
};

struct ModelSlot {
  Hinh2 piece;
  bool inTray = false;  // dealt and not yet placed
};

class GameModel {
 public:
  // No game yet: an empty board and an empty tray (a game that is over).
  GameModel();
  // A new game: an empty board, a score of 0, and a tray dealt from `deal`.
  explicit GameModel(DealStream deal);
  // A saved game continued with its score; the deal stream goes on from where `deal` is.
  GameModel(const SavedGame& saved, int currentScore, DealStream deal);

  Placement place(int slot, int row, int col);
  // Whether the piece in `slot` (still in the tray) fits with its mask origin on (row, col).
  bool fits(int slot, int row, int col) const;
  bool isOver() const;

  const BoardStates& states() const { return states_; }
  // The palette index each cell is painted in, or -1 (an empty cell).
  int cellColor(int row, int col) const { return colors_[row][col]; }
  const std::array<ModelSlot, kTraySlots>& tray() const { return tray_; }
  int score() const { return score_; }
  const DealStream& deal() const { return deal_; }

  SavedGame toSaved() const;

  // The game as its seed and drops, when the model has seen it whole: a new game has, a game
  // continued from a saved file has not, unless it is given the record it came from.
  const std::optional<GameRecord>& record() const { return record_; }
  // Takes `record` as this game's own when replaying it gives exactly this game: the same board,
  // tray, score and stream position. False (and nothing kept) otherwise.
  bool adoptRecord(const GameRecord& record);

 private:
  BoardStates states_ = emptyBoard();
  std::array<std::array<int, kBoardSide>, kBoardSide> colors_{};
  std::array<ModelSlot, kTraySlots> tray_{};
  int score_ = 0;
  DealStream deal_;
  std::optional<GameRecord> record_;

  void dealTray();
  void addPoints(int points);
};

}  // namespace core
