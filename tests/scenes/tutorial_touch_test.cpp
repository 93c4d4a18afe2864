// Touches in the tutorial that must not place anything: a dimmed piece, a drop off the target
// cell or off the board, and a tap on the active piece; the piece stays draggable after each.
#include <gtest/gtest.h>

#include "tests/scenes/startup_test_support.h"

using namespace startup_test;
using nlohmann::json;

TEST(TutorialTouchTest, RefusedTouchesLeaveTheStepAsItWas) {
  HeadlessRun run;  // first run: the tutorial follows the splash
  const core::Point dimmed = home(0), active = home(2);
  const std::string script =
      kSettle + "drag " + point(dimmed) + " " + point(core::tutorial::cellCorner(tutorialGeometry(), 6, 1)) +
      "\nwait 1\n" + "dump " + run.path("dimmed.json") + "\n" + dragStep(1, 2, 2) + "dump " +
      run.path("wrong_cell.json") + "\nwait 0.2\ndump " + run.path("returned.json") + "\n" + "drag " + point(active) +
      " " + point(kW - 5, kH - 5) + "\nwait 0.2\n" + "down " + point(active) + "\nup " + point(active) +
      "\nwait 0.2\ndump " + run.path("tapped.json") + "\n" + dragStepOnTarget(1);
  ASSERT_EQ(run.run(script), 0) << run.stderrText();

  // A dimmed piece does not move; the touch only stops the pointer for the rest of the step.
  const json d = run.readDump(run.path("dimmed.json"));
  EXPECT_EQ(d["tutorial"]["step"], 1);
  EXPECT_FALSE(d["tutorial"]["pointer_visible"]);
  EXPECT_EQ(d["tutorial"]["selected_slot"], -1);
  EXPECT_EQ(d["tutorial"]["tray"][0]["position"], json::array({dimmed.x, dimmed.y}));
  EXPECT_EQ(d["tutorial"]["tray"][0]["opacity"], 50);
  EXPECT_EQ(d["tutorial"]["tray"][1]["opacity"], 50);
  EXPECT_EQ(d["tutorial"]["tray"][2]["opacity"], 255);
  EXPECT_TRUE(d["sounds"].empty());

  // Cell (2, 2) is free and the piece would fit there, but it is not the lesson's cell.
  const json wrong = run.readDump(run.path("wrong_cell.json"));
  EXPECT_EQ(wrong["sounds"], json::array({"sfx_004.mp3"}));
  EXPECT_EQ(wrong["tutorial"]["board"], d["tutorial"]["board"]);
  EXPECT_FALSE(wrong["tutorial"]["busy"]);
  EXPECT_TRUE(wrong["tutorial"]["hint_visible"]) << "the hint still shows where the piece goes";
  const json back = run.readDump(run.path("returned.json"))["tutorial"]["tray"][2];
  EXPECT_EQ(back["position"], json::array({active.x, active.y}));
  EXPECT_FLOAT_EQ(back["scale"].get<float>(), 1.0f);

  // Off the board: refused; a tap without moving: flown back, and the piece stays selectable.
  const json tapped = run.readDump(run.path("tapped.json"));
  EXPECT_EQ(tapped["sounds"], json::array({"sfx_004.mp3", "sfx_004.mp3", "sfx_004.mp3"}));
  EXPECT_EQ(tapped["tutorial"]["selected_slot"], 2);
  EXPECT_EQ(tapped["tutorial"]["tray"][2]["position"], json::array({active.x, active.y}));
  EXPECT_EQ(tapped["tutorial"]["step"], 1);
  EXPECT_FALSE(tapped["tutorial"]["pointer_visible"]);
  EXPECT_TRUE(tapped["tutorial"]["hint_visible"]);

  const json& end = run.lastDump();
  EXPECT_TRUE(end["tutorial"]["busy"]) << "the right drop still clears";
  EXPECT_FALSE(end["tutorial"]["tray"][2]["visible"]);
}

