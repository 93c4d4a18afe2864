// A frame that changes shape while something is under way: what the screen had still to do
// happens all the same (sounds, the new-best check, the game-over card's submission, the
// count-up), and a screen change or a tutorial step that a rebuild would lose is waited for.
#include <gtest/gtest.h>

#include <functional>

#include "tests/scenes/game_test_support.h"
#include "tests/scenes/in_process_game.h"
#include "tests/scenes/pause_lose_support.h"
#include "tests/scenes/startup_test_support.h"

using namespace game_test;
using nlohmann::json;
using P = engine::Director::TouchPhase;

namespace {

// Each test plants a save, starts a game in process, makes a move or press, and changes the frame
// from the phone shape to a taller one at a chosen moment. State dumps taken before and after show
// whether the pending work still ran. Some tests compare with a second run that kept its frame,
// others with fixed values. Game time moves through explicit waits, so the length of each wait
// decides what is still pending when the frame changes.
constexpr engine::Size kPhone{540, 960};
constexpr engine::Size kTall{1080, 2340};

struct Plant {
  BoardText board;
  std::array<core::SavedSlot, 3> tray;
  int current;
  int best;
};

// The settings and the save go in before start, so that the launch finds a game to continue. The
// 1.5 s let the game screen come up before the first drag.
void startOn(InProcessGame& game, const Plant& plant) {
  game.writeSettings(continueSettings(plant.current, plant.best));
  game.writeSaveFile(core::encodeSavedGame(makeSave(plant.board, plant.tray)));
  game.start(kPhone);
  game.seconds(1.5);
}

// The shape must be the one the tray holds in that slot: the finger's end point is worked out from
// it, not read from the game.
void dragOnto(InProcessGame& game, int slot, int shape, int row, int col) {
  game.drag(home(slot), fingerFor(shape, row, col));
}

void press(InProcessGame& game, const json& at) {
  const core::Point p{at[0].get<float>(), at[1].get<float>()};
  game.touch(P::Began, p);
  game.touch(P::Ended, p);
}

// Keeps the arguments in call order, so comparing two results checks how many scores were
// submitted as well as their values.
json submitted(const json& dump) {
  json calls = json::array();
  for (const json& c : dump["java_calls"])
    if (c["method"] == "submitScore") calls.push_back(c["args"]);
  return calls;
}

// The square in slot 0 scores 4, so the planted 8 becomes 12 and passes the best of 10 with a
// single drop.
const Plant kPassesTheBest{kEmptyBoard, pause_lose_test::kOpenTray, 8, 10};  // the square: 12
const Plant kLastMove{pause_lose_test::kNearlyFull, pause_lose_test::kLastMoveTray, 0, 10};
Plant wowPlant() {
  BoardText board = kEmptyBoard;
  // The last text row is board row 0, so the only gap is at row 0, column 8, where the case drops
  // its single cell.
  board[8] = "11111111.";  // the single cell empties the board: a wow
  return {board, {{{0, 4, true}, {7, 2, true}, {1, 5, true}}}, 30, 500};
}

}  // namespace

