// The pause menu end to end: pausing by button and back key saves the game each time, the menu
// flies in and out, the back key is ignored while the dim layer fades, the sound switch is stored,
// and home and replay leave the game screen once.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenes/pause_lose_support.h"

using namespace game_test;
using namespace pause_lose_test;
using nlohmann::json;

namespace {

float x(const json& p) { return p[0].get<float>(); }
float y(const json& p) { return p[1].get<float>(); }

}  // namespace

TEST(PauseMenuTest, EachPauseSavesTheGameAndResumingGivesTheBoardBack) {
  const ButtonPlaces& at = buttonPlaces();
  HeadlessRun run;
  plant(run, makeSave(kEmptyBoard, kOpenTray), 0, 100);
  const std::string script =
      kPrelude + dragTo(1, 0, 4, 4) +  // a single cell, then the pause button
      tapAt(at.hudPause) + "wait 0.1\n" + dumpTo(run, "fading_in.json") + "wait 0.7\n" + dumpTo(run, "shown.json") +
      tapAt(at.pause["resume"]) + dumpTo(run, "resumed.json") + "wait 0.8\n" + dumpTo(run, "hidden.json") +
      dragTo(0, 7, 6, 6) +  // the square, then pause with the back key
      "key back\nwait 0.1\nkey back\n" + dumpTo(run, "ignored.json") + "wait 0.5\nkey back\n" +
      dumpTo(run, "back_resumed.json") + "wait 0.8\n" + dragTo(2, 1, 0, 0);  // the bar, after the last pause
  ASSERT_EQ(run.run(script), 0) << run.stderrText();

  json fadingIn = run.readDump("fading_in.json");
  ASSERT_EQ(fadingIn["scene"], "MainGame");
  EXPECT_EQ(fadingIn["game"]["paused"], true);
  EXPECT_EQ(fadingIn["pause_menu"]["fading"], true);
  EXPECT_EQ(fadingIn["pause_menu"]["listening"], true);
  EXPECT_EQ(fadingIn["settings"]["iscontinue"], true);

  json shown = run.readDump("shown.json");
  EXPECT_EQ(shown["pause_menu"]["dim_opacity"], 180);
  EXPECT_EQ(shown["pause_menu"]["fading"], false);
  for (const char* b : {"home", "replay", "resume", "sound"}) {
    json& button = shown["pause_menu"]["buttons"][b];
    EXPECT_FLOAT_EQ(x(button["centre"]), x(button["shown_centre"])) << b;
    EXPECT_FLOAT_EQ(y(button["centre"]), y(button["shown_centre"])) << b;
  }

  // Resume gives the board its touches back at once, while the menu is still flying out.
  json resumed = run.readDump("resumed.json");
  EXPECT_EQ(resumed["game"]["paused"], false);
  EXPECT_EQ(resumed["pause_menu"]["listening"], false);
  EXPECT_EQ(resumed["pause_menu"]["fading"], true);

  // Off screen: home and replay below it, resume and sound above.
  json hidden = run.readDump("hidden.json");
  const float h = hidden["visible_size"][1];
  EXPECT_EQ(hidden["pause_menu"]["dim_opacity"], 0);
  EXPECT_LT(y(hidden["pause_menu"]["buttons"]["home"]["position"]), 0);
  EXPECT_LT(y(hidden["pause_menu"]["buttons"]["replay"]["position"]), 0);
  EXPECT_GT(y(hidden["pause_menu"]["buttons"]["resume"]["position"]), h);
  EXPECT_GT(y(hidden["pause_menu"]["buttons"]["sound"]["position"]), h);

  // The second back key fell into the fade-in and changed nothing; the third resumed.
  json ignored = run.readDump("ignored.json");
  EXPECT_EQ(ignored["game"]["paused"], true);
  EXPECT_EQ(run.readDump("back_resumed.json")["game"]["paused"], false);

  // Pause button, resume, back-key pause, back-key resume: four clicks.
  json end = run.lastDump();
  EXPECT_EQ(count(end["sounds"], "sfx_002.mp3"), 4);
  EXPECT_EQ(end["settings"]["iscontinue"], true);

  // The file holds the board as the run left it: each pause saved it, and the move after the
  // last pause was stored too (the bar on (0, 0)), with the tray that followed it.
  const auto saved = savedGameOf(run);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->cells[4][4], (core::SavedCell{1, 4}));
  for (int r : {6, 7})
    for (int c : {6, 7}) EXPECT_EQ(saved->cells[r][c], (core::SavedCell{1, 2})) << r << "," << c;
  EXPECT_EQ(saved->cells[0][0].state, 1);
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) {
      EXPECT_EQ(saved->cells[r][c].state, end["game"]["board"][r][c]["state"]) << r << "," << c;
      EXPECT_EQ(saved->cells[r][c].color, end["game"]["board"][r][c]["color"]) << r << "," << c;
    }
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(saved->tray[k].shape, end["game"]["tray"][k]["shape"]) << k;
    EXPECT_EQ(saved->tray[k].visible, end["game"]["tray"][k]["visible"]) << k;
  }
}

