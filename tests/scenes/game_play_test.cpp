// The game screen end to end: placing, refusing and tapping pieces, the score count-up,
// dealing, clears with their points, sounds and praise, and the end of the game.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenes/game_test_support.h"

using namespace game_test;
using nlohmann::json;

namespace {

const std::array<core::SavedSlot, 3> kThreePieces = {{{7, 2, true}, {0, 4, true}, {1, 5, true}}};

bool isWord(const json& praise, const std::string& suffix) {
  for (const char* word : {"cool", "great", "nice", "lovely"})
    if (praise == std::string(word) + suffix) return true;
  return false;
}

}  // namespace

TEST(GamePlayTest, APlacementFillsItsCellsAndTheScoreCountsUpOnePointPerStep) {
  HeadlessRun run;
  plant(run, makeSave(kEmptyBoard, kThreePieces), 0, 1000);
  ASSERT_EQ(run.run(kPrelude + dragTo(0, 7, 4, 4) + dumpTo(run, "up.json") + "wait 0.1\n" +
                    dumpTo(run, "counting.json") + "wait 0.5\n"),
            0)
      << run.stderrText();

  const json up = run.readDump("up.json");
  ASSERT_EQ(up["scene"], "MainGame");
  EXPECT_FLOAT_EQ(up["visible_size"][0].get<float>(), kW);
  const BoardText expected = {".........", ".........", ".........", "....22...", "....22...",
                              ".........", ".........", ".........", "........."};
  EXPECT_EQ(boardText(up["game"]), text(expected));
  EXPECT_EQ(up["game"]["tray"][0]["visible"], false);
  EXPECT_EQ(up["game"]["tray"][1]["visible"], true);
  EXPECT_EQ(up["game"]["drag_slot"], 3);
  EXPECT_EQ(up["game"]["score"]["current"], 4);
  EXPECT_EQ(up["game"]["score"]["shown"], 0);
  EXPECT_EQ(count(up["sounds"], "sfx_003.mp3"), 1);
  EXPECT_EQ(count(up["sounds"], "sfx_004.mp3"), 0);
  // Three steps of 0.03 s fit into 0.1 s, the fourth does not.
  EXPECT_EQ(run.readDump("counting.json")["game"]["score"]["shown"], 3);
  EXPECT_EQ(run.lastDump()["game"]["score"]["shown"], 4);
  EXPECT_EQ(run.lastDump()["game"]["state"], 0);
}

TEST(GamePlayTest, ATapAndRefusedDropsPlaceNothing) {
  HeadlessRun run;
  BoardText board = kEmptyBoard;
  board[8] = "3........";  // cell (0, 0) is taken
  plant(run, makeSave(board, kThreePieces), 0, 1000);
  const core::Point piece = home(1);
  const std::string tap = "tap " + num(piece.x) + " " + num(piece.y) + "\n" + dumpTo(run, "tap.json");
  // A bar of two cannot start in the last column; a square cannot cover a taken cell.
  const std::string script = kPrelude + tap + dragTo(2, 1, 4, 8) + dumpTo(run, "edge.json") + dragTo(0, 7, 0, 0) +
                             "drag 300 178 300 1000 0.2\nwait 0.3\n";
  ASSERT_EQ(run.run(script), 0) << run.stderrText();

  const json tapDump = run.readDump("tap.json");
  EXPECT_EQ(count(tapDump["sounds"], "sfx_004.mp3"), 1);
  EXPECT_EQ(tapDump["game"]["drag_slot"], 1) << "a tap keeps the slot it picked";
  EXPECT_EQ(run.readDump("edge.json")["game"]["drag_slot"], 3);

  const json& end = run.lastDump();
  EXPECT_EQ(boardText(end["game"]), text(board));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(end["game"]["tray"][k]["visible"], true) << k;
  EXPECT_EQ(count(end["sounds"], "sfx_004.mp3"), 4);
  EXPECT_EQ(count(end["sounds"], "sfx_003.mp3"), 0);
  EXPECT_EQ(end["game"]["score"]["current"], 0);
  EXPECT_EQ(end["game"]["state"], 0);
}

TEST(GamePlayTest, PlacingTheLastPieceDealsBeforeTheGameOverTest) {
  HeadlessRun run;
  BoardText board = kEmptyBoard;
  board[8] = "11111111.";
  plant(run, makeSave(board, {{{0, 1, false}, {3, 2, false}, {0, 6, true}}}), 0, 1000);
  ASSERT_EQ(run.run(kPrelude + dragTo(2, 0, 0, 8) + "wait 1\n"), 0) << run.stderrText();

  const json& game = run.lastDump()["game"];
  EXPECT_EQ(game["state"], 0) << "the test judged the new tray, not the empty one";
  for (int k = 0; k < 3; ++k) EXPECT_EQ(game["tray"][k]["visible"], true) << k;
  EXPECT_EQ(boardText(game), text(kEmptyBoard));
  EXPECT_EQ(game["score"]["current"], 1 + 10 + 100);  // the row emptied the board
}

