#include "core/game_model.h"

#include <gtest/gtest.h>

#include "core/game_over.h"

namespace {

using core::GameModel;

// A model continued from a board drawn as text (top row first, '#' filled in colour 3) with
// the given tray of (shape, colour) pieces, all still in the tray.
GameModel continued(const std::array<const char*, 9>& rows, std::array<std::pair<int, int>, 3> tray, int score = 0) {
  core::SavedGame saved;
  for (int line = 0; line < 9; ++line)
    for (int col = 0; col < 9; ++col)
      saved.cells[8 - line][col] = rows[line][col] == '#' ? core::SavedCell{1, 3} : core::SavedCell{0, -1};
  for (int k = 0; k < 3; ++k) saved.tray[k] = {tray[k].first, tray[k].second, true};
  return GameModel(saved, score, core::DealStream(9));
}

// The bottom row full but for its last three cells, and one cell at the top left (so that a
// clear of the row leaves the board not empty).
const std::array<const char*, 9> kRowAlmostFull = {"#........", ".........", ".........", ".........", ".........",
                                                   ".........", ".........", ".........", "######..."};

TEST(GameModel, ANewGameDealsItsTrayFromTheStream) {
  core::DealStream reference(42);
  GameModel game{core::DealStream(42)};
  for (int k = 0; k < 3; ++k) {
    const int shape = reference.next() % 16;
    const int colour = reference.next() % 9;
    EXPECT_EQ(game.tray()[k].piece.getShapeIndex(), shape);
    EXPECT_EQ(game.tray()[k].piece.getColorIndex(), colour);
    EXPECT_TRUE(game.tray()[k].inTray);
  }
  EXPECT_EQ(game.deal().drawn(), 6u);
  EXPECT_EQ(game.score(), 0);
  EXPECT_FALSE(game.isOver());
}

TEST(GameModel, RefusedDropsChangeNothing) {
  struct Case {
    const char* what;
    int slot, row, col;
  };
  // Slot 0: a bar of three (shape 2) across; slot 1 a single cell, already used below.
  const Case cases[] = {{"a slot past the tray", 3, 0, 0},  {"a negative slot", -1, 0, 0},
                        {"off the board's right", 0, 0, 7}, {"off the board's top", 0, 9, 0},
                        {"a negative row", 0, -1, 0},       {"onto filled cells", 0, 0, 4},
                        {"a slot already placed", 1, 5, 5}};
  for (const Case& c : cases) {
    GameModel game = continued(kRowAlmostFull, {{{2, 1}, {0, 2}, {0, 4}}}, 7);
    ASSERT_TRUE(game.place(1, 4, 4).placed);
    const core::SavedGame before = game.toSaved();
    const int score = game.score();
    const core::Placement p = game.place(c.slot, c.row, c.col);
    EXPECT_FALSE(p.placed) << c.what;
    EXPECT_TRUE(p.filled.empty()) << c.what;
    EXPECT_EQ(game.toSaved(), before) << c.what;
    EXPECT_EQ(game.score(), score) << c.what;
  }
}

TEST(GameModel, APlacementThatCompletesARowClearsItAndScores) {
  GameModel game = continued(kRowAlmostFull, {{{2, 1}, {0, 2}, {0, 4}}}, 5);
  const core::Placement p = game.place(0, 0, 6);
  ASSERT_TRUE(p.placed);
  EXPECT_EQ(p.filled, (std::vector<core::Cell>{{0, 6}, {0, 7}, {0, 8}}));
  EXPECT_EQ(p.cellPoints, 3);
  EXPECT_EQ(p.clear.fullRows, std::vector<int>{0});
  EXPECT_EQ(p.clear.clearPoints, 10);
  EXPECT_EQ(p.points, 13);
  EXPECT_EQ(game.score(), 18);
  EXPECT_FALSE(p.dealt);
  for (int c = 0; c < 9; ++c) {
    EXPECT_EQ(game.states()[0][c], 0);
    EXPECT_EQ(game.cellColor(0, c), -1) << "a cleared cell keeps no colour";
  }
}

TEST(GameModel, ThePlacedPieceLeavesItsColourAndTheLastPieceBringsANewTrayBeforeTheClear) {
  GameModel game = continued(kRowAlmostFull, {{{0, 2}, {0, 4}, {2, 6}}});
  ASSERT_TRUE(game.place(0, 5, 5).placed);
  EXPECT_EQ(game.cellColor(5, 5), 2);
  ASSERT_TRUE(game.place(1, 6, 6).placed);
  const std::uint64_t drawnBefore = game.deal().drawn();
  // The last piece completes the bottom row: the tray is dealt and the row cleared in one drop.
  const core::Placement last = game.place(2, 0, 6);
  ASSERT_TRUE(last.placed);
  EXPECT_TRUE(last.dealt);
  EXPECT_EQ(game.deal().drawn(), drawnBefore + 6);
  EXPECT_EQ(last.clear.fullRows, std::vector<int>{0});
  for (const core::ModelSlot& slot : game.tray()) EXPECT_TRUE(slot.inTray);
}

TEST(GameModel, TheGameEndsWhenNoPieceLeftFits) {
  // Every third cell on the diagonals is free: no two free cells touch, and every row, column
  // and zone keeps three, so a single cell fits and completes nothing, and a bar of two never fits.
  const std::array<const char*, 9> diagonals = {"#.##.##.#", ".##.##.##", "##.##.##.", "#.##.##.#", ".##.##.##",
                                                "##.##.##.", "#.##.##.#", ".##.##.##", "##.##.##."};
  GameModel game = continued(diagonals, {{{0, 1}, {1, 2}, {4, 3}}});
  EXPECT_FALSE(game.isOver());
  EXPECT_FALSE(game.fits(1, 0, 2));
  const core::Placement p = game.place(0, 0, 2);
  ASSERT_TRUE(p.placed);
  EXPECT_TRUE(p.clear.steps.empty());
  EXPECT_TRUE(p.gameOver);
  EXPECT_TRUE(game.isOver());
}

TEST(GameModel, ASavedGameRoundTrips) {
  GameModel game{core::DealStream(2027)};
  ASSERT_TRUE(game.place(0, 0, 0).placed);
  const core::SavedGame saved = game.toSaved();
  const GameModel again(saved, game.score(), game.deal());
  EXPECT_EQ(again.toSaved(), saved);
  EXPECT_EQ(again.score(), game.score());
  std::optional<core::SavedGame> decoded = core::decodeSavedGame(core::encodeSavedGame(saved));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, saved);
}

}  // namespace

