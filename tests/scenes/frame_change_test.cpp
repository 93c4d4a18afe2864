// A frame that changes shape for good (a phone turned, a browser window resized): the screens are
// fitted to it as at launch and the screen on show is rebuilt for it, the game kept as it stands.
#include <gtest/gtest.h>

#include "tests/scenes/game_test_support.h"
#include "tests/scenes/in_process_game.h"

using namespace game_test;
using nlohmann::json;
using P = engine::Director::TouchPhase;

namespace {

constexpr engine::Size kPhone{540, 960};
constexpr engine::Size kTall{1080, 2340};  // past 2:1: fixed width, 640 x 1386.7 visible
constexpr engine::Size kTablet{1536, 2048};

// Rows are written from the top down, so the last string is row 0: its 1 is cell (0, 0) and its 8
// is cell (0, 8).
const BoardText kBoard = {"0........", ".........", ".........", ".........", "...45....",
                          "...4.....", ".........", ".........", "12......8"};
// Slot 0 is marked not visible, as a piece already placed, so slots 1 and 2 are the ones a test
// can pick up.
const std::array<core::SavedSlot, 3> kTray{{{5, 1, false}, {12, 3, true}, {9, 8, true}}};

// Must run before start(), which continues from these two files. The defaults 37 and 80 matter:
// tests below expect a score of 37 after the rebuild.
void plantGame(const InProcessGame& game, int current = 37, int best = 80) {
  game.writeSettings(continueSettings(current, best));
  game.writeSaveFile(core::encodeSavedGame(makeSave(kBoard, kTray)));
}

// Compares two dumps for what a rebuild must carry over. The pause flag and the counted-up score
// are left out, so callers check those themselves.
void expectSameGame(const json& before, const json& after) {
  EXPECT_EQ(after["game"]["board"], before["game"]["board"]);
  EXPECT_EQ(after["game"]["tray"], before["game"]["tray"]);
  EXPECT_EQ(after["game"]["score"]["current"], before["game"]["score"]["current"]);
  EXPECT_EQ(after["game"]["score"]["best"], before["game"]["score"]["best"]);
  EXPECT_EQ(after["game"]["state"], before["game"]["state"]);
}

}  // namespace

