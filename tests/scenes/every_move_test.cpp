// A host whose page can be closed without warning stores the game after every move that changed
// it: the next start continues with that move, and the new best is still announced once.
#include <gtest/gtest.h>

#include "tests/scenes/game_test_support.h"
#include "tests/scenes/in_process_game.h"

using namespace game_test;
using nlohmann::json;
using P = engine::Director::TouchPhase;

namespace {

constexpr engine::Size kPhone{540, 960};
const std::array<core::SavedSlot, 3> kTray{{{7, 2, true}, {0, 4, true}, {1, 5, true}}};

HostFeatures browser() {
  HostFeatures features;
  features.saveEveryMove = true;
  return features;
}

// A game continued from an empty board with the tray above and these scores, settled in.
void startContinued(InProcessGame& game, int current, int best, HostFeatures features) {
  game.writeSettings(continueSettings(current, best));
  game.writeSaveFile(core::encodeSavedGame(makeSave(kEmptyBoard, kTray)));
  game.start(kPhone, features);
  game.seconds(1.5);
}

}  // namespace

TEST(EveryMoveTest, APlacementIsStoredAtOnceAndAMissIsNot) {
  InProcessGame game;
  startContinued(game, 12, 40, browser());
  const std::string planted = game.readSaveFile();
  const auto submissions = [&game] {
    int n = 0;
    const json state = game.dump();  // the loop reads into it: it must outlive the loop
    for (const json& call : state["java_calls"]) n += call["method"] == "submitScore";
    return n;
  };
  const int submittedAtStart = submissions();

  // A drop off the board changes nothing, and nothing is written.
  game.drag(home(0), {20, 1100});
  game.seconds(0.5);
  EXPECT_EQ(game.readSaveFile(), planted);

  game.drag(home(0), fingerFor(7, 4, 4));
  const json placed = game.dump();
  ASSERT_EQ(placed["game"]["tray"][0]["visible"], false);
  // Stored in the frame of the release, before any delay.
  const std::optional<core::SavedGame> saved = core::decodeSavedGame(game.readSaveFile());
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->tray[0].visible, false);
  EXPECT_EQ(saved->cells[4][4].state, 1);
  const json stored = game.readSettings();
  EXPECT_EQ(stored["iscontinue"], true);
  EXPECT_EQ(stored["key_score_current_encrypt"], core::protectInteger(16, scoreKey()));
  EXPECT_EQ(submissions(), submittedAtStart) << "nothing is submitted for a move (a save does that)";
}

TEST(EveryMoveTest, ANewBestStoredWithTheMoveIsStillAnnouncedOnce) {
  InProcessGame game;
  startContinued(game, 38, 40, browser());
  game.drag(home(0), fingerFor(7, 4, 4));  // 4 points: 42 passes 40
  EXPECT_EQ(game.readSettings()["key_score_best_encrypt"], core::protectInteger(42, scoreKey()))
      << "the stored best is never below the stored score";
  game.seconds(1.0);
  const json after = game.dump();
  EXPECT_EQ(count(after["events"], "event_pass_best_score"), 1);
  EXPECT_EQ(count(after["sounds"], "sfx_005.mp3"), 1);
}

TEST(EveryMoveTest, AHostThatIsAlwaysToldOfLeavingStoresOnlyThen) {
  InProcessGame game;
  startContinued(game, 12, 40, {});
  const std::string planted = game.readSaveFile();
  game.drag(home(0), fingerFor(7, 4, 4));
  game.seconds(0.5);
  EXPECT_EQ(game.dump()["game"]["tray"][0]["visible"], false);
  EXPECT_EQ(game.readSaveFile(), planted);
}

// The settings and the saved game are a pair for the move's store too: while the settings
// cannot be written, the saved game on disk stays as it was.
TEST(EveryMoveTest, AMoveBesideSettingsThatCannotBeWrittenLeavesTheSavedGameAlone) {
  InProcessGame game;
  game.writeSettings(continueSettings(12, 40));
  game.writeSaveFile(core::encodeSavedGame(makeSave(kEmptyBoard, kTray)));
  const std::string planted = game.readSaveFile();
  game.start(kPhone, browser());
  game.seconds(1.5);
  ASSERT_EQ(game.dump()["scene"], "MainGame");
  // A folder where the settings file was: no new settings file can be renamed over it.
  const std::string settings = game.dataDir() + "settings.json";
  std::filesystem::remove(settings);
  std::filesystem::create_directories(settings);
  game.drag(home(0), fingerFor(7, 4, 4));
  ASSERT_EQ(game.dump()["game"]["tray"][0]["visible"], false) << "the piece was placed";
  EXPECT_EQ(game.readSaveFile(), planted);
}
