#pragma once
// Fixtures shared by the pause-menu and game-over tests: a game one drop away from its end,
// the places of the buttons (read from a first run, so the tests follow the artwork), and small
// script helpers. Builds on the game screen's fixtures.
#include <string>

#include <nlohmann/json.hpp>

#include "tests/scenes/game_test_support.h"

namespace pause_lose_test {

using game_test::BoardText;
using game_test::num;

// Two isolated free cells in every row, column and zone: filling one completes nothing, and no
// piece of two or more cells fits anywhere.
inline const BoardText kNearlyFull = {"8.357024.", "7024.81.5", "6.135.024", "5702.68.3", "468.35.02",
                                      ".5.024681", "246813.7.", "135.0.468", ".2.681357"};
// A single cell, then two bars of two that fit nowhere once it is placed.
inline const std::array<core::SavedSlot, 3> kLastMoveTray = {{{0, 4, true}, {1, 6, true}, {4, 0, true}}};
// The drop that ends the game: the single cell into the bottom-left corner.
inline std::string lastMove() { return game_test::dragTo(0, 0, 0, 0); }

// An open board with a square, a single cell and a bar of two in the tray.
inline const std::array<core::SavedSlot, 3> kOpenTray = {{{7, 2, true}, {0, 4, true}, {1, 5, true}}};

// From the release to the result panel: 0.25 s to showLose, 2.6 s of card, a frame to spare.
inline const std::string kUntilResult = "wait 3.0\n";

inline std::string tapAt(const nlohmann::json& point) {
  return "tap " + num(point[0].get<float>()) + " " + num(point[1].get<float>()) + "\n";
}

// The settings of game_test::plant with extra keys on top.
inline void plantWith(const HeadlessRun& run, const core::SavedGame& save, int current, int best, int theme,
                      const nlohmann::json& extra) {
  nlohmann::json settings = game_test::continueSettings(current, best, theme);
  settings.update(extra);
  run.writeSettings(settings);
  run.writeSaveFile(core::encodeSavedGame(save));
}

// The saved-game file a run left behind, decoded (nullopt when missing or refused).
inline std::optional<core::SavedGame> savedGameOf(const HeadlessRun& run) {
  std::ifstream in(run.dataDir() + core::kSavedGameFileName, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream bytes;
  bytes << in.rdbuf();
  return core::decodeSavedGame(bytes.str());
}

inline int countCalls(const nlohmann::json& calls, const std::string& method) {
  int n = 0;
  for (const auto& c : calls) n += c["method"] == method;
  return n;
}

// Where the buttons of the pause menu and of the game-over layer are on the test screen.
struct ButtonPlaces {
  nlohmann::json hudPause;  // the HUD's pause button
  nlohmann::json pause;     // pause menu: home, replay, resume, sound -> shown centre
  nlohmann::json lose;      // game-over layer: replay, rank, rate, review -> centre
};

inline const ButtonPlaces& buttonPlaces() {
  static const ButtonPlaces places = [] {
    ButtonPlaces p;
    {
      HeadlessRun run;
      game_test::plant(run, game_test::makeSave(game_test::kEmptyBoard, kOpenTray), 0, 10);
      run.run(game_test::kPrelude + "key back\nwait 1\n" + game_test::dumpTo(run, "probe.json"));
      nlohmann::json probe = run.readDump("probe.json");
      p.hudPause = probe["game"]["hud"]["pause"];
      for (const char* b : {"home", "replay", "resume", "sound"})
        p.pause[b] = probe["pause_menu"]["buttons"][b]["shown_centre"];
    }
    {
      HeadlessRun run;
      game_test::plant(run, game_test::makeSave(kNearlyFull, kLastMoveTray), 0, 10);
      run.run(game_test::kPrelude + lastMove() + kUntilResult + game_test::dumpTo(run, "probe.json"));
      nlohmann::json probe = run.readDump("probe.json");
      for (const char* b : {"replay", "rank", "rate", "review"}) p.lose[b] = probe["lose"]["buttons"][b]["centre"];
    }
    return p;
  }();
  return places;
}

}  // namespace pause_lose_test
