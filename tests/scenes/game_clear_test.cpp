// Clearing on the game screen: the three styles of a cleared cell by the size of the clear
// (run on a node, timed frame by frame), and a piece placed on a cell whose clear is still
// running keeps its colour when that animation ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/node.h"
#include "scenes/clear_effects.h"
#include "tests/engine/engine_fixture.h"
#include "tests/scenes/game_test_support.h"

using namespace game_test;
using nlohmann::json;

namespace {

class ClearStyleTest : public EngineTest {};

}  // namespace

TEST_F(ClearStyleTest, ACellOfAClearAnimatesByTheSizeOfTheClear) {
  struct Case {
    std::uint32_t n;
    float soundAt;  // order 3 x the stagger
    bool spins;     // turns while it shrinks and is hidden after
    float restore;  // handed to the finish
  } cases[] = {
      {1, 0.09f, false, 0.25f}, {2, 0.09f, false, 0.15f}, {3, 0.09f, false, 0.15f},
      {4, 0.06f, true, 0.15f},  {5, 0.06f, true, 0.15f},  {27, 0.06f, true, 0.15f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    engine::Node* cell = scene()->addChild(std::make_unique<engine::Node>());
    float soundTime = -1, restore = -1, spun = 0;
    cell->runAction(clear_effects::comboCellSequence(
        c.n, 3, [&] { soundTime = static_cast<float>(director().getTotalTime()); }, [&](float d) { restore = d; }));
    const double start = director().getTotalTime();
    for (int frame = 0; frame < 60 && restore < 0; ++frame) {
      step(1);
      spun = std::max(spun, std::fabs(cell->getRotation()));
    }
    EXPECT_NEAR(soundTime - start, c.soundAt, 1.0 / 60 + 1e-4);
    EXPECT_FLOAT_EQ(restore, c.restore);
    EXPECT_EQ(spun > 90, c.spins);
    EXPECT_EQ(cell->isVisible(), !c.spins);
    EXPECT_LT(cell->getScaleX(), 0.35f);
    cell->removeFromParent();
    step(1);
  }
}

TEST(ClearingCellTest, APiecePlacedOnACellStillClearingKeepsItsColour) {
  HeadlessRun run;
  BoardText board = kEmptyBoard;
  board[0] = "3........";  // keeps the board from emptying (no wow bonus)
  board[8] = "11111111.";
  plant(run, makeSave(board, {{{7, 2, true}, {0, 4, true}, {1, 5, true}}}), 0, 1000);
  // The single cell completes the bottom row; its right-hand cells shrink for about half a
  // second, and the square lands on two of them before they are done.
  ASSERT_EQ(run.run(kPrelude + dragTo(1, 0, 0, 8) + dragTo(0, 7, 0, 6) + dumpTo(run, "placed.json") + "wait 1\n"), 0)
      << run.stderrText();
  const BoardText expected = {"3........", ".........", ".........", ".........", ".........",
                              ".........", ".........", "......22.", "......22."};
  EXPECT_EQ(run.readDump("placed.json")["game"]["score"]["current"], 1 + 10 + 4) << "the square was not placed";
  EXPECT_EQ(boardText(run.lastDump()["game"]), text(expected));
}
