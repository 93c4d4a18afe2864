#pragma once
// The game screen's part of the state dump, "game": the board and the tray, the scores, the play
// state, the drag slot, the praise played, the line saying a save failed, and where the HUD and the board are on
// screen, and the last placement (where, what it cleared, its points). The game layer gathers the values; this file
// gives them their names and shape.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/game_model.h"
#include "core/saved_game.h"
#include "engine/math.h"

struct GameReport {
  core::SavedGame board;  // board and tray as the saved game holds them
  std::string code;       // the game's code, or empty when it has none
  int currentScore = 0;
  int bestScore = 0;
  int scoreShown = 0;
  int state = 0;  // 0 playing, 1 over
  bool paused = false;
  int dragSlot = 0;
  const std::vector<std::string>* praise = nullptr;  // animation names started, in order
  int newBestCelebrations = 0;                       // "NEW HIGHSCORE!" shown in this game
  nlohmann::json hud;                                // empty until the HUD is built
  std::optional<engine::Vec2> boardOrigin;           // the lower-left cell's corner, once built
  std::string saveNotice;                            // the line saying a save failed; empty: none
  int placements = 0;                                // pieces placed on this screen
  const core::Placement* lastPlacement = nullptr;    // the last of them, when there is one
};

nlohmann::json reportGame(const GameReport& report);
