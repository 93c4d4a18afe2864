// Today's game beside the ordinary one: it deals from the day's seed, keeps its own files in the
// data dir's daily folder, continues from them, and neither game reads or writes the other's
// files; another day's game gives way to a new one with the day's own scores.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "app/daily_game.h"
#include "core/game_code.h"
#include "tests/scenes/game_test_support.h"

using namespace game_test;
using nlohmann::json;

namespace {

// The scores the run submitted to the leaderboard (the Java side's submitScore calls).
int submittedScores(const json& dump) {
  int n = 0;
  for (const json& call : dump["java_calls"]) n += call["method"] == "submitScore";
  return n;
}

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(DailyGameTest, TodaysGameKeepsItsOwnFilesBesideTheOrdinaryGame) {
  HeadlessRun run;
  // An ordinary game in play, a piece already placed.
  plant(run,
        makeSave({".........", ".........", ".........", ".........", ".........", ".........", ".........",
                  ".........", "3........"},
                 {{{0, 2, true}, {1, 4, true}, {2, 5, true}}}),
        7, 100);
  const std::string ordinarySettings = bytesOf(run.dataDir() + "settings.json");
  const std::string ordinarySave = bytesOf(run.dataDir() + "\\ada13.p");
  const unsigned today = dailySeed(std::time(nullptr));
  const std::string daily = run.dataDir() + kDailyFolder;

  // The first daily run goes straight into a new game of the day.
  ASSERT_EQ(run.replay(kPrelude, "--daily --screen 540x960"), 0) << run.stderrText();
  json first = run.lastDump();
  ASSERT_EQ(first["scene"], "MainGame");
  EXPECT_EQ(first["game"]["score"]["best"], 0) << "the day's best is its own";
  const int shape = first["game"]["tray"][0]["shape"];
  ASSERT_EQ(run.replay(kPrelude + dragTo(0, shape, 0, 0) + "wait 1\n", "--daily --screen 540x960"), 0)
      << run.stderrText();
  const json played = run.lastDump();
  EXPECT_EQ(played["game"]["tray"][0]["visible"], false);
  const auto record = core::decodeGameCode(played["game"]["code"].get<std::string>());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->seed, today);
  EXPECT_EQ(record->startDrawn, 0u) << "every attempt deals from the start of the day";
  EXPECT_EQ(bytesOf(run.dataDir() + "settings.json"), ordinarySettings);
  EXPECT_EQ(bytesOf(run.dataDir() + "\\ada13.p"), ordinarySave);
  EXPECT_TRUE(std::filesystem::exists(daily + "\\ada13.p"));
  EXPECT_EQ(json::parse(bytesOf(daily + "settings.json"))[kKeyDailyDay], today);

  // The ordinary game continues as it was, and leaves the day's files alone.
  const std::string dailySettings = bytesOf(daily + "settings.json");
  const std::string dailySave = bytesOf(daily + "\\ada13.p");
  ASSERT_EQ(run.run(kPrelude + "background\n"), 0) << run.stderrText();
  EXPECT_GT(submittedScores(run.lastDump()), 0) << "the ordinary game's save submits its best";
  EXPECT_EQ(boardText(run.lastDump()["game"])[8], "3........");
  EXPECT_EQ(run.lastDump()["game"]["score"]["current"], 7);
  EXPECT_EQ(bytesOf(daily + "settings.json"), dailySettings);
  EXPECT_EQ(bytesOf(daily + "\\ada13.p"), dailySave);

  // The day's game continues where it was; its save submits nothing: the day's best counts for
  // its day only.
  ASSERT_EQ(run.replay(kPrelude + "background\n", "--daily --screen 540x960"), 0) << run.stderrText();
  EXPECT_EQ(run.lastDump()["game"]["board"], played["game"]["board"]);
  EXPECT_EQ(run.lastDump()["game"]["code"], played["game"]["code"]);
  EXPECT_EQ(submittedScores(run.lastDump()), 0);

  // A folder left by another day starts anew: a new game, none of that day's scores.
  json old = json::parse(dailySettings);
  old[kKeyDailyDay] = 19990101;
  std::ofstream(daily + "settings.json") << old.dump();
  ASSERT_EQ(run.replay(kPrelude, "--daily --screen 540x960"), 0) << run.stderrText();
  EXPECT_EQ(run.lastDump()["game"]["tray"], first["game"]["tray"]);
  EXPECT_EQ(run.lastDump()["game"]["score"]["current"], 0);
  EXPECT_EQ(run.lastDump()["game"]["score"]["best"], 0);
}
