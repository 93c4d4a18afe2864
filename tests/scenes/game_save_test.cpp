// The game screen's saved game end to end: continuing restores board, tray and score; a save
// that cannot be used starts a new game; leaving the foreground saves, also in mid-drag.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/scenes/game_test_support.h"

using namespace game_test;
using nlohmann::json;

namespace {

// Reads the file in binary so the bytes reach decodeSavedGame unchanged. A missing file gives an
// empty string rather than an error, so callers must check the decoded result.
std::string readSaveFile(const HeadlessRun& run) {
  std::ifstream in(run.dataDir() + core::kSavedGameFileName, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void expectNewGame(const json& game) {
  // boardText writes '?' for an empty cell that still has a colour, so this match also proves that
  // no colour is left behind.
  EXPECT_EQ(boardText(game), text(kEmptyBoard));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(game["tray"][k]["visible"], true) << k;
  EXPECT_EQ(game["score"]["current"], 0);
  EXPECT_EQ(game["score"]["shown"], 0);
  EXPECT_EQ(game["state"], 0);
}

}  // namespace

TEST(GameSaveTest, AContinuedGameRestoresBoardTrayAndScore) {
  HeadlessRun run;
  // The first string is row 8 and the last is row 0. The corners differ, so a board restored
  // upside down or mirrored would not match.
  const BoardText board = {"0........", ".........", ".........", ".........", "...45....",
                           "...4.....", ".........", ".........", "12......8"};
  core::SavedGame save = makeSave(board, {{{5, 1, false}, {12, 3, true}, {9, 8, true}}});
  // A cell whose clear was still running when the game was saved: empty, with a piece colour.
  save.cells[2][2] = {0, 6};
  plant(run, save, 37, 80);
  ASSERT_EQ(run.run(kPrelude), 0) << run.stderrText();

  const json& game = run.lastDump()["game"];
  ASSERT_TRUE(game.is_object()) << run.lastDump()["scene"];
  // The planted cell {0, 6} would read '?' if its colour survived loading; '.' needs state 0 and a
  // negative colour.
  EXPECT_EQ(boardText(game), text(board)) << "the half-cleared cell is drawn as an empty one";
  // Slot 0 is already used up, yet its shape and colour must come back along with the visible
  // flag.
  const json tray = json::array({{{"shape", 5}, {"color", 1}, {"visible", false}},
                                 {{"shape", 12}, {"color", 3}, {"visible", true}},
                                 {{"shape", 9}, {"color", 8}, {"visible", true}}});
  EXPECT_EQ(game["tray"], tray);
  EXPECT_EQ(game["score"]["current"], 37);
  EXPECT_EQ(game["score"]["shown"], 37);
  EXPECT_EQ(game["score"]["best"], 80);
  EXPECT_EQ(game["drag_slot"], 3);
  EXPECT_EQ(game["paused"], false);
}

TEST(GameSaveTest, ASaveThatCannotBeUsedStartsANewGame) {
  const std::string good = core::encodeSavedGame(makeSave(kEmptyBoard, {{{1, 1, true}, {2, 2, true}, {3, 3, true}}}));
  std::string badShape = good;
  // Changing one byte keeps the length right, so only the shape value can get this save refused.
  // The offset depends on the encoded layout and must follow any change to it.
  badShape[648] = 16;  // shape index of slot 0 beyond the table
  const struct {
    const char* name;
    std::optional<std::string> bytes;
  } cases[] = {{"missing", std::nullopt}, {"short", good.substr(0, good.size() - 1)}, {"bad shape", badShape}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new data directory for each case keeps an earlier case's save from being found by a later
    // one.
    HeadlessRun run;
    // The settings still ask to continue with a score of 25, so the zero expected below shows that
    // the stored score was dropped together with the save.
    run.writeSettings(continueSettings(25, 90));
    if (c.bytes) run.writeSaveFile(*c.bytes);
    ASSERT_EQ(run.run(kPrelude), 0) << run.stderrText();
    ASSERT_EQ(run.lastDump()["scene"], "MainGame");
    expectNewGame(run.lastDump()["game"]);
  }
}

TEST(GameSaveTest, GoingToTheBackgroundInMidDragSavesAndPutsThePieceBack) {
  HeadlessRun run;
  BoardText board = kEmptyBoard;
  board[0] = "7........";
  plant(run, makeSave(board, {{{7, 2, true}, {0, 4, true}, {1, 5, false}}}), 12, 40);
  const core::Point from = home(0);
  // The square would fit on these free cells, so an unchanged board means the drag was
  // interrupted, not that the drop was refused.
  const core::Point to = fingerFor(7, 4, 4);
  // The finger lifts only after the return to the foreground and the dump, so the late release is
  // tested as well.
  const std::string script = kPrelude + "down " + num(from.x) + " " + num(from.y) + "\nmove " + num(to.x) + " " +
                             num(to.y) + "\nwait 0.2\nkey back\nbackground\nforeground\n" + dumpTo(run, "back.json") +
                             "up " + num(to.x) + " " + num(to.y) + "\nwait 0.2\n";
  ASSERT_EQ(run.run(script), 0) << run.stderrText();

  const json back = run.readDump("back.json");
  EXPECT_EQ(back["game"]["paused"], false) << "the back key does nothing during a drag";
  EXPECT_EQ(back["game"]["drag_slot"], 3);
  EXPECT_EQ(back["settings"]["iscontinue"], true);
  // The program has exited by now, so this is the last save written during the run.
  const std::optional<core::SavedGame> saved = core::decodeSavedGame(readSaveFile(run));
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(*saved, makeSave(board, {{{7, 2, true}, {0, 4, true}, {1, 5, false}}}));

  const json& end = run.lastDump()["game"];
  EXPECT_EQ(boardText(end), text(board)) << "the interrupted drag placed nothing";
  EXPECT_EQ(end["tray"][0]["visible"], true);
  EXPECT_EQ(end["score"]["current"], 12);
}

TEST(GameSaveTest, SavingAfterTheGameEndedLeavesNothingToContinue) {
  HeadlessRun run;
  // No two empty cells share an edge, so a piece that needs two adjoining cells has no place to
  // go.
  const BoardText board = {".1.1.1.1.", "1.1.1.1.1", ".1.1.1.1.", "1.1.1.1.1", ".1.1.1.1.",
                           "1.1.1.1.1", ".1.1.1.1.", "1.1.1.1.1", ".1.1.1.1."};
  plant(run, makeSave(board, {{{0, 1, false}, {1, 2, true}, {4, 3, false}}}), 5, 9);
  // Slot 1 holds the only piece still visible in the tray.
  const core::Point piece = home(1);
  ASSERT_EQ(run.run(kPrelude + "tap " + num(piece.x) + " " + num(piece.y) + "\nwait 0.5\nbackground\n"), 0)
      << run.stderrText();
  EXPECT_EQ(run.lastDump()["game"]["state"], 1);
  // plant stored this flag as true, so the run itself must have cleared it.
  EXPECT_EQ(run.lastDump()["settings"]["iscontinue"], false);
  const std::optional<core::SavedGame> saved = core::decodeSavedGame(readSaveFile(run));
  ASSERT_TRUE(saved.has_value()) << "the file is still written";
  EXPECT_EQ(saved->tray[1], (core::SavedSlot{1, 2, true}));
}