TEST(PauseMenuTest, TheScoreCountUpWaitsWhilePausedAndGoesOnAfterResume) {
  const ButtonPlaces& at = buttonPlaces();
  HeadlessRun run;
  plant(run, makeSave(kEmptyBoard, kOpenTray), 0, 100);
  // The square scores 4, which takes four count-up steps; the pause comes before they are done.
  const std::string script = kPrelude + dragTo(0, 7, 4, 4) + tapAt(at.hudPause) + dumpTo(run, "paused.json") +
                             "wait 0.7\n" + dumpTo(run, "still.json") + tapAt(at.pause["resume"]) + "wait 0.3\n";
  ASSERT_EQ(run.run(script), 0) << run.stderrText();

  const json paused = run.readDump("paused.json");
  ASSERT_EQ(paused["game"]["paused"], true);
  EXPECT_EQ(paused["game"]["score"]["current"], 4);
  const int shownAtPause = paused["game"]["score"]["shown"];
  EXPECT_LT(shownAtPause, 4);
  EXPECT_EQ(run.readDump("still.json")["game"]["score"]["shown"], shownAtPause);
  const json end = run.lastDump();
  EXPECT_EQ(end["game"]["paused"], false);
  EXPECT_EQ(end["game"]["score"]["shown"], 4);
}

TEST(PauseMenuTest, PausingAgainWhileShownKeepsOneKeyListener) {
  const ButtonPlaces& at = buttonPlaces();
  HeadlessRun run;
  plant(run, makeSave(kEmptyBoard, kOpenTray), 0, 100);
  const std::string script = kPrelude + dumpTo(run, "playing.json") + tapAt(at.hudPause) + "wait 0.7\n" +
                             dumpTo(run, "once.json") + tapAt(at.hudPause) + "wait 0.7\n" + dumpTo(run, "twice.json") +
                             "key back\nwait 0.8\n" + dumpTo(run, "after.json");
  ASSERT_EQ(run.run(script), 0) << run.stderrText();

  const int playing = run.readDump("playing.json")["pause_menu"]["keyboard_listeners"];
  json once = run.readDump("once.json");
  json twice = run.readDump("twice.json");
  EXPECT_EQ(once["pause_menu"]["keyboard_listeners"], playing + 1);
  EXPECT_EQ(twice["pause_menu"]["keyboard_listeners"], playing + 1);
  EXPECT_EQ(twice["game"]["paused"], true);
  EXPECT_EQ(twice["pause_menu"]["dim_opacity"], 180);
  // One back key closes the menu, and no listener of it is left behind.
  json after = run.readDump("after.json");
  EXPECT_EQ(after["game"]["paused"], false);
  EXPECT_EQ(after["pause_menu"]["keyboard_listeners"], playing);
  EXPECT_EQ(after["pause_menu"]["dim_opacity"], 0);
}

TEST(PauseMenuTest, TheSoundSwitchIsStoredAndOnlySwitchingOffIsHeard) {
  const ButtonPlaces& at = buttonPlaces();
  struct Case {
    bool soundOn;
    int itemBefore, itemAfter;
    int clicks;  // pause button and switch, heard only while sound is on at the press
  };
  for (const Case& c : {Case{true, 1, 0, 2}, Case{false, 0, 1, 0}}) {
    SCOPED_TRACE(c.soundOn ? "sound on" : "sound off");
    HeadlessRun run;
    plantWith(run, makeSave(kEmptyBoard, kOpenTray), 0, 100, 0, {{"sfx_enable", c.soundOn}});
    ASSERT_EQ(run.run(kPrelude + tapAt(at.hudPause) + "wait 1\n" + dumpTo(run, "before.json") +
                      tapAt(at.pause["sound"]) + "wait 0.1\n"),
              0)
        << run.stderrText();
    EXPECT_EQ(run.readDump("before.json")["pause_menu"]["sound_item"], c.itemBefore);
    json end = run.lastDump();
    EXPECT_EQ(end["pause_menu"]["sound_item"], c.itemAfter);
    EXPECT_EQ(count(end["sounds"], "sfx_002.mp3"), c.clicks);
    // Both preferences are rewritten by the change and reach the file.
    json stored = run.readSettings();
    EXPECT_EQ(stored["sfx_enable"], !c.soundOn);
    EXPECT_EQ(stored["k_theme"], 0);
  }
}

TEST(PauseMenuTest, HomeAndReplayLeaveOnceAfterTheirDelay) {
  const ButtonPlaces& at = buttonPlaces();
  struct Case {
    const char* button;
    const char* nextScene;
    int clicks;  // the pause button's, then each press that is heard
  };
  // A second home press is ignored outright; a second replay press still clicks.
  for (const Case& c : {Case{"home", "MenuScene", 2}, Case{"replay", "MainGame", 3}}) {
    SCOPED_TRACE(c.button);
    HeadlessRun run;
    BoardText board = kEmptyBoard;
    board[8] = "5........";
    plant(run, makeSave(board, kOpenTray), 7, 100);
    const std::string press = tapAt(at.pause[c.button]);
    ASSERT_EQ(run.run(kPrelude + tapAt(at.hudPause) + "wait 1\n" + press + press + dumpTo(run, "waiting.json") +
                      "wait 1\n" + dumpTo(run, "left.json")),
              0)
        << run.stderrText();

    // Two frames after the first press the pause menu is still there.
    json waiting = run.readDump("waiting.json");
    EXPECT_EQ(waiting["scene"], "MainGame");
    EXPECT_EQ(waiting["game"]["paused"], true);

    json left = run.readDump("left.json");
    EXPECT_EQ(left["scene"], c.nextScene);
    EXPECT_EQ(count(left["sounds"], "sfx_002.mp3"), c.clicks);
    // The pause saved the game, so the menu can continue it; a replay starts afresh.
    EXPECT_EQ(left["settings"]["iscontinue"], true);
    if (std::string(c.nextScene) == "MainGame") {
      EXPECT_EQ(left["game"]["paused"], false);
      EXPECT_EQ(left["game"]["score"]["current"], 0);
      EXPECT_EQ(left["game"]["board"][0][0]["state"], 0);
    }
  }
}