namespace {

TEST(GameModel, ANewGameRecordsItsDropsAndAContinuedOneAdoptsOnlyTheRecordItCameFrom) {
  core::DealStream deal(606);
  deal.skip(12);
  GameModel game(deal);
  for (int k = 0; k < 3; ++k) {
    const auto at = core::findFirstFit(game.states(), game.tray()[k].piece.mask());
    ASSERT_TRUE(at.has_value());
    ASSERT_TRUE(game.place(k, at->row, at->col).placed);
  }
  EXPECT_FALSE(game.place(0, 0, 0).placed);  // a refused drop is no part of the record
  ASSERT_TRUE(game.record().has_value());
  const core::GameRecord record = *game.record();
  EXPECT_EQ(record.seed, 606u);
  EXPECT_EQ(record.startDrawn, 12u);
  EXPECT_EQ(record.drops.size(), 3u);

  // Continued from its saved form: no record until it is given the one it came from.
  GameModel continued(game.toSaved(), game.score(), game.deal());
  EXPECT_FALSE(continued.record().has_value());
  core::GameRecord shorter = record;
  shorter.drops.pop_back();
  GameModel wrongScore(game.toSaved(), game.score() + 1, game.deal());
  core::DealStream elsewhere(606);
  GameModel otherStream(game.toSaved(), game.score(), elsewhere);
  EXPECT_FALSE(continued.adoptRecord(shorter));
  EXPECT_FALSE(wrongScore.adoptRecord(record));
  EXPECT_FALSE(otherStream.adoptRecord(record)) << "later deals would not come from the record's stream";
  EXPECT_FALSE(continued.record().has_value());
  EXPECT_TRUE(continued.adoptRecord(record));
  EXPECT_EQ(continued.record(), record);
}

}  // namespace
