// The game-over layer end to end: the sequence from the last drop to the result panel, the
// stored flags and the finished-games counter with its analytics event, replay by button and by
// back key, the review button, and the leaderboard and rate buttons' calls to the Java side.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/scenes/pause_lose_support.h"

using namespace game_test;
using namespace pause_lose_test;
using nlohmann::json;

namespace {

// Walks the whole list and keeps the latest match, so a method called several times gives its last
// call. With no match the result is a null json, which a caller has to rule out before it reads
// the arguments.
json lastCall(const json& calls, const std::string& method) {
  json found;
  for (const auto& c : calls)
    if (c["method"] == method) found = c;
  return found;
}

}  // namespace

TEST(LoseSceneTest, TheLastDropShowsTheCardThenTheResult) {
  // The last drop is worth one point in both rows: 40 becomes "41" and stays under the best of
  // 500, while 99 becomes "100" and replaces the best of 50.
  struct Case {
    int theme;
    int current, best;
    int dim;
    const char* score;
    const char* bestText;
  };
  // By day the board is darkened more; a game that beat the best shows the same number twice.
  for (const Case& c : {Case{1, 40, 500, 180, "41", "500"}, Case{0, 99, 50, 210, "100", "100"}}) {
    SCOPED_TRACE("theme " + std::to_string(c.theme));
    HeadlessRun run;
    plant(run, makeSave(kNearlyFull, kLastMoveTray), c.current, c.best, c.theme);
    // One run is sampled four times: right at the release, a second later with the card up, just
    // after a back key, and about three seconds after the release with the panel out. The waits
    // follow the timing of the sequence, so a change to its delays has to be matched here.
    const std::string script = kPrelude + lastMove() + dumpTo(run, "over.json") + "wait 1.0\n" +
                               dumpTo(run, "card.json") + "key back\nwait 0.1\n" + dumpTo(run, "card_back.json") +
                               "wait 1.9\n" + dumpTo(run, "result.json");
    // A failed run may leave no dumps to read, so the test stops here and shows the program's own
    // error text.
    ASSERT_EQ(run.run(script), 0) << run.stderrText();

    // The game ended at the release; the layer is still clear until showLose.
    json over = run.readDump("over.json");
    ASSERT_EQ(over["scene"], "MainGame");
    EXPECT_EQ(over["game"]["state"], 1);
    EXPECT_EQ(over["lose"]["dim_opacity"], 0);
    EXPECT_EQ(over["lose"]["built"], false);
    EXPECT_EQ(over["settings"]["iscontinue"], false);

    json card = run.readDump("card.json");
    EXPECT_EQ(card["lose"]["card"], true);
    EXPECT_EQ(card["lose"]["dim_opacity"], c.dim);
    EXPECT_EQ(card["lose"]["panel_shown"], false);
    EXPECT_EQ(card["lose"]["listening"], false);
    // The finished game is counted while the card is still up, so leaving before the result
    // appears does not lose it.
    EXPECT_EQ(card["settings"]["finish_game_count"], 1);
    // The back key means nothing while the card is up.
    json cardBack = run.readDump("card_back.json");
    EXPECT_EQ(cardBack["scene"], "MainGame");
    EXPECT_EQ(cardBack["game"]["state"], 1);
    // Accepted button and back-key presses elsewhere in these tests add one sfx_002.mp3 each, so
    // zero shows the key was ignored and not merely slow to act.
    EXPECT_EQ(count(cardBack["sounds"], "sfx_002.mp3"), 0);

    json result = run.readDump("result.json");
    json& lose = result["lose"];
    EXPECT_EQ(lose["card"], false);
    EXPECT_EQ(lose["panel_shown"], true);
    EXPECT_EQ(lose["buttons_shown"], true);
    EXPECT_EQ(lose["review_shown"], true);
    EXPECT_EQ(lose["replay_pulsing"], true);
    EXPECT_EQ(lose["listening"], true);
    EXPECT_EQ(lose["title"], "NO MORE MOVES!");
    EXPECT_EQ(lose["score_text"], c.score);
    EXPECT_EQ(lose["best_text"], c.bestText);
    EXPECT_EQ(count(result["sounds"], "sfx_006.mp3"), 1);
    // Dismissing the card submitted the best score.
    json submit = lastCall(result["java_calls"], "submitScore");
    // Indexing a null json would quietly create the entries, and the comparison below would then
    // fail without saying that the call was never made.
    ASSERT_FALSE(submit.is_null());
    // The score crosses to Java as text. In the second row it must be "100", the new best, and not
    // the 50 that was stored before the drop.
    EXPECT_EQ(submit["args"][1], c.bestText);
    // The dumps show the settings held by the running program; this reads back what was stored,
    // which is what the next start will see.
    json stored = run.readSettings();
    EXPECT_EQ(stored["iscontinue"], false);
    EXPECT_EQ(stored["finish_game_count"], 1);
  }
}

