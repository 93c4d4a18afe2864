// A shared game replayed on the board (the page's ?game=CODE): the drops play at the replay's
// pace, a tap speeds it up whenever it comes, the end line names the score, and the run keeps
// every state dump readable on the way.
#include <gtest/gtest.h>

#include <string>

#include "core/game_code.h"
#include "core/game_model.h"
#include "tests/scenes/in_process_game.h"

using nlohmann::json;

namespace {

constexpr engine::Size kPhone{1080, 1920};

// A game of `moves` drops, each the first place the first piece still in the tray fits.
core::GameRecord firstFittingGame(std::uint32_t seed, int moves) {
  core::GameModel model{core::DealStream(seed)};
  for (int move = 0; move < moves && !model.isOver(); ++move) {
    bool placed = false;
    for (int slot = 0; slot < core::kTraySlots && !placed; ++slot) {
      if (!model.tray()[slot].inTray) continue;
      for (int row = 0; row < core::kBoardSide && !placed; ++row)
        for (int col = 0; col < core::kBoardSide && !placed; ++col)
          if (model.fits(slot, row, col)) placed = model.place(slot, row, col).placed;
    }
  }
  return *model.record();
}

struct Replayed {
  std::string endLine;
  json lastDump;
};

// Replays `record`, tapping the middle of the screen once `tapAfter` seconds after the start
// (never when negative), and reading the state dump every frame as the page's reader does.
Replayed replay(const core::GameRecord& record, double tapAfter) {
  InProcessGame game;
  Replayed out;
  HostFeatures features;
  features.replayGame = record;
  features.replayEnded = [&out](const std::string& line) { out.endLine = line; };
  game.start(kPhone, features, record.seed);
  const double frame = 1.0 / 60;
  bool tapped = false;
  for (double t = 0; t < 60 && out.endLine.empty(); t += frame) {
    if (!tapped && tapAfter >= 0 && t >= tapAfter) {
      tapped = true;
      game.touch(engine::Director::TouchPhase::Began, {540, 960});
      game.touch(engine::Director::TouchPhase::Ended, {540, 960});
    }
    game.seconds(frame);
    out.lastDump = game.dump();
  }
  game.seconds(1);
  out.lastDump = game.dump();
  return out;
}

}  // namespace

TEST(GameReplayTest, ATapAtAnyMomentOfTheReplaySpeedsItUpToTheSameEnd) {
  const core::GameRecord record = firstFittingGame(7, 12);
  ASSERT_EQ(record.drops.size(), 12u);
  const core::GameVerdict verdict = core::verifyGame(record);
  const std::string end = "The game so far: " + std::to_string(verdict.score) + " points in 12 moves.";

  const Replayed untouched = replay(record, -1);
  EXPECT_EQ(untouched.endLine, end);
  EXPECT_EQ(untouched.lastDump["game"]["score"]["current"], verdict.score);
  // Taps before the first drop, between drops, in a clear, on the last drop.
  for (double tapAfter : {0.2, 1.0, 1.5, 2.3, 3.05, 4.4, 6.0, 9.9, 11.0}) {
    SCOPED_TRACE("tap after " + std::to_string(tapAfter) + " s");
    const Replayed fast = replay(record, tapAfter);
    EXPECT_EQ(fast.endLine, end);
    EXPECT_EQ(fast.lastDump["game"]["board"], untouched.lastDump["game"]["board"]);
    EXPECT_EQ(fast.lastDump["game"]["score"]["current"], verdict.score);
  }
}
