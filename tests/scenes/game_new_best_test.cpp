// A new best reached just before the game is paused or sent to the background is announced
// once all the same: the save that raises the best score runs the pending check first, and
// stores and submits it at once. The player hears and sees it only when the game is shown
// again: after the pause menu has faded out, or when the app comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/scenes/pause_lose_support.h"

using namespace game_test;
using namespace pause_lose_test;
using nlohmann::json;

namespace {

// Where `sound` first comes in the dump's sounds, or -1.
int firstIndex(const json& sounds, const std::string& sound) {
  for (size_t i = 0; i < sounds.size(); ++i)
    if (sounds[i] == sound) return static_cast<int>(i);
  return -1;
}

}  // namespace

TEST(GameNewBestTest, ANewBestJustBeforeASaveIsAnnouncedOnceAndShownWhenTheGameIsBack) {
  struct Case {
    const char* what;
    std::string leave;     // right after the move that passes the best
    std::string comeBack;  // the game on screen again, or about to be
    bool shownAtOnce;      // the celebration has started when comeBack has run
    std::string rest;      // what brings the game back when comeBack did not
  } cases[] = {
      {"pause and resume", "key back\n", "wait 1\nkey back\n", false, ""},
      {"background and back", "background\n", "foreground\n", true, ""},
      // Back from the background behind the pause menu: still hidden until the resume.
      {"background while paused", "key back\n", "wait 1\nbackground\nforeground\nwait 1\n", false, "key back\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessRun run;
    plant(run, makeSave(kEmptyBoard, {{{7, 2, true}, {0, 4, true}, {1, 5, true}}}), 8, 10);
    // 8 + 4 passes the best of 10; the save comes well inside the 0.75 s before the check.
    const std::string script = kPrelude + dragTo(0, 7, 0, 0) + "wait 0.2\n" + c.leave + dumpTo(run, "saved.json") +
                               c.comeBack + dumpTo(run, "back.json") + c.rest + "wait 2\n";
    ASSERT_EQ(run.run(script), 0) << run.stderrText();

    // Stored, dispatched and submitted at the save, as a new best in play would be; not heard.
    const json saved = run.readDump("saved.json");
    EXPECT_EQ(count(saved["events"], "event_pass_best_score"), 1);
    EXPECT_EQ(saved["settings"]["KEY_IS_PASS_BESTS_CORE"], true);
    EXPECT_EQ(saved["game"]["score"]["best"], 12);
    EXPECT_EQ(count(saved["sounds"], "sfx_005.mp3"), 0) << "heard while the game is not shown";
    EXPECT_EQ(count(saved["sounds"], "sfx_001.mp3"), 0);
    EXPECT_EQ(saved["game"]["new_best_celebrations"], 0) << "drawn over the pause menu";

    const json back = run.readDump("back.json");
    EXPECT_EQ(back["game"]["new_best_celebrations"], c.shownAtOnce ? 1 : 0);
    const int submitted = countCalls(back["java_calls"], "submitScore");

    const json& end = run.lastDump();
    EXPECT_EQ(end["game"]["paused"], false);
    EXPECT_EQ(end["game"]["new_best_celebrations"], 1);
    EXPECT_EQ(count(end["events"], "event_pass_best_score"), 1) << "announced twice";
    EXPECT_EQ(count(end["sounds"], "sfx_005.mp3"), 1);
    EXPECT_EQ(count(end["sounds"], "sfx_001.mp3"), 1);
    EXPECT_EQ(countCalls(end["java_calls"], "submitScore"), submitted) << "submitted again when shown";
    // Heard after everything of the save (the pause's click among it), in the order of a new
    // best in play: the score keeper's sound, then the celebration's.
    const int newBest = firstIndex(end["sounds"], "sfx_005.mp3");
    EXPECT_GE(newBest, static_cast<int>(saved["sounds"].size()));
    EXPECT_LT(newBest, firstIndex(end["sounds"], "sfx_001.mp3"));
  }
}

// The celebration waits for the pause menu's dim layer to fade out, not just for the resume.
TEST(GameNewBestTest, TheCelebrationAfterAPauseWaitsForTheDimLayerToGo) {
  HeadlessRun run;
  plant(run, makeSave(kEmptyBoard, {{{7, 2, true}, {0, 4, true}, {1, 5, true}}}), 8, 10);
  const std::string script = kPrelude + dragTo(0, 7, 0, 0) + "wait 0.2\nkey back\nwait 1\nkey back\nwait 0.1\n" +
                             dumpTo(run, "fading.json") + "wait 0.3\n";
  ASSERT_EQ(run.run(script), 0) << run.stderrText();
  EXPECT_EQ(run.readDump("fading.json")["game"]["new_best_celebrations"], 0);
  EXPECT_EQ(count(run.readDump("fading.json")["sounds"], "sfx_005.mp3"), 0);
  EXPECT_EQ(run.lastDump()["game"]["new_best_celebrations"], 1);
}

// Every release schedules the check, a tap too: the first check after the score passes the
// best announces the score at its own moment. Here the tap's check comes 0.75 s after the tap,
// after the square passed the best (12) and before the single cell's (13) placement's own.
TEST(GameNewBestTest, ATapSchedulesTheBestCheckAsEveryReleaseDoes) {
  HeadlessRun run;
  plant(run, makeSave(kEmptyBoard, {{{7, 2, true}, {0, 4, true}, {1, 5, true}}}), 8, 10);
  const core::Point tray = home(2);
  const std::string tap = "down " + num(tray.x) + " " + num(tray.y) + "\nup " + num(tray.x) + " " + num(tray.y) + "\n";
  const std::string script =
      kPrelude + tap + dragTo(0, 7, 0, 0) + "wait 0.4\n" + dragTo(1, 0, 4, 4) + dumpTo(run, "placed.json") + "wait 2\n";
  ASSERT_EQ(run.run(script), 0) << run.stderrText();
  ASSERT_EQ(run.readDump("placed.json")["game"]["score"]["current"], 13);
  const json& end = run.lastDump();
  EXPECT_EQ(count(end["events"], "event_pass_best_score"), 1);
  json scores = json::array();
  for (const json& call : end["java_calls"])
    if (call["method"] == "submitScore") scores.push_back(call["args"]);
  EXPECT_NE(std::find(scores.begin(), scores.end(), json::array({"ninefold_best_score", "12"})), scores.end())
      << scores.dump();
  EXPECT_EQ(std::find(scores.begin(), scores.end(), json::array({"ninefold_best_score", "13"})), scores.end())
      << "announced at the placement's check: " << scores.dump();
}