TEST(LoseSceneTest, TheThirdFinishedGameIsReportedOnceAndTheCountStopsAtFive) {
  struct Case {
    int before;  // -1: never stored
    int after;
    bool reported;
  };
  // Each row is a separate run that finishes one game. The event belongs to the step from 2 to 3:
  // a player already at 3 goes to 4 unreported, and one at 5 stays at 5.
  for (const Case& c : {Case{-1, 1, false}, Case{1, 2, false}, Case{2, 3, true}, Case{3, 4, false}, Case{4, 5, false},
                        Case{5, 5, false}}) {
    SCOPED_TRACE("before " + std::to_string(c.before));
    HeadlessRun run;
    json extra = json::object();
    // For -1 the key is left out altogether, so the first row also checks that a missing counter
    // is taken as zero and becomes 1.
    if (c.before >= 0) extra["finish_game_count"] = c.before;
    plantWith(run, makeSave(kNearlyFull, kLastMoveTray), 0, 10, 1, extra);
    // Half a second is enough because counting and reporting do not wait for the result panel.
    ASSERT_EQ(run.run(kPrelude + lastMove() + "wait 0.5\n"), 0) << run.stderrText();
    json end = run.lastDump();
    EXPECT_EQ(end["settings"]["finish_game_count"], c.after);
    // Checked in the stored settings as well as in memory: a count that was not written would
    // start again from its old value, and the third game could be reported twice.
    EXPECT_EQ(run.readSettings()["finish_game_count"], c.after);
    EXPECT_EQ(countCalls(end["java_calls"], "logEvent"), c.reported ? 1 : 0);
    if (c.reported) {
      json event = lastCall(end["java_calls"], "logEvent");
      EXPECT_EQ(event["class"], "org/ninefold/game/AnalyticsManager");
      EXPECT_EQ(event["signature"], "(Ljava/lang/String;)V");
      // The signature takes one string and returns nothing, so the argument list must hold exactly
      // the event name.
      EXPECT_EQ(event["args"], json::array({"finish_3rd_game"}));
    }
  }
}

TEST(LoseSceneTest, ReplayByButtonOrBackKeyStartsOneNewGame) {
  const ButtonPlaces& at = buttonPlaces();
  // Both ways out go through the same script and the same checks. Each press is sent twice, first
  // on the finished result and again right after the dump.
  for (const std::string& press : {tapAt(at.lose["replay"]), std::string("key back\n")}) {
    SCOPED_TRACE(press);
    HeadlessRun run;
    plant(run, makeSave(kNearlyFull, kLastMoveTray), 40, 500);
    // The fade to the new game starts at once; a second press during it starts nothing more.
    ASSERT_EQ(
        run.run(kPrelude + lastMove() + kUntilResult + press + dumpTo(run, "leaving.json") + press + "wait 0.5\n"), 0)
        << run.stderrText();
    // The scene is called MainGame before and after the replay, so the state tells them apart: 1
    // for the ended game, 0 for the new one. It is already 0 in the dump straight after the first
    // press.
    json leaving = run.readDump("leaving.json");
    EXPECT_EQ(leaving["scene"], "MainGame");
    EXPECT_EQ(leaving["game"]["state"], 0);

    json end = run.lastDump();
    ASSERT_EQ(end["scene"], "MainGame");
    EXPECT_EQ(end["game"]["state"], 0);
    // The old game ended on 41, so 0 proves a fresh score, while the best of 500 has to survive
    // the replay.
    EXPECT_EQ(end["game"]["score"]["current"], 0);
    EXPECT_EQ(end["game"]["score"]["best"], 500);
    EXPECT_FALSE(end.contains("lose")) << "the new game has no game-over layer";
    EXPECT_EQ(boardText(end["game"]), text(kEmptyBoard));
    // Two presses were sent but one sound is heard, so the second was swallowed by the fade.
    EXPECT_EQ(count(end["sounds"], "sfx_002.mp3"), 1);
  }
}

TEST(LoseSceneTest, HoldingReviewHidesTheLayerUntilTheFingerLifts) {
  const ButtonPlaces& at = buttonPlaces();
  HeadlessRun run;
  plant(run, makeSave(kNearlyFull, kLastMoveTray), 40, 500);
  const float rx = at.lose["review"][0], ry = at.lose["review"][1];
  // The touch is sent as separate down, move and up lines because a plain tap would be over before
  // a dump could catch the hidden layer.
  const std::string down = "down " + num(rx) + " " + num(ry) + "\n";
  const std::string move = "move " + num(rx + 5) + " " + num(ry + 5) + "\n";
  // Lifted far from the button: the layer still comes back.
  const std::string up = "up " + num(rx) + " " + num(ry + 400) + "\n";
  ASSERT_EQ(run.run(kPrelude + lastMove() + kUntilResult + down + dumpTo(run, "held.json") + move +
                    dumpTo(run, "moved.json") + up + dumpTo(run, "released.json") + tapAt(at.lose["review"]) +
                    dumpTo(run, "tapped.json")),
            0)
      << run.stderrText();
  EXPECT_EQ(run.readDump("held.json")["lose"]["visible"], false);
  EXPECT_EQ(run.readDump("moved.json")["lose"]["visible"], false);
  json released = run.readDump("released.json");
  EXPECT_EQ(released["lose"]["visible"], true);
  EXPECT_EQ(released["scene"], "MainGame");
  // A quick tap must also end with the layer showing, so a release on the button works like one
  // far away from it.
  EXPECT_EQ(run.readDump("tapped.json")["lose"]["visible"], true);
  // Neither the long hold nor the tap makes the button sound, unlike the other buttons of this
  // layer.
  EXPECT_EQ(count(run.lastDump()["sounds"], "sfx_002.mp3"), 0);
}

