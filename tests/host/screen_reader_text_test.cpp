#include "host/screen_reader_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Lines = std::vector<std::string>;

// A game screen's report as the dump gives it: an empty board, a tray of shapes 2 (bar of three,
// across), 0 (single block) and 14 (corner of five, top left), score 0 and best 40.
json gameReport() {
  json board = json::array();
  for (int r = 0; r < 9; ++r) {
    json row = json::array();
    for (int c = 0; c < 9; ++c) row.push_back({{"state", 0}, {"color", -1}});
    board.push_back(row);
  }
  return {{"scene", "MainGame"},
          {"sound", true},
          {"game",
           {{"board", board},
            {"tray",
             {{{"shape", 2}, {"color", 1}, {"visible", true}},
              {{"shape", 0}, {"color", 2}, {"visible", true}},
              {{"shape", 14}, {"color", 3}, {"visible", true}}}},
            {"score", {{"current", 0}, {"best", 40}, {"shown", 0}}},
            {"state", 0},
            {"paused", false},
            {"praise", json::array()},
            {"new_best_celebrations", 0},
            {"held", nullptr}}}};
}

json focus(const char* screen, const char* name, bool shown, std::vector<std::string> buttons) {
  return {{"screen", screen}, {"name", name}, {"shown", shown}, {"buttons", buttons}};
}

TEST(ScreenReaderText, EachScreenIsToldWithItsButtonsAndTheFocusAsItMoves) {
  ScreenReaderText text;
  json menu = {{"scene", "MenuScene"}, {"sound", true}, {"focus", focus("menu", "play", false, {"play", "tutorial"})}};
  EXPECT_EQ(text.update(menu), Lines{"Menu. Buttons: Play and Tutorial. Tab or the arrow keys choose one, Enter "
                                     "presses it; Play is chosen."});
  EXPECT_EQ(text.view().screen, "Menu");
  EXPECT_EQ(text.update(menu), Lines{});  // nothing changed, nothing said
  menu["focus"] = focus("menu", "play", true, {"play", "tutorial"});
  EXPECT_EQ(text.update(menu), Lines{"Play"});  // the ring first shown
  menu["focus"] = focus("menu", "tutorial", true, {"play", "tutorial"});
  EXPECT_EQ(text.update(menu), Lines{"Tutorial"});

  json game = gameReport();
  EXPECT_EQ(text.update(game), Lines{"Game. Score 0, best 40. Pieces: 1, bar of three, across; 2, single block; 3, "
                                     "corner of five, top left. Keys 1, 2 and 3 pick up a piece, the arrow keys "
                                     "move it, Enter drops it, Escape puts it back."});
  json paused = game;
  paused["game"]["paused"] = true;
  paused["focus"] = focus("pause_menu", "resume", false, {"sound", "resume", "home", "replay"});
  EXPECT_EQ(text.update(paused), Lines{"Paused. Buttons: Sound: on, Resume, Home and Replay. Tab or the arrow keys "
                                       "choose one, Enter presses it; Resume is chosen."});
  paused["focus"] = focus("pause_menu", "sound", true, {"sound", "resume", "home", "replay"});
  EXPECT_EQ(text.update(paused), Lines{"Sound: on"});
  paused["sound"] = false;  // Enter on the sound button
  EXPECT_EQ(text.update(paused), Lines{"Sound: off"});
  // Back in the game the keys are not told again.
  EXPECT_EQ(text.update(game),
            Lines{"Game. Score 0, best 40. Pieces: 1, bar of three, across; 2, single block; 3, corner of five, top "
                  "left."});
}

