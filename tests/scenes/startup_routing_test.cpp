// Where the start-up leads: the tutorial on the very first run (and a new game after it), the
// menu later, a saved game when one is offered, and the leaderboard submission at start.
#include <gtest/gtest.h>

#include <climits>

#include "core/saved_game.h"
#include "tests/scenes/startup_test_support.h"

using namespace startup_test;
using nlohmann::json;

namespace {

// A small unfinished game: one filled cell and three pieces in the tray.
std::string savedGameBytes() {
  // Cells are {state, colour}: everything starts as {0, -1}, empty and colourless, and then (0, 0)
  // becomes {1, 3}. The resume test looks for that state 1 and colour 3 on the board.
  core::SavedGame save;
  for (auto& row : save.cells)
    for (auto& cell : row) cell = core::SavedCell{0, -1};
  save.cells[0][0] = core::SavedCell{1, 3};
  save.tray = {{{0, 2, true}, {1, 4, true}, {7, 6, true}}};
  return core::encodeSavedGame(save);
}

}  // namespace

TEST(StartupRoutingTest, FirstRunSetsEveryFlagAndLeadsThroughTheTutorialIntoANewGame) {
  HeadlessRun run;
  // The first dump comes at 0.1 s, before the splash routes at 0.25 s, so it catches the settings
  // while the splash is still up. The wait of 1.1 s lets step 1 finish clearing and step 2 begin;
  // the 6 s cover the celebration and the closing fade.
  const std::string script = "wait 0.1\ndump " + run.path("splash.json") + "\n" + kSettle + "dump " +
                             run.path("tutorial.json") + "\n" + dragStepOnTarget(1) + "wait 1.1\n" +
                             dragStepOnTarget(2) + "wait 6\n";
  ASSERT_EQ(run.run(script), 0) << run.stderrText();

  const json splash = run.readDump("splash.json");
  EXPECT_EQ(splash["scene"], "SplashScene");
  EXPECT_EQ(splash["settings"]["isOldFormatData"], false);
  EXPECT_EQ(splash["settings"]["iscontinue"], false);
  EXPECT_EQ(splash["settings"]["launch_game_count"], 1);
  // The key must be missing here, not merely false: it is written on the way into the tutorial.
  EXPECT_FALSE(splash["settings"].contains("completedTutorial"));

  const json tutorial = run.readDump("tutorial.json");
  EXPECT_EQ(tutorial["scene"], "TutorialScene");
  // Already true at step 1, so finishing the tutorial is not what sets it. The redirect flag
  // carries the first run on into a new game and is false again once that game is up.
  EXPECT_EQ(tutorial["settings"]["completedTutorial"], true);
  EXPECT_EQ(tutorial["settings"]["redirectToMainGame"], true);
  EXPECT_EQ(tutorial["tutorial"]["step"], 1);
  // The six effects are preloaded, not played: nothing has sounded yet.
  EXPECT_TRUE(tutorial["sounds"].empty());

  const json& end = run.lastDump();
  EXPECT_EQ(end["scene"], "MainGame");
  EXPECT_EQ(end["settings"]["redirectToMainGame"], false);
  EXPECT_EQ(end["settings"]["completedTutorial"], true);
  EXPECT_EQ(end["game"]["score"]["current"], 0);
  for (const auto& row : end["game"]["board"])
    for (const auto& cell : row) EXPECT_EQ(cell["state"], 0);
  EXPECT_EQ(count(end["sounds"], "sfx_001.mp3"), 1);  // the celebration
}

TEST(StartupRoutingTest, LaterStartsGoToTheMenuAndCountTheLaunch) {
  HeadlessRun run;
  json settings = returningPlayer();
  settings["launch_game_count"] = 4;
  run.writeSettings(settings);
  ASSERT_EQ(run.run(kSettle), 0) << run.stderrText();
  EXPECT_EQ(run.lastDump()["scene"], "MenuScene");
  EXPECT_EQ(run.lastDump()["settings"]["launch_game_count"], 5);
  // An absent key shows that this route never wrote the flag, whereas a first run leaves it behind
  // as false.
  EXPECT_FALSE(run.lastDump()["settings"].contains("redirectToMainGame"));
}

TEST(StartupRoutingTest, TheLaunchCountStopsAtTheTopOfItsRange) {
  HeadlessRun run;
  json settings = returningPlayer();
  // One more launch would overflow an int, so the count has to stay where it is.
  settings["launch_game_count"] = INT_MAX;
  run.writeSettings(settings);
  ASSERT_EQ(run.run(kSettle), 0) << run.stderrText();
  EXPECT_EQ(run.lastDump()["settings"]["launch_game_count"], INT_MAX);
}

