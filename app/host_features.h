#pragma once
#include <functional>
#include <optional>
#include <string>

#include "core/game_code.h"

// What the host running the game adds to the lifecycle, or lacks, beyond what every host does.
// The defaults are the desktop's and an Android host's; the browser's page sets its own.
struct HostFeatures {
  // A page can be reloaded or closed without the app going to the background first, so the
  // game is stored after every release that changed it, not only when it leaves the screen.
  bool saveEveryMove = false;
  // Whether a leaderboard and a store page are reachable. A host without a Java side shows no
  // button it cannot serve (a button that does nothing looks broken).
  bool leaderboardWired = true;
  bool storePageWired = true;
  // A host without a Java side reaches the store page only at the address app.json names: the
  // start sets storePageWired from it.
  bool storePageByAddress = false;
  // The system asks for more contrast (the desktop's --high-contrast, the browser's
  // prefers-contrast: more): the board is drawn in its theme's high-contrast look. The page's
  // ask can change while the game runs (GameApplication::applicationContrastChanged).
  bool moreContrast = false;
  // A shared game to replay on the board instead of routing the player (the page's ?game=): the
  // run stores nothing of its own and reaches no leaderboard. `replayEnded` hears the line that
  // says how it ended.
  std::optional<core::GameRecord> replayGame;
  std::function<void(const std::string& line)> replayEnded;
  // Today's game: the splash goes into the game instead of the menu, and a new game deals from
  // the start of the day's stream again (every attempt gets every player's deals).
  bool dailyGame = false;
};