TEST(ScreenReaderText, AHeldPieceIsToldWhereItIsAndWhetherItFits) {
  ScreenReaderText text;
  json game = gameReport();
  text.update(game);
  struct Step {
    json held;
    Lines said;
  };
  // Shape 2 covers its origin and the two cells to its right; board row 4 is the fifth from
  // the top. Shape 14 spans three rows up from its origin.
  const Step steps[] = {
      {{{"slot", 0}, {"row", 4}, {"column", 3}, {"fits", true}},
       {"Piece 1, bar of three, across, row 5, columns 4 to 6: fits."}},
      {{{"slot", 0}, {"row", 5}, {"column", 3}, {"fits", false}}, {"row 4, columns 4 to 6: does not fit."}},
      {{{"slot", 0}, {"row", 5}, {"column", 3}, {"fits", true}}, {}},  // the same cell: nothing new to say
      {{{"slot", 2}, {"row", 3}, {"column", 3}, {"fits", true}},
       {"Piece 3, corner of five, top left, rows 4 to 6, columns 4 to 6: fits."}},
      {nullptr, {"Piece 3 put back."}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.held.dump());
    game["game"]["held"] = step.held;
    EXPECT_EQ(text.update(game), step.said);
  }
}

TEST(ScreenReaderText, APlacementIsToldWithItsClearsPraisePointsAndWhatFollows) {
  ScreenReaderText text;
  json game = gameReport();
  game["game"]["held"] = {{"slot", 0}, {"row", 0}, {"column", 0}, {"fits", true}};
  text.update(game);

  // The bar completes the bottom row and column 1 at once: two units, a word praise.
  json placed = game;
  json& g = placed["game"];
  g["held"] = nullptr;
  g["tray"][0]["visible"] = false;
  g["score"]["current"] = 13;
  g["praise"] = {"great_light"};
  g["last_move"] = {{"number", 1},
                    {"slot", 0},
                    {"cells", {{0, 0}, {0, 1}, {0, 2}}},
                    {"cell_points", 3},
                    {"rows", {0}},
                    {"columns", {0}},
                    {"zones", json::array()},
                    {"clear_points", 10},
                    {"praise", "word"},
                    {"board_cleared", false},
                    {"points", 13}};
  g["board"][8][4]["state"] = 1;
  EXPECT_EQ(text.update(placed), (Lines{"Placed bar of three, across on row 9, columns 1 to 3: 3 points.",
                                        "Cleared row 9 and column 1: 10 points.", "Great!", "Score 13."}));
  EXPECT_EQ(text.view().tray[0], "Piece 1: placed");
  EXPECT_EQ(text.view().board[0], "Row 1: column 5 filled");
  EXPECT_EQ(text.view().board[8], "Row 9: empty");

  // The last piece of the tray, a wow that empties the board and deals three new pieces.
  json dealt = placed;
  json& d = dealt["game"];
  d["tray"] = {{{"shape", 5}, {"color", 1}, {"visible", true}},
               {{"shape", 7}, {"color", 2}, {"visible", true}},
               {{"shape", 9}, {"color", 3}, {"visible", true}}};
  d["praise"] = {"great_light", "wow_light"};
  d["score"]["current"] = 134;
  d["last_move"] = {{"number", 2},           {"slot", 1},         {"cells", {{8, 8}}},
                    {"cell_points", 1},      {"rows", {8}},       {"columns", json::array()},
                    {"zones", {{2, 2}}},     {"clear_points", 5}, {"praise", "wow"},
                    {"board_cleared", true}, {"points", 106}};
  EXPECT_EQ(
      text.update(dealt),
      (Lines{"Placed single block on row 1, column 9: 1 point.", "Cleared row 1 and the top right zone: 5 points.",
             "Wow! 100 points more.", "The board is empty.", "Score 134.",
             "New pieces: 1, bar of three, down; 2, square of four; 3, corner of three, bottom right."}));

  // The new best 0.75 s later; then the last drop ends the game.
  json best = dealt;
  best["game"]["new_best_celebrations"] = 1;
  EXPECT_EQ(text.update(best), Lines{"New best score: 134!"});
  json over = best;
  over["game"]["state"] = 1;
  EXPECT_EQ(text.update(over), Lines{"No piece fits: the game is over. Score 134, best 40."});
  over["focus"] = focus("game_over", "replay", false, {"replay"});
  EXPECT_EQ(text.update(over), Lines{"Game over. Score 134, best 40. Button: Replay. Enter presses it."});
  over["focus"] = focus("game_over", "replay", false, {"replay", "review"});  // shown a moment later
  EXPECT_EQ(text.update(over), Lines{"Buttons: Replay and Look at the board. Tab or the arrow keys choose one, Enter "
                                     "presses it; Replay is chosen."});
}

}  // namespace
