// Cost of the puzzle rules that run on every release of a touch: the game-over scan on its
// worst case and one whole release (place, find and empty full units, score, game-over test);
// and a shared game's verification (`ninefold --verify`) beside the same game's drops through
// the raw rules, in placements per second.
#include <benchmark/benchmark.h>

#include <array>

#include "core/board.h"
#include "core/clearing.h"
#include "core/game_code.h"
#include "core/game_model.h"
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

// A whole game: each drop the first tray piece that fits, where it first fits.
core::GameRecord greedyGame(std::uint32_t seed) {
  core::GameRecord record{seed, 0, {}};
  core::GameModel game{core::DealStream(seed)};
  while (!game.isOver()) {
    for (int slot = 0; slot < core::kTraySlots; ++slot) {
      if (!game.tray()[static_cast<std::size_t>(slot)].inTray) continue;
      const auto at = core::findFirstFit(game.states(), game.tray()[static_cast<std::size_t>(slot)].piece.mask());
      if (!at) continue;
      game.place(slot, at->row, at->col);
      record.drops.push_back({slot, at->row, at->col});
      break;
    }
  }
  return record;
}

// The baseline: the game's drops through the rules' functions alone (place, clear, score, deal,
// game-over test), with no code to read and no model.
void BM_RawRulesGame(benchmark::State& state) {
  const core::GameRecord record = greedyGame(20270103u);
  for (auto _ : state) {
    core::DealStream deal(record.seed);
    core::BoardStates board = core::emptyBoard();
    std::array<core::Hinh2, core::kTraySlots> pieces;
    std::array<bool, core::kTraySlots> inTray{};
    const auto dealTray = [&] {
      for (int k = 0; k < core::kTraySlots; ++k) {
        pieces[static_cast<std::size_t>(k)].initShape(deal);
        inTray[static_cast<std::size_t>(k)] = true;
      }
    };
    dealTray();
    int score = 0;
    for (const core::Drop& d : record.drops) {
      const core::Hinh2& piece = pieces[static_cast<std::size_t>(d.slot)];
      score += static_cast<int>(core::placeShape(board, piece.mask(), d.row, d.col).size());
      inTray[static_cast<std::size_t>(d.slot)] = false;
      if (!inTray[0] && !inTray[1] && !inTray[2]) dealTray();
      const core::ClearPlan plan = core::planClear(board);
      board = plan.boardAfter;
      score += plan.clearPoints + (plan.praise == core::Praise::Wow ? core::kWowBonus : 0);
      std::array<core::TraySlot, core::kTraySlots> slots{};
      for (int k = 0; k < core::kTraySlots; ++k)
        slots[static_cast<std::size_t>(k)] = {pieces[static_cast<std::size_t>(k)].mask(),
                                              inTray[static_cast<std::size_t>(k)]};
      bool goesOn = core::canAnySlotMove(board, slots);
      benchmark::DoNotOptimize(goesOn);
    }
    benchmark::DoNotOptimize(score);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(record.drops.size()));
}
BENCHMARK(BM_RawRulesGame);

// What `ninefold --verify CODE` does: read the code, then play it on the model.
void BM_VerifyGameCode(benchmark::State& state) {
  const core::GameRecord record = greedyGame(20270103u);
  const std::string code = core::encodeGameCode(record);
  for (auto _ : state) {
    const core::GameVerdict verdict = core::verifyGame(*core::decodeGameCode(code));
    benchmark::DoNotOptimize(verdict.score);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(record.drops.size()));
  state.counters["drops"] = static_cast<double>(record.drops.size());
  state.counters["code_chars_per_drop"] = static_cast<double>(code.size()) / static_cast<double>(record.drops.size());
}
BENCHMARK(BM_VerifyGameCode);

}  // namespace