TEST(GamePlayTest, NoFittingPieceEndsTheGameAtTheNextRelease) {
  HeadlessRun run;
  // Every free cell is isolated: only a single cell would fit, and that piece was placed.
  const BoardText board = {".1.1.1.1.", "1.1.1.1.1", ".1.1.1.1.", "1.1.1.1.1", ".1.1.1.1.",
                           "1.1.1.1.1", ".1.1.1.1.", "1.1.1.1.1", ".1.1.1.1."};
  plant(run, makeSave(board, {{{0, 1, false}, {1, 2, true}, {4, 3, true}}}), 50, 20);
  const core::Point piece = home(1);
  ASSERT_EQ(run.run(kPrelude + "tap " + num(piece.x) + " " + num(piece.y) + "\nwait 0.1\nkey back\nwait 0.5\n"), 0)
      << run.stderrText();

  const json& end = run.lastDump();
  EXPECT_EQ(end["game"]["state"], 1);
  EXPECT_EQ(end["game"]["paused"], false) << "the back key is not heard after the game ended";
  EXPECT_EQ(end["game"]["score"]["best"], 50);
  EXPECT_EQ(end["game"]["score"]["shown"], 50);
  EXPECT_EQ(count(end["sounds"], "sfx_006.mp3"), 1);
  EXPECT_EQ(end["settings"]["iscontinue"], false);
  EXPECT_EQ(core::unprotectInteger(end["settings"]["key_score_best_encrypt"].get<std::string>(), scoreKey()), 50);
}

// One release that fills units of the board: the points, the praise and the clear sounds.
struct ClearCase {
  const char* name;
  BoardText before;
  int shape;
  int row, col;
  int points;          // the piece's cells plus the clear points and any bonus
  const char* praise;  // "", "word" or "wow"
  int clearSounds;     // nine per unit, less the row and column cells a zone takes over
  int earlySounds;     // of those, the ones whose stagger has passed 13 frames after the release
  BoardText after;
  friend void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }
};

class GameClearTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(GameClearTest, ClearsScoreAndPraise) {
  const ClearCase& c = GetParam();
  HeadlessRun run;
  plant(run, makeSave(c.before, {{{c.shape, 4, true}, {0, 1, true}, {0, 2, true}}}), 0, 1000);
  ASSERT_EQ(
      run.run(kPrelude + dragTo(0, c.shape, c.row, c.col) + "wait 0.2\n" + dumpTo(run, "early.json") + "wait 5.5\n"), 0)
      << run.stderrText();

  const json& end = run.lastDump();
  EXPECT_EQ(boardText(end["game"]), text(c.after));
  EXPECT_EQ(end["game"]["score"]["current"], c.points);
  EXPECT_EQ(end["game"]["score"]["shown"], c.points);
  EXPECT_EQ(count(end["sounds"], "sfx_007.mp3"), c.clearSounds);
  EXPECT_EQ(count(run.readDump("early.json")["sounds"], "sfx_007.mp3"), c.earlySounds);
  const json& praise = end["game"]["praise"];
  const std::string kind = c.praise;
  if (kind.empty()) {
    EXPECT_TRUE(praise.empty()) << praise;
  } else {
    ASSERT_EQ(praise.size(), 1u) << praise;
    if (kind == "wow") {
      EXPECT_EQ(praise[0], "wow_night");
    } else {
      EXPECT_TRUE(isWord(praise[0], "_night")) << praise[0];
    }
  }
  // The wow is heard 0.25 s after the release, not at once; nothing else plays it here.
  EXPECT_EQ(count(run.readDump("early.json")["sounds"], "sfx_005.mp3"), 0);
  EXPECT_EQ(count(end["sounds"], "sfx_005.mp3"), kind == "wow" ? 1 : 0);
}

const BoardText kOneRowLeft = {".........", ".........", ".........", ".........", ".........",
                               ".........", ".........", "8........", "11111111."};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, GameClearTest,
    ::testing::Values(
        ClearCase{"OneRow", kOneRowLeft, 0, 0, 8, 1 + 10, "", 9, 8,
                  {".........", ".........", ".........", ".........", ".........",
                   ".........", ".........", "8........", "........."}},
        // The column clears with the running count 2, so both units use the two-or-three style.
        ClearCase{"RowAndColumn",
                  {"8.......5", "........5", "........5", "........5", "........5",
                   "........5", "........5", "........5", "11111111."},
                  0, 0, 8, 1 + 10, "word", 18, 16,
                  {"8........", ".........", ".........", ".........", ".........",
                   ".........", ".........", ".........", "........."}},
        ClearCase{"TwoRows",
                  {".........", ".........", ".........", ".........", ".........",
                   ".........", "3........", "11111111.", "11111111."},
                  4, 0, 8, 2 + 5, "word", 18, 16,
                  {".........", ".........", ".........", ".........", ".........",
                   ".........", "3........", ".........", "........."}},
        // The zone takes over the three cells it shares with the row and the column.
        ClearCase{"RowColumnAndZone",
                  {"2.......8", "2........", "2........", "2........", "2........",
                   "2........", "222......", "222......", ".11111111"},
                  0, 0, 0, 1 + 20, "word", 6 + 6 + 9, 5 + 5 + 8,
                  {"........8", ".........", ".........", ".........", ".........",
                   ".........", ".........", ".........", "........."}},
        ClearCase{"EmptiedBoard",
                  {".........", ".........", ".........", ".........", ".........",
                   ".........", ".........", ".........", "11111111."},
                  0, 0, 8, 1 + 10 + 100, "wow", 9, 8, kEmptyBoard},
        // Three rows, three columns and three zones around the corner of a five-cell piece:
        // nine units, a wow with a cell left on the board. Every line keeps 0.02 s between its
        // cells (30 sounds, all early), and only the corner cell of zone (0, 0) waits longer.
        ClearCase{"NineUnits",
                  {"..333...7", "..333....", "..333....", "33333....", "33.333333",
                   "33.333333", "33...3333", "333333...", "333333..."},
                  12, 2, 2, 5 + 80 + 100, "wow", 30 + 27, 30 + 8 + 9 + 9,
                  {"........7", ".........", ".........", ".........", ".........",
                   ".........", ".........", ".........", "........."}}),
    // clang-format on
    [](const ::testing::TestParamInfo<ClearCase>& info) { return std::string(info.param.name); });