TEST(LoseSceneTest, LeaderboardAndRateButtonsCallTheJavaSide) {
  const ButtonPlaces& at = buttonPlaces();
  HeadlessRun run;
  plant(run, makeSave(kNearlyFull, kLastMoveTray), 40, 500);
  ASSERT_EQ(run.run(kPrelude + lastMove() + kUntilResult + dumpTo(run, "result.json") + tapAt(at.lose["rank"]) +
                    tapAt(at.lose["rate"]) + tapAt(at.lose["rate"]) + "wait 0.1\n"),
            0)
      << run.stderrText();
  // The list of Java calls grows over the whole run and already holds the score submission, so its
  // length at the result marks where the button calls begin.
  const size_t before = run.readDump("result.json")["java_calls"].size();
  json end = run.lastDump();
  json calls = json::array();
  for (size_t i = before; i < end["java_calls"].size(); ++i) calls.push_back(end["java_calls"][i]);
  // Without a Java side the player is never signed in, so the button asks for a sign-in.
  ASSERT_EQ(calls.size(), 4u) << calls.dump();
  EXPECT_EQ(calls[0]["method"], "isSignedIn");
  EXPECT_EQ(calls[0]["class"], "org/ninefold/game/CoreWrapper");
  EXPECT_EQ(calls[1]["method"], "gameServicesSignIn");
  // The rate button was tapped twice and each tap reaches the store call; nothing holds back a
  // repeat.
  for (int i : {2, 3}) {
    EXPECT_EQ(calls[i]["method"], "openStore");
    EXPECT_EQ(calls[i]["class"], "org/ninefold/game/AppActivity");
    EXPECT_EQ(calls[i]["signature"], "()V");
  }
  // One sound for the leaderboard tap and two for the rate taps.
  EXPECT_EQ(count(end["sounds"], "sfx_002.mp3"), 3);
  EXPECT_EQ(end["scene"], "MainGame");
  EXPECT_EQ(end["lose"]["visible"], true);
}

TEST(LoseSceneTest, WithTheDesktopJavaSideTheSecondLeaderboardPressOpensTheBoard) {
#if defined(__SANITIZE_ADDRESS__)
  // The JVM's signal handling and the address sanitizer do not mix; the plain build runs this.
  GTEST_SKIP() << "needs an unsanitised ninefold";
#endif
  // The desktop CoreWrapper signs the player in on request.
  const std::filesystem::path classes = std::filesystem::path(NINEFOLD_TEST_ASSETS).parent_path() / "java" / "classes";
  // The Java classes are built separately, so their absence skips the test instead of failing it.
  if (!std::filesystem::exists(classes / "org" / "ninefold" / "game" / "CoreWrapper.class"))
    GTEST_SKIP() << "no Java classes at " << classes;
  const ButtonPlaces& at = buttonPlaces();
  HeadlessRun run;
  plant(run, makeSave(kNearlyFull, kLastMoveTray), 40, 500);
  // The same button is tapped twice in one run, since the sign-in made by the first tap has to be
  // in effect for the second.
  ASSERT_EQ(run.run(kPrelude + lastMove() + kUntilResult + dumpTo(run, "result.json") + tapAt(at.lose["rank"]) +
                        tapAt(at.lose["rank"]) + "wait 0.1\n",
                    "--screen 540x960 --jvm '" + classes.string() + "'"),
            0)
      << run.stderrText();
  const size_t before = run.readDump("result.json")["java_calls"].size();
  json all = run.lastDump()["java_calls"];
  std::vector<std::string> methods;
  for (size_t i = before; i < all.size(); ++i) {
    methods.push_back(all[i]["method"]);
    // With a Java side attached, each call made after the result must be marked as found.
    EXPECT_EQ(all[i]["found"], true) << all[i].dump();
  }
  // The first press finds nobody signed in and asks for a sign-in without opening the board
  // itself. The second press asks again, gets a yes and opens it, so the order of all four calls
  // matters.
  EXPECT_EQ(methods, (std::vector<std::string>{"isSignedIn", "gameServicesSignIn", "isSignedIn", "showLeaderboard"}));
  EXPECT_EQ(lastCall(all, "showLeaderboard")["args"], json::array({"ninefold_best_score"}));
}
