// Cost of the puzzle rules that run on every release of a touch: the game-over scan on its
// worst case and one whole release (place, find and empty full units, score, game-over test).
#include <benchmark/benchmark.h>

#include <array>

#include "core/board.h"
#include "core/clearing.h"
#include "core/game_over.h"

namespace {

// Free cells all isolated: every origin has to be tried for every piece but the single cell.
core::BoardStates isolatedHolesBoard() {
  core::BoardStates board{};
  for (int r = 0; r < core::kBoardSide; ++r) {
    for (int c = 0; c < core::kBoardSide; ++c) {
      const bool hole = r % 2 == 0 && c % 2 == 0;
      board[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = hole ? 0 : 1;
    }
  }
  return board;
}

core::TraySlot visible(int shape) { return {core::shapeTable()[static_cast<std::size_t>(shape)], true}; }

void BM_GameOverWorstCase(benchmark::State& state) {
  const core::BoardStates board = isolatedHolesBoard();
  const std::array<core::TraySlot, core::kTraySlots> tray = {visible(15), visible(12), visible(7)};
  for (auto _ : state) {
    bool goesOn = core::canAnySlotMove(board, tray);
    benchmark::DoNotOptimize(goesOn);
  }
}
BENCHMARK(BM_GameOverWorstCase);

void BM_WholeRelease(benchmark::State& state) {
  // Row 4 and column 4 lack only (4, 4), zone (1, 1) lacks only (4, 4): a single cell there
  // clears a row, a column and a zone at once.
  core::BoardStates start{};
  for (int i = 0; i < core::kBoardSide; ++i) {
    start[4][static_cast<std::size_t>(i)] = 1;
    start[static_cast<std::size_t>(i)][4] = 1;
  }
  for (int r = 3; r < 6; ++r) {
    for (int c = 3; c < 6; ++c) start[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = 1;
  }
  start[4][4] = 0;
  start[0][0] = 1;
  start[8][7] = 1;
  const core::ShapeMask& single = core::shapeTable()[0];
  const std::array<core::TraySlot, core::kTraySlots> tray = {core::TraySlot{single, false}, visible(3), visible(14)};
  for (auto _ : state) {
    core::BoardStates board = start;
    const auto placed = core::placeShape(board, single, 4, 4);
    const core::ClearPlan plan = core::planClear(board);
    int points = static_cast<int>(placed.size()) + plan.clearPoints;
    if (plan.praise == core::Praise::Wow) points += core::kWowBonus;
    const bool goesOn = core::canAnySlotMove(plan.boardAfter, tray);
    benchmark::DoNotOptimize(points);
    benchmark::DoNotOptimize(goesOn);
  }
}
BENCHMARK(BM_WholeRelease);

}  // namespace