TEST(StartupRoutingTest, AnOfferedSavedGameIsResumedThroughAHalfSecondFade) {
  HeadlessRun run;
  // completedTutorial is left out, yet the saved game takes precedence over the tutorial, and the
  // start still sets the flag.
  run.writeSettings({{"isOldFormatData", false}, {"iscontinue", true}, {"k_theme", 0}});
  run.writeSaveFile(savedGameBytes());
  // The splash routes at 0.25 s; the fade is black at its middle and gone after it.
  ASSERT_EQ(run.run("wait 0.5\nscreenshot " + run.path("mid.png") + "\ndump " + run.path("mid.json") +
                    "\nwait 0.4\nscreenshot " + run.path("after.png") + "\n"),
            0)
      << run.stderrText();
  // Routing at 0.25 s plus half of the 0.5 s fade gives 0.5 s, when the game scene is already the
  // current one. The second picture, at 0.9 s, falls after the fade's end at 0.75 s.
  const json mid = run.readDump("mid.json");
  EXPECT_EQ(mid["scene"], "MainGame");
  EXPECT_EQ(mid["settings"]["completedTutorial"], true);
  EXPECT_FALSE(mid["settings"].contains("redirectToMainGame"));
  EXPECT_EQ(run.lastDump()["game"]["board"][0][0]["state"], 1);
  EXPECT_EQ(run.lastDump()["game"]["board"][0][0]["color"], 3);

  // The day background (249, 245, 244) left of the board.
  const PixelProbe midPicture(run.path("mid.png"));
  const PixelProbe afterPicture(run.path("after.png"));
  // The probe answers {0, 0, 0, 0} for a picture it could not load, which would pass the darkness
  // check below.
  ASSERT_TRUE(midPicture.ok() && afterPicture.ok());
  EXPECT_LT(midPicture.at(10, kH / 2).r, 40) << "the fade is at its darkest half-way";
  EXPECT_GT(afterPicture.at(10, kH / 2).r, 240) << "the fade is over";
}

TEST(StartupRoutingTest, ASaveOfTheOlderFormatIsNotOffered) {
  HeadlessRun run;
  // isOldFormatData is absent, and that alone marks the save as old: the bytes are the same ones
  // the resume test loads. The start then withdraws the offer and records the current format.
  run.writeSettings({{"iscontinue", true}, {"completedTutorial", true}});
  run.writeSaveFile(savedGameBytes());
  ASSERT_EQ(run.run(kSettle), 0) << run.stderrText();
  EXPECT_EQ(run.lastDump()["scene"], "MenuScene");
  EXPECT_EQ(run.lastDump()["settings"]["iscontinue"], false);
  EXPECT_EQ(run.lastDump()["settings"]["isOldFormatData"], false);
}

TEST(StartupRoutingTest, ABestScoreOfElevenOrMoreIsSubmittedAtStart) {
  const AppConfig config = shippedAppConfig();
  struct Case {
    int best;
    bool submitted;
  };
  // 10 and 11 sit on either side of the threshold. Each case gets its own run, so calls from one
  // cannot be counted in another.
  for (const Case c : {Case{10, false}, Case{11, true}, Case{250, true}}) {
    HeadlessRun run;
    json settings = returningPlayer();
    // The best score is stored protected under the app configuration's key, so a plain number
    // would not do here.
    settings["key_score_best_encrypt"] = protectedScore(c.best);
    run.writeSettings(settings);
    ASSERT_EQ(run.run(kSettle), 0) << run.stderrText();
    json submissions = json::array();
    for (const json& call : run.lastDump()["java_calls"])
      if (call["method"] == "submitScore") submissions.push_back(call);
    if (!c.submitted) {
      EXPECT_TRUE(submissions.empty()) << "best " << c.best;
      continue;
    }
    // Exactly one call, checked before indexing: a repeated submission fails as well as a missing
    // one.
    ASSERT_EQ(submissions.size(), 1u) << "best " << c.best;
    EXPECT_EQ(submissions[0]["signature"], "(Ljava/lang/String;I)V");
    // The signature takes the score as an int, but the dump lists arguments as text, hence "11"
    // and not 11.
    EXPECT_EQ(submissions[0]["args"], json::array({config.leaderboardId, std::to_string(c.best)}));
  }
}
