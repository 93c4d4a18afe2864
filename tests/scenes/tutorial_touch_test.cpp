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
      kSettle + "drag " + point(dimmed) + " " + point(core::tutorial::cellCorner(tutorialGeometry(), 6, 1)) + "\nwait 1\n" +
      "dump " + run.path("dimmed.json") + "\n" + dragStep(1, 2, 2) + "dump " + run.path("wrong_cell.json") +
      "\nwait 0.2\ndump " + run.path("returned.json") + "\n" + "drag " + point(active) + " " + point(kW - 5, kH - 5) +
      "\nwait 0.2\n" + "down " + point(active) + "\nup " + point(active) + "\nwait 0.2\ndump " +
      run.path("tapped.json") + "\n" + dragStepOnTarget(1);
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

  const json& end = run.lastDump();
  EXPECT_TRUE(end["tutorial"]["busy"]) << "the right drop still clears";
  EXPECT_FALSE(end["tutorial"]["tray"][2]["visible"]);
}
