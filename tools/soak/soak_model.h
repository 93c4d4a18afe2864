#pragma once
// What the soak run knows of a game: the game screen's part of the state dump read into the
// rules' types, the outcome the rules predict for a release, and the invariants every state
// must keep. A check returns an empty text when it holds, else what broke.
#include <array>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/board.h"
#include "core/geometry.h"
#include "core/shape.h"

struct TrayView {
  int shape = 0;
  int color = 0;
  bool visible = false;
  core::ShapeMask mask() const;
};

struct GameView {
  core::BoardStates board{};
  std::array<std::array<int, core::kBoardSide>, core::kBoardSide> colors{};
  std::array<TrayView, core::kTraySlots> tray{};
  int current = 0, best = 0, shown = 0;
  int state = 0;  // 0 playing, 1 over
  bool paused = false;
  int dragSlot = core::kNoSlot;
};

// The game part of a dump; nullopt with the reason when the dump has none or it is malformed
// (a value of the wrong type or out of its range is malformed).
std::optional<GameView> readGameView(const nlohmann::json& dump, std::string& why);

// Invariants of any state of a game: cells 0/1 with colours in range and every filled cell in a
// block colour, tray values in range, the score shown never above the score, a picked slot still
// in the tray, some piece left while playing, and game over exactly when no piece left fits.
std::string checkState(const GameView& game);

// One release: the finger went down at `from` and came up at `to`, with the piece lifted and
// following it. The rules decide which slot was picked, where it lands, what clears and scores.
struct Release {
  core::Point from, to;
};

// The state after a release against the rules' prediction from the state before: the board,
// its colours, the score, the tray (a fresh deal when the last piece went) and the score never
// falling. `visible` is the visible area, `tablet` the layout flag.
std::string checkRelease(const GameView& before, const GameView& after, const Release& release, core::Point boardOrigin,
                         float visibleWidth, float visibleHeight, bool tablet);

// The finger position that drops slot `slot`'s piece with its mask cell (0, 0) on cell (row, col).
core::Point fingerFor(const TrayView& piece, core::Point boardOrigin, int row, int col);

// The saved-game file against the state it saved: it must decode and hold that board and tray.
// An empty cell whose clear animation was running when the file was written holds the colour
// it had; `sameFrame` says the state was read in the frame of the save, so even those agree.
std::string checkSavedGame(const std::string& bytes, const GameView& game, bool sameFrame);