namespace {

std::string fingerLine(const char* verb, core::Point p, int finger) {
  return std::string(verb) + " " + point(p) + " " + std::to_string(finger) + "\n";
}

// One finger's moves from one point to another.
std::string fingerMoves(int finger, core::Point from, core::Point to, int steps = 6) {
  std::string lines;
  for (int i = 1; i <= steps; ++i) {
    const float f = static_cast<float>(i) / steps;
    lines += fingerLine("move", {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}, finger);
  }
  return lines;
}

}  // namespace

// The piece follows the finger that picked it up. A second finger that lands, moves and lifts
// meanwhile neither takes the piece away from it nor leaves it hanging off the tray.
TEST(TutorialTouchTest, ASecondFingerLeavesThePieceWithTheFingerHoldingIt) {
  HeadlessRun run;
  const core::Point active = home(2), target = fingerFor(1, 4, 4);
  const core::Point halfway{(active.x + target.x) / 2, (active.y + target.y) / 2};
  const core::Point other{100, 1000}, otherEnd{300, 900};
  const std::string second =
      fingerLine("down", other, 1) + fingerMoves(1, other, otherEnd) + fingerLine("up", otherEnd, 1);
  const std::string script = kSettle + fingerLine("down", active, 0) + "wait 0.2\n" + fingerMoves(0, active, halfway) +
                             second + "dump " + run.path("held.json") + "\n" + fingerMoves(0, halfway, target) +
                             fingerLine("up", target, 0) + "wait 0.1\n";
  ASSERT_EQ(run.run(script), 0) << run.stderrText();

  const json held = run.readDump(run.path("held.json"))["tutorial"];
  ASSERT_TRUE(held.is_object());
  EXPECT_EQ(held["selected_slot"], 2) << "the second finger took the piece away";
  EXPECT_NEAR(held["tray"][2]["scale"].get<float>(), core::tutorial::kDragScale, 1e-4);
  // Where the holding finger put it (58 above it), whatever the other finger did.
  EXPECT_NEAR(held["tray"][2]["position"][0].get<float>(), halfway.x, 0.01);
  EXPECT_NEAR(held["tray"][2]["position"][1].get<float>(), halfway.y + core::tutorial::kDragLift, 0.01);
  EXPECT_TRUE(run.readDump(run.path("held.json"))["sounds"].empty());

  const json& end = run.lastDump();
  EXPECT_TRUE(end["tutorial"]["busy"]) << "the holding finger's drop on the target clears";
  EXPECT_FALSE(end["tutorial"]["tray"][2]["visible"]);
  EXPECT_EQ(end["sounds"][0], "sfx_003.mp3");
}

// A second finger still down when the holding one lets go: the piece flies home at tray size
// as for any refused drop, the late finger's end does nothing, and the piece can be taken again.
TEST(TutorialTouchTest, AFingerLiftedAfterTheDropDoesNotMoveThePiece) {
  HeadlessRun run;
  const core::Point active = home(2), refused{active.x, active.y + 200};
  const core::Point other{100, 1000};
  const std::string script = kSettle + fingerLine("down", active, 0) + "wait 0.2\n" + fingerMoves(0, active, refused) +
                             fingerLine("down", other, 1) + fingerLine("up", refused, 0) + "wait 0.3\n" +
                             fingerMoves(1, other, {400, 700}) + fingerLine("up", {400, 700}, 1) + "wait 0.2\n" +
                             "dump " + run.path("home.json") + "\n" + dragStepOnTarget(1) + "wait 0.1\n";
  ASSERT_EQ(run.run(script), 0) << run.stderrText();

  const json home = run.readDump(run.path("home.json"));
  EXPECT_EQ(home["tutorial"]["tray"][2]["position"], json::array({active.x, active.y}));
  EXPECT_FLOAT_EQ(home["tutorial"]["tray"][2]["scale"].get<float>(), 1.0f);
  EXPECT_EQ(home["sounds"], json::array({"sfx_004.mp3"}));
  EXPECT_TRUE(run.lastDump()["tutorial"]["busy"]) << "the piece could not be taken again";
}