TEST(FrameChangeTest, TheGameIsLaidOutForEachNewFrameAndKeptAsItIs) {
  struct Case {
    const char* name;
    engine::Size frame;
    json visible;
  };
  // The expected sizes follow from the frame's shape. 2340 / 1080 is about 2.17, past 2:1, so the
  // width stays 640 and the height grows; 1536 x 2048 gives 768 x 1024; 540 x 960 keeps the height
  // at 1136 and gets a width of 639. The last case passes the frame already in use, which must be
  // accepted as well.
  const Case cases[] = {
      {"turned into a tall phone", kTall, {640.0, 640.0 * 2340 / 1080}},
      {"widened into a tablet", kTablet, {768.0, 1024.0}},
      {"back to the phone it started on", kPhone, {1136.0 * 540 / 960, 1136.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InProcessGame game;
    plantGame(game);
    game.start(kPhone);
    game.seconds(1.5);
    const json before = game.dump();
    ASSERT_EQ(before["scene"], "MainGame");
    ASSERT_TRUE(game.changeFrame(c.frame));
    game.seconds(0.1);
    const json after = game.dump();
    EXPECT_EQ(after["scene"], "MainGame");
    EXPECT_NEAR(after["visible_size"][0].get<double>(), c.visible[0].get<double>(), 0.01);
    EXPECT_NEAR(after["visible_size"][1].get<double>(), c.visible[1].get<double>(), 0.01);
    expectSameGame(before, after);
    // The label has to show 37 at once, 0.1 s after the change; a count-up restarted from zero at
    // 0.03 s a point would still be near 3.
    EXPECT_EQ(after["game"]["score"]["shown"], 37);
    EXPECT_EQ(after["game"]["paused"], false);
    // Laid out as a game opened on that frame.
    InProcessGame fresh;
    // The same planted game opened directly on the new frame serves as the reference, so positions
    // are compared without repeating the layout's formulas here.
    plantGame(fresh);
    fresh.start(c.frame);
    fresh.seconds(1.5);
    const json opened = fresh.dump();
    EXPECT_EQ(after["visible_size"], opened["visible_size"]);
    EXPECT_EQ(after["game"]["board_origin"], opened["game"]["board_origin"]);
    EXPECT_EQ(after["game"]["hud"], opened["game"]["hud"]);
    // Nothing was saved or announced for the rebuild.
    EXPECT_EQ(game.readSaveFile(), core::encodeSavedGame(makeSave(kBoard, kTray)));
    // The list of sounds grows over the whole run, so equality means the rebuild played nothing.
    EXPECT_EQ(after["sounds"], before["sounds"]);
  }
}

TEST(FrameChangeTest, APausedGameStaysPausedAndADraggedPieceGoesHome) {
  InProcessGame paused;
  plantGame(paused);
  paused.start(kPhone);
  paused.seconds(1.5);
  // The first back key pauses; the one after the frame change has to resume, which shows that the
  // rebuilt menu still takes keys.
  paused.keyBack();
  paused.seconds(0.5);
  const json before = paused.dump();
  ASSERT_EQ(before["game"]["paused"], true);
  ASSERT_TRUE(paused.changeFrame(kTall));
  paused.seconds(0.5);
  const json after = paused.dump();
  expectSameGame(before, after);
  EXPECT_EQ(after["game"]["paused"], true);
  EXPECT_EQ(after["pause_menu"]["listening"], true) << "the back key still resumes";
  paused.keyBack();
  paused.seconds(0.5);
  EXPECT_EQ(paused.dump()["game"]["paused"], false);

  InProcessGame dragging;
  plantGame(dragging);
  dragging.start(kPhone);
  dragging.seconds(1.5);
  const core::Point from = home(1);
  dragging.touch(P::Began, from);
  dragging.seconds(0.2);
  dragging.touch(P::Moved, fingerFor(12, 4, 4));
  // Makes sure a drag is really running, otherwise the check for a given-up drag would prove
  // nothing.
  ASSERT_EQ(dragging.dump()["game"]["drag_slot"], 1);
  ASSERT_TRUE(dragging.changeFrame(kTall));
  // Dumped with no time stepped in between: the drag must already be gone when changeFrame
  // returns. Slots run from 0 to 2, so 3 means none.
  json rebuilt = dragging.dump();
  EXPECT_EQ(rebuilt["game"]["drag_slot"], 3) << "the drag was given up";
  EXPECT_EQ(rebuilt["game"]["tray"][1]["visible"], true);
  // The finger that held the piece lets go: nothing is placed.
  dragging.touch(P::Ended, fingerFor(12, 4, 4));
  // Leaves time for a late placement to show up in the board or the score.
  dragging.seconds(0.5);
  rebuilt = dragging.dump();
  EXPECT_EQ(boardText(rebuilt["game"]), text(kBoard));
  EXPECT_EQ(rebuilt["game"]["score"]["current"], 37);
}

TEST(FrameChangeTest, AFinishedGameKeepsItsResultWithoutCountingAgain) {
  InProcessGame game;
  // A checkerboard in which every free cell has filled neighbours. The one visible piece, shape 1,
  // is a bar of two and fits nowhere, so the game is lost as soon as a release runs the test for
  // it.
  const BoardText full = {".1.1.1.1.", "1.1.1.1.1", ".1.1.1.1.", "1.1.1.1.1", ".1.1.1.1.",
                          "1.1.1.1.1", ".1.1.1.1.", "1.1.1.1.1", ".1.1.1.1."};
  game.writeSettings(continueSettings(5, 9));
  game.writeSaveFile(core::encodeSavedGame(makeSave(full, {{{0, 1, false}, {1, 2, true}, {4, 3, false}}})));
  game.start(kPhone);
  game.seconds(1.5);
  // A tap is enough: the release triggers the game-over test although no piece moved.
  game.touch(P::Began, home(1));
  game.touch(P::Ended, home(1));
  // Waits until the result panel is up, which the assertions below require before the frame
  // changes.
  game.seconds(4);
  const json before = game.dump();
  ASSERT_EQ(before["game"]["state"], 1);
  ASSERT_EQ(before["lose"]["panel_shown"], true);
  ASSERT_TRUE(game.changeFrame(kTall));
  game.seconds(0.5);
  const json after = game.dump();
  expectSameGame(before, after);
  EXPECT_EQ(after["lose"]["panel_shown"], true);
  EXPECT_EQ(after["lose"]["listening"], true);
  // An equal count shows that the rebuild restored the finished state without running the end of
  // the game a second time.
  EXPECT_EQ(after["settings"]["finish_game_count"], before["settings"]["finish_game_count"]);
  EXPECT_EQ(after["sounds"], before["sounds"]);
}

TEST(FrameChangeTest, TheMenuAndTheTutorialAreRebuiltWhereThePlayerWas) {
  InProcessGame menu;
  // With the tutorial completed and no saved game, the start leads to the menu. The lesson further
  // down writes no settings and lands in the tutorial.
  menu.writeSettings({{"isOldFormatData", false}, {"completedTutorial", true}});
  menu.start(kPhone);
  menu.seconds(1.5);
  ASSERT_EQ(menu.dump()["scene"], "MenuScene");
  // The first of the two back presses that end the app; the rebuilt menu must remember it.
  menu.keyBack();
  ASSERT_TRUE(menu.changeFrame(kTall));
  json state = menu.dump();
  EXPECT_EQ(state["menu"]["back_key_count"], 1);
  // Half of the new width of 640. On the old frame the middle was 639 / 2 = 319.5, so the
  // tolerance of 0.01 tells the two layouts apart.
  EXPECT_NEAR(state["menu"]["play"][0].get<double>(), 320, 0.01);
  menu.keyBack();
  menu.seconds(0.1);
  EXPECT_TRUE(engine::ctx().director().isEndRequested()) << "the second back still ends";

  InProcessGame lesson;
  lesson.start(kPhone);
  lesson.seconds(1.5);
  ASSERT_EQ(lesson.dump()["scene"], "TutorialScene");
  ASSERT_TRUE(lesson.changeFrame(kTall));
  state = lesson.dump();
  EXPECT_EQ(state["scene"], "TutorialScene");
  EXPECT_EQ(state["tutorial"]["step"], 1);
  EXPECT_NEAR(state["visible_size"][1].get<double>(), 640.0 * 2340 / 1080, 0.01);
}

TEST(FrameChangeTest, DuringAFadeTheHostIsAskedToWait) {
  InProcessGame game;
  game.writeSettings({{"isOldFormatData", false}, {"completedTutorial", true}});
  game.start(kPhone);
  game.seconds(1.5);
  const json menu = game.dump();
  ASSERT_EQ(menu["scene"], "MenuScene");
  // The tutorial button starts a 0.25 s fade.
  game.touch(P::Began, {menu["menu"]["tutorial"][0].get<float>(), menu["menu"]["tutorial"][1].get<float>()});
  game.touch(P::Ended, {menu["menu"]["tutorial"][0].get<float>(), menu["menu"]["tutorial"][1].get<float>()});
  // 0.05 s is well inside the 0.25 s fade, so the change is requested halfway between two scenes.
  game.seconds(0.05);
  ASSERT_TRUE(engine::ctx().director().isInTransition());
  // A refusal is reported by the return value, and the host has to ask again later. Once 0.5 s
  // more has passed the fade is over, and the same request succeeds on the scene it led to.
  EXPECT_FALSE(game.changeFrame(kTall));
  game.seconds(0.5);
  EXPECT_TRUE(game.changeFrame(kTall));
  EXPECT_EQ(game.dump()["scene"], "TutorialScene");
}
