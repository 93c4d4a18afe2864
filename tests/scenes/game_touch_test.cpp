// The game screen's touches beyond one finger: a drag belongs to the finger that picked the
// piece up, the release that ends the game is the last one taken, no touch is taken after it,
// and a touch far off the screen leaves nothing stranded.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenes/pause_lose_support.h"

using namespace game_test;
using namespace pause_lose_test;
using nlohmann::json;

namespace {

std::string at(core::Point p) { return num(p.x) + " " + num(p.y); }

std::string down(int finger, core::Point p) { return "down " + at(p) + " " + std::to_string(finger) + "\n"; }
std::string up(int finger, core::Point p) { return "up " + at(p) + " " + std::to_string(finger) + "\n"; }

// One finger's moves from one point to another.
std::string moves(int finger, core::Point from, core::Point to, int steps = 6) {
  std::string lines;
  for (int i = 1; i <= steps; ++i) {
    const float f = static_cast<float>(i) / steps;
    lines += "move " + at({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}) + " " + std::to_string(finger) +
             "\n";
  }
  return lines;
}

const core::Point kEmptyCorner{40, 1000};  // above the board, below the HUD: no piece, no button

}  // namespace

TEST(GameTouchTest, ASecondFingerCanNeitherMoveNorDropThePiece) {
  HeadlessRun run;
  plant(run, makeSave(kEmptyBoard, kOpenTray), 0, 100);
  const core::Point to = fingerFor(7, 4, 4);
  // Finger 0 holds the square; finger 1 lands elsewhere and makes the very moves that would
  // carry the piece onto a free spot, then lifts.
  const core::Point otherEnd{kEmptyCorner.x + (to.x - home(0).x), kEmptyCorner.y + (to.y - home(0).y)};
  const std::string script = kPrelude + down(0, home(0)) + down(1, kEmptyCorner) + moves(1, kEmptyCorner, otherEnd) +
                             up(1, otherEnd) + dumpTo(run, "other_up.json") +
                             // The holding finger still has the piece and carries it over.
                             moves(0, home(0), to) + up(0, to) + "wait 0.2\n";
  ASSERT_EQ(run.run(script), 0) << run.stderrText();

  const json other = run.readDump("other_up.json");
  EXPECT_EQ(boardText(other["game"]), text(kEmptyBoard)) << "the other finger dropped the piece";
  EXPECT_EQ(other["game"]["drag_slot"], 0);
  EXPECT_EQ(count(other["sounds"], "sfx_003.mp3") + count(other["sounds"], "sfx_004.mp3"), 0);
  const json& end = run.lastDump();
  const BoardText placed = {".........", ".........", ".........", "....22...", "....22...",
                            ".........", ".........", ".........", "........."};
  EXPECT_EQ(boardText(end["game"]), text(placed)) << "the holding finger drops the piece where it is";
  EXPECT_EQ(count(end["sounds"], "sfx_003.mp3"), 1);
  EXPECT_EQ(end["game"]["score"]["current"], 4);
}

TEST(GameTouchTest, TheReleaseThatEndsTheGameIsTheLastOneTaken) {
  HeadlessRun run;
  plantWith(run, makeSave(kNearlyFull, kLastMoveTray), 0, 10, 1, {{"finish_game_count", 1}});
  const core::Point to = fingerFor(0, 0, 0);
  // Finger 1 goes down while finger 0 carries the last piece in, and lifts after the game ended;
  // then a third finger touches a piece left in the tray.
  const core::Point lifted{home(1).x, home(1).y + 200};
  const std::string script = kPrelude + down(0, home(0)) + moves(0, home(0), to) + down(1, kEmptyCorner) + up(0, to) +
                             "wait 0.1\n" + up(1, kEmptyCorner) + down(2, home(1)) + dumpTo(run, "third_down.json") +
                             moves(2, home(1), lifted) + up(2, lifted) + kUntilResult;
  ASSERT_EQ(run.run(script), 0) << run.stderrText();

  const json third = run.readDump("third_down.json");
  EXPECT_EQ(third["game"]["state"], 1);
  EXPECT_EQ(third["game"]["drag_slot"], 3) << "a touch after the game ended was taken";
  const json& end = run.lastDump();
  EXPECT_EQ(count(end["sounds"], "sfx_006.mp3"), 1);
  EXPECT_EQ(count(end["sounds"], "sfx_004.mp3"), 0);
  EXPECT_EQ(end["settings"]["finish_game_count"], 2) << "one finished game, counted once";
  EXPECT_EQ(countCalls(end["java_calls"], "logEvent"), 0) << "the third-game event came a game early";
  EXPECT_TRUE(end["lose"].is_object());
}

TEST(GameTouchTest, APieceDraggedFarOffTheScreenSlidesHome) {
  for (const char* far : {"1e12 500", "-1e30 -1e30", "300 3e38"}) {
    HeadlessRun run;
    plant(run, makeSave(kEmptyBoard, kOpenTray), 0, 100);
    // Refused far away, the piece must be back in its slot, where a tap picks it up again.
    const std::string script =
        kPrelude + "drag " + at(home(1)) + " " + far + " 0.1\nwait 0.3\n" + "tap " + at(home(1)) + "\n";
    ASSERT_EQ(run.run(script), 0) << run.stderrText();
    const json& game = run.lastDump()["game"];
    EXPECT_EQ(game["drag_slot"], 1) << far << ": the piece is stranded away from its slot";
    EXPECT_EQ(count(run.lastDump()["sounds"], "sfx_004.mp3"), 2) << far;
    EXPECT_EQ(boardText(game), text(kEmptyBoard)) << far;
  }
}

// A touch the system takes away mid-drag (here: its finger reported down again without an end,
// which cancels the old touch first) sends the piece home unplaced and ends the drag, so the
// new touch picks up a piece as any first touch would.
TEST(GameTouchTest, ACancelledTouchMidDragSendsThePieceHomeAndFreesTheDrag) {
  HeadlessRun run;
  plant(run, makeSave(kEmptyBoard, kOpenTray), 0, 100);
  const core::Point to = fingerFor(7, 4, 4);
  const std::string script = kPrelude + down(0, home(0)) + moves(0, home(0), to) + down(0, home(1)) + "wait 0.3\n" +
                             dumpTo(run, "picked.json") + moves(0, home(1), fingerFor(0, 0, 0)) +
                             up(0, fingerFor(0, 0, 0)) + "wait 0.2\n";
  ASSERT_EQ(run.run(script), 0) << run.stderrText();

  const json picked = run.readDump("picked.json");
  EXPECT_EQ(picked["game"]["drag_slot"], 1) << "the new touch could not pick a piece up";
  EXPECT_EQ(boardText(picked["game"]), text(kEmptyBoard)) << "the cancelled drag placed its piece";
  EXPECT_EQ(count(picked["sounds"], "sfx_003.mp3"), 0);
  const json& end = run.lastDump();
  EXPECT_EQ(end["game"]["score"]["current"], 1) << "the new touch's piece is placed";
  EXPECT_TRUE(end["game"]["tray"][0]["visible"]);
  EXPECT_FALSE(end["game"]["tray"][1]["visible"]);
}
