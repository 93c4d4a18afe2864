// A new best reached just before the game is paused or sent to the background is announced
// once all the same: the save that raises the best score runs the pending check first.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenes/game_test_support.h"

using namespace game_test;
using nlohmann::json;

TEST(GameNewBestTest, ANewBestJustBeforeASaveIsAnnouncedOnce) {
  struct Case {
    const char* leave;
    const char* comeBack;
  } cases[] = {{"key back\n", "key back\n"}, {"background\n", "foreground\n"}};
  for (const Case& c : cases) {
    HeadlessRun run;
    plant(run, makeSave(kEmptyBoard, {{{7, 2, true}, {0, 4, true}, {1, 5, true}}}), 8, 10);
    // 8 + 4 passes the best of 10; the save comes well inside the 0.75 s before the check.
    const std::string script = kPrelude + dragTo(0, 7, 0, 0) + "wait 0.2\n" + c.leave + dumpTo(run, "saved.json") +
                               "wait 1\n" + c.comeBack + "wait 2\n";
    ASSERT_EQ(run.run(script), 0) << run.stderrText();

    const json saved = run.readDump("saved.json");
    EXPECT_EQ(count(saved["events"], "event_pass_best_score"), 1) << c.leave;
    EXPECT_EQ(count(saved["sounds"], "sfx_005.mp3"), 1) << c.leave;
    EXPECT_EQ(count(saved["sounds"], "sfx_001.mp3"), 1) << c.leave << ": the celebration";
    EXPECT_EQ(saved["settings"]["KEY_IS_PASS_BESTS_CORE"], true) << c.leave;
    EXPECT_EQ(saved["game"]["score"]["best"], 12) << c.leave;
    const json& end = run.lastDump();
    EXPECT_EQ(count(end["events"], "event_pass_best_score"), 1) << c.leave << ": announced twice";
    EXPECT_EQ(count(end["sounds"], "sfx_005.mp3"), 1) << c.leave;
  }
}
