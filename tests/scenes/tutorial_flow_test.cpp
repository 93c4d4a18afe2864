// The tutorial opened from the menu: both steps with their clears, the celebration and the
// visible fade of the whole screen at its end, and the ways out (back to the menu, or into a
// new game while the first-run flag is still set), also through SKIP at any moment.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/detail/skeleton_data.h"
#include "engine/files.h"
#include "tests/scenes/startup_test_support.h"

using namespace startup_test;
using nlohmann::json;

namespace {

// Seconds from the clearing drop of step 2 to the middle of the screen's closing fade: the
// pause before step 3, the pause before the celebration, the celebration, half the fade.
float dropToMidFade() {
  const auto text = engine::readWholeFile(std::string(NINEFOLD_TEST_ASSETS) + "/img4x/effect.json");
  if (!text) return 0;
  const auto skeleton = engine::parseSkeletonJson(*text, "effect.json");
  const engine::SkeletonAnimationData* wow = skeleton ? skeleton->findAnimation("wow_night") : nullptr;
  return wow ? 0.15f + 0.25f + wow->duration + 0.125f : 0;
}

std::string wait(float seconds) {
  std::ostringstream s;
  s << "wait " << seconds << "\n";
  return s.str();
}

json flagsOf(const core::BoardStates& states) {
  json rows = json::array();
  for (const auto& row : states) rows.push_back(row);
  return rows;
}

}  // namespace

TEST(TutorialFlowTest, FromTheMenuBothStepsClearCelebrateAndFadeBackToTheMenu) {
  const float midFade = dropToMidFade();
  ASSERT_GT(midFade, 0.5f) << "the celebration animation could not be read";
  HeadlessRun run;
  run.writeSettings(returningPlayer());
  const std::string script = kSettle + "key back\ntap " + menuButton("tutorial") + "\nwait 0.5\ndump " +
                             run.path("step1.json") + "\n" + dragStepOnTarget(1) + "dump " + run.path("cleared1.json") +
                             "\nwait 1.1\ndump " + run.path("step2.json") + "\n" + dragStepOnTarget(2) + "dump " +
                             run.path("cleared2.json") + "\n" + wait(midFade) + "screenshot " + run.path("fade.png") +
                             "\ndump " + run.path("fade.json") + "\nwait 2\ndump " + run.path("menu.json") +
                             "\nkey back\n";
  ASSERT_EQ(run.run(script), 0) << run.stderrText();

  const json step1 = run.readDump(run.path("step1.json"));
  ASSERT_EQ(step1["scene"], "TutorialScene");
  EXPECT_FALSE(step1["settings"].contains("redirectToMainGame"));
  EXPECT_EQ(step1["tutorial"]["board"], flagsOf(core::tutorial::stepFlags(1)));

  // Rows 4 and 5 and columns 4 and 5 take every filled cell of step 1 with them.
  const json cleared1 = run.readDump(run.path("cleared1.json"));
  EXPECT_EQ(cleared1["tutorial"]["board"], flagsOf(core::emptyBoard()));
  EXPECT_TRUE(cleared1["tutorial"]["busy"]);
  EXPECT_EQ(count(cleared1["sounds"], "sfx_003.mp3"), 2) << "placement and clear";

  const json step2 = run.readDump(run.path("step2.json"));
  EXPECT_EQ(step2["tutorial"]["step"], 2);
  EXPECT_FALSE(step2["tutorial"]["busy"]);
  EXPECT_EQ(step2["tutorial"]["board"], flagsOf(core::tutorial::stepFlags(2)));
  // Each of the 36 cells of two rows and two columns was reset once per unit it belonged to.
  EXPECT_EQ(count(step2["sounds"], "sfx_007.mp3"), 36);

  core::BoardStates after = core::tutorial::stepFlags(2);
  for (int r = 3; r < 6; ++r)
    for (int c = 3; c < 6; ++c) after[r][c] = 0;
  const json cleared2 = run.readDump(run.path("cleared2.json"));
  EXPECT_EQ(cleared2["tutorial"]["board"], flagsOf(after)) << "only the centre zone clears";

  const json fade = run.readDump(run.path("fade.json"));
  ASSERT_EQ(fade["scene"], "TutorialScene");
  EXPECT_EQ(fade["tutorial"]["step"], 3);
  EXPECT_FALSE(fade["tutorial"]["skip_visible"]);
  EXPECT_EQ(count(fade["sounds"], "sfx_001.mp3"), 1);
  EXPECT_EQ(count(fade["sounds"], "sfx_007.mp3"), 36 + 18) << "zone cells sound when they go and when they return";
  const int opacity = fade["tutorial"]["opacity"];
  EXPECT_GT(opacity, 40);
  EXPECT_LT(opacity, 215);
  // A cell that stays filled (row 7, column 3, colour 5) fades with the layer.
  const PixelProbe picture(run.path("fade.png"));
  ASSERT_TRUE(picture.ok());
  const core::Point corner = core::tutorial::cellCorner(tutorialGeometry(), 7, 3);
  const engine::Color4B cell = picture.at(corner.x + 29, corner.y + 29);
  EXPECT_GT(cell.g, 195 * 0.15) << "still drawn";
  EXPECT_LT(cell.g, 195 * 0.85) << "but fading";

  const json menu = run.readDump(run.path("menu.json"));
  EXPECT_EQ(menu["scene"], "MenuScene");
  EXPECT_EQ(menu["menu"]["back_key_count"], 0) << "a new visit counts the back key afresh";
  EXPECT_FALSE(menu["settings"].contains("redirectToMainGame"));
  // That second back key of the run was the first on this menu.
  EXPECT_EQ(run.lastDump()["menu"]["back_key_count"], 1);
}

TEST(TutorialFlowTest, SkipLeavesForTheMenuOrForANewGameWhileTheFirstRunFlagIsSet) {
  struct Case {
    const char* name;
    json settings;
    std::string toTutorial;  // from the start to the tutorial on screen
    std::string beforeSkip;
    const char* next;
  };
  const json interrupted = {{"isOldFormatData", false}, {"completedTutorial", true}, {"redirectToMainGame", true}};
  const std::string fromMenu = kSettle + "tap " + menuButton("tutorial") + "\nwait 0.5\n";
  const Case cases[] = {
      {"from the menu", returningPlayer(), fromMenu, "", "MenuScene"},
      {"from the menu, busy after a clear", returningPlayer(), fromMenu, dragStepOnTarget(1), "MenuScene"},
      {"in step 2", returningPlayer(), fromMenu, dragStepOnTarget(1) + "wait 1.1\n", "MenuScene"},
      {"first run", json::object(), kSettle, "", "MainGame"},
      {"after an interrupted first run", interrupted, fromMenu, "", "MainGame"},
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    if (!c.settings.empty()) run.writeSettings(c.settings);
    const std::string script = c.toTutorial + "dump " + run.path("tutorial.json") + "\n" + c.beforeSkip + "tap " +
                               skipPoint() + "\nwait 0.5\n";
    ASSERT_EQ(run.run(script), 0) << c.name << ": " << run.stderrText();
    ASSERT_EQ(run.readDump(run.path("tutorial.json"))["scene"], "TutorialScene") << c.name;
    const json& end = run.lastDump();
    EXPECT_EQ(end["scene"], c.next) << c.name;
    EXPECT_NE(end["settings"].value("redirectToMainGame", false), true) << c.name;
    EXPECT_GE(count(end["sounds"], "sfx_002.mp3"), 1) << c.name;
    EXPECT_EQ(count(end["sounds"], "sfx_001.mp3"), 0) << c.name << ": no celebration after SKIP";
  }
}