TEST(RelayoutInFlightTest, WhatWasUnderWayHappensAsWithoutTheNewFrame) {
  struct Case {
    const char* what;
    Plant plant;
    std::function<void(InProcessGame&)> play;
    double relayoutAfter;
    std::function<void(const json&)> underWay;  // what is in flight when the frame changes
  };
  // The delays are picked to land inside each effect. The card starts 0.25 s after the release and
  // lasts 2.6 s, so 1.0 s falls within it.
  const Case cases[] = {
      {"during the game-over card", kLastMove, [](InProcessGame& g) { dragOnto(g, 0, 0, 0, 0); }, 1.0,
       [](const json& d) { EXPECT_EQ(d["lose"]["card"], true); }},
      {"right after a wow, in the middle of the count-up", wowPlant(),
       [](InProcessGame& g) { dragOnto(g, 0, 0, 0, 8); }, 0.05,
       [](const json& d) { EXPECT_LT(d["game"]["score"]["shown"], d["game"]["score"]["current"]); }},
      {"0.2 s after a new best", kPassesTheBest, [](InProcessGame& g) { dragOnto(g, 0, 7, 0, 0); }, 0.2,
       [](const json& d) { EXPECT_EQ(count(d["events"], "event_pass_best_score"), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InProcessGame reference;
    startOn(reference, c.plant);
    c.play(reference);
    // The same total time as the run below, which waits relayoutAfter and then 5 s; for the card
    // that is 6 s, well past its end at 2.85 s. Unequal times could leave one run with sounds or
    // events the other has not reached.
    reference.seconds(c.relayoutAfter + 5);
    const json expected = reference.dump();

    InProcessGame game;
    startOn(game, c.plant);
    c.play(game);
    game.seconds(c.relayoutAfter);
    // Without this check a delay that missed the effect would let the comparison pass while
    // testing nothing.
    c.underWay(game.dump());
    ASSERT_TRUE(game.changeFrame(kTall));
    game.seconds(5);
    const json after = game.dump();
    EXPECT_EQ(after["sounds"], expected["sounds"]);
    EXPECT_EQ(after["events"], expected["events"]);
    EXPECT_EQ(submitted(after), submitted(expected));
    EXPECT_EQ(after["game"]["score"], expected["game"]["score"]);
    // Equality with the reference alone would also hold if both count-ups had stopped short.
    EXPECT_EQ(after["game"]["score"]["shown"], after["game"]["score"]["current"]);
    EXPECT_EQ(after["game"]["hud"]["best_text"], expected["game"]["hud"]["best_text"]);
    EXPECT_EQ(after["game"]["new_best_celebrations"], expected["game"]["new_best_celebrations"]);
  }
}

// The best label follows the score shown once it passes the best; a rebuilt HUD keeps it there.
TEST(RelayoutInFlightTest, TheBestLabelShowsTheScoreThatPassedTheStoredBest) {
  InProcessGame game;
  startOn(game, kPassesTheBest);
  dragOnto(game, 0, 7, 0, 0);
  game.seconds(2);
  ASSERT_EQ(game.dump()["game"]["hud"]["best_text"], "12");
  // The label and the stored best differ here, 12 against 10, so a HUD rebuilt from the stored
  // value alone would fall back to 10.
  ASSERT_EQ(game.dump()["game"]["score"]["best"], 10) << "not raised before a save";
  ASSERT_TRUE(game.changeFrame(kTall));
  EXPECT_EQ(game.dump()["game"]["hud"]["best_text"], "12");
}

TEST(RelayoutInFlightTest, AScreenChangeOnItsWayIsWaitedFor) {
  struct Case {
    const char* button;
    const char* scene;
  } cases[] = {{"home", "MenuScene"}, {"replay", "MainGame"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    InProcessGame game;
    startOn(game, kPassesTheBest);
    game.keyBack();
    game.seconds(1);
    press(game, game.dump()["pause_menu"]["buttons"][c.button]["shown_centre"]);
    // Short enough to stay within the delay between the press and the scene change.
    game.seconds(0.05);
    EXPECT_FALSE(game.changeFrame(kTall)) << "the new frame would have lost the way out";
    ASSERT_TRUE(game.changeFrameOnceReady(kTall));
    game.seconds(1);
    const json after = game.dump();
    EXPECT_EQ(after["scene"], c.scene);
    // The design width stays 640, so the tall frame shows about 1386.67 units of height where the
    // phone shows about 1137.78. This proves the postponed frame was applied.
    EXPECT_NEAR(after["visible_size"][1].get<double>(), 640.0 * 2340 / 1080, 0.01);
    if (after["scene"] == "MainGame") {
      EXPECT_EQ(after["game"]["paused"], false);
    }
  }
}

// A drop being cleared stages the next step by itself; the new frame waits for it, and the step
// is then laid out as an idle step rebuilt for that frame is.
TEST(RelayoutInFlightTest, TheTutorialTakesTheNewFrameOnceItsStepIsIdle) {
  // No settings or save are planted, which is why this start leads to the tutorial.
  InProcessGame lesson;
  lesson.start(kPhone);
  lesson.seconds(1.5);
  ASSERT_EQ(lesson.dump()["scene"], "TutorialScene");
  const auto target = core::tutorial::stepPlan(1).target;
  lesson.drag(startup_test::home(2), startup_test::fingerFor(1, target.row, target.col));
  lesson.seconds(0.1);
  ASSERT_EQ(lesson.dump()["tutorial"]["busy"], true);
  EXPECT_FALSE(lesson.changeFrame(kTall));
  ASSERT_TRUE(lesson.changeFrameOnceReady(kTall));
  const json waited = lesson.dump();
  ASSERT_EQ(waited["tutorial"]["step"], 2);
  // Going to the phone frame and back rebuilds the idle step 2 for the tall frame, giving the
  // layout that the postponed change must match.
  ASSERT_TRUE(lesson.changeFrame(kPhone));
  ASSERT_TRUE(lesson.changeFrame(kTall));
  const json rebuilt = lesson.dump();
  EXPECT_EQ(waited["tutorial"]["pointer_target"], rebuilt["tutorial"]["pointer_target"]);
  for (int slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(waited["tutorial"]["tray"][slot]["position"], rebuilt["tutorial"]["tray"][slot]["position"]);
    EXPECT_EQ(waited["tutorial"]["tray"][slot]["shape"], rebuilt["tutorial"]["tray"][slot]["shape"]);
  }
}

// A new best that a save announced is heard and seen on the next game screen shown, once.
TEST(RelayoutInFlightTest, ANewBestAnnouncedByASaveIsCelebratedOnceOnTheNextGameScreen) {
  struct Case {
    const char* what;
    std::function<void(InProcessGame&)> leave;
    std::function<void(InProcessGame&)> comeBack;
  };
  const auto pauseMenu = [](InProcessGame& g) {
    g.keyBack();
    g.seconds(1);
  };
  const auto pressInPause = [](const char* button) {
    // The button is captured by value because the returned function runs after this call has
    // ended. It reads the button's place at the moment of the press, so the pause menu must
    // already be shown.
    return [button](InProcessGame& g) {
      press(g, g.dump()["pause_menu"]["buttons"][button]["shown_centre"]);
      g.seconds(1.5);
    };
  };
  const Case cases[] = {
      {"pause, resume", pauseMenu, [](InProcessGame& g) { g.keyBack(); }},
      {"pause, home, play", pauseMenu,
       [&](InProcessGame& g) {
         pressInPause("home")(g);
         // A failed assertion here leaves only this lambda; the test body carries on with its own
         // checks.
         ASSERT_EQ(g.dump()["scene"], "MenuScene");
         press(g, g.dump()["menu"]["play"]);
       }},
      {"pause, replay", pauseMenu, pressInPause("replay")},
      {"pause, a new frame, resume", pauseMenu,
       [](InProcessGame& g) {
         ASSERT_TRUE(g.changeFrame(kTall));
         g.seconds(0.5);
         g.keyBack();
       }},
      {"background, foreground", [](InProcessGame& g) { g.background(); }, [](InProcessGame& g) { g.foreground(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InProcessGame game;
    startOn(game, kPassesTheBest);
    dragOnto(game, 0, 7, 0, 0);
    // At 0.2 s the game's own new-best check has not run yet, so the event counted below comes
    // from the save made on leaving.
    game.seconds(0.2);
    c.leave(game);
    const json left = game.dump();
    EXPECT_EQ(count(left["events"], "event_pass_best_score"), 1) << "announced by the save";
    // Leaving announces the best without playing its sound, which is left for the return.
    EXPECT_EQ(count(left["sounds"], "sfx_005.mp3"), 0);
    c.comeBack(game);
    game.seconds(1.5);
    // Away and back twice more: nothing is celebrated again.
    for (int i = 0; i < 2; ++i) {
      // Each trip to the background saves again, which would expose an announcement or celebration
      // that was not marked as done.
      game.background();
      game.seconds(0.5);
      game.foreground();
      game.seconds(0.5);
    }
    const json end = game.dump();
    EXPECT_EQ(end["scene"], "MainGame");
    EXPECT_EQ(end["game"]["paused"], false);
    // Holds for the replay case too, where the celebration appears on a fresh game whose score has
    // gone back to 0.
    EXPECT_EQ(end["game"]["new_best_celebrations"], 1);
    EXPECT_EQ(count(end["sounds"], "sfx_005.mp3"), 1);
    EXPECT_EQ(count(end["sounds"], "sfx_001.mp3"), 1);
    EXPECT_EQ(count(end["events"], "event_pass_best_score"), 1);
  }
}
