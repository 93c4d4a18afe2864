/*
 * Turns a board into a clearing plan without changing the board passed in. planClear tests zones,
 * rows and columns against that input, empties the full ones in a copy and records the animation
 * steps as it goes. The final count and the emptied copy then decide the points and the praise, so
 * both must be complete first. The word for a praise is drawn separately, from a random engine the
 * caller owns.
 */
#include "core/clearing.h"

#include "core/random_range.h"

namespace core {

namespace {

constexpr std::array<std::string_view, kPraiseWordCount> kPraiseWords{"cool", "great", "nice", "lovely"};

std::int32_t stateAt(const BoardStates& board, int row, int col) {
  return board[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

// Any non-zero state counts as filled, not just 1.
bool isRowFull(const BoardStates& board, int row) {
  for (int col = 0; col < kBoardSide; ++col) {
    if (stateAt(board, row, col) == 0) return false;
  }
  return true;
}

bool isColumnFull(const BoardStates& board, int col) {
  for (int row = 0; row < kBoardSide; ++row) {
    if (stateAt(board, row, col) == 0) return false;
  }
  return true;
}

}  // namespace

bool isZoneFullfilled(const BoardStates& board, int zoneRow, int zoneCol) {
  for (int r = zoneRow * kZoneSide; r < (zoneRow + 1) * kZoneSide; ++r) {
    for (int c = zoneCol * kZoneSide; c < (zoneCol + 1) * kZoneSide; ++c) {
      if (stateAt(board, r, c) == 0) return false;
    }
  }
  return true;
}

bool isBoardCleared(const BoardStates& board) {
  for (const auto& row : board) {
    for (std::int32_t state : row) {
      if (state != 0) return false;
    }
  }
  return true;
}

int clearPoints(std::uint32_t clearCount, int rowCount, int columnCount) {
  if (clearCount == 0) return 0;
  if (clearCount == 1) return kClearPointsPerUnit;
  // A row and a column together earn more than the same count without such a pair: one row, one
  // column and one zone give 10 * (3 - 1) = 20, three rows give 15.
  if (rowCount >= 1 && columnCount >= 1) {
    return kClearPointsPerUnit * static_cast<int>(clearCount - 1);
  }
  // Lines of one direction only (or with zones) earn half a unit less; single precision and
  // truncation toward zero give the published table (2 -> 5, 3 -> 15, ...).
  const float points = static_cast<float>(kClearPointsPerUnit) * (static_cast<float>(clearCount) - 1.5f);
  return static_cast<int>(points);
}

Praise decidePraise(std::uint32_t clearCount, bool boardCleared) {
  // Wow is tested first, so a single unit that empties the board earns it, though one unit
  // otherwise earns no praise. With no clear, an already empty board gets none.
  if (clearCount >= kWowClearCount || (clearCount >= 1 && boardCleared)) return Praise::Wow;
  if (clearCount >= 2) return Praise::Word;
  return Praise::None;
}

std::string_view praiseWord(int index) {
  if (index < 0 || index >= kPraiseWordCount) return kPraiseWords[0];
  return kPraiseWords[static_cast<std::size_t>(index)];
}

int pickPraiseWordIndex(std::mt19937& random) { return uniformInt(random, 0, kPraiseWordCount - 1); }

ClearPlan planClear(const BoardStates& board) {
  ClearPlan plan;
  plan.boardAfter = board;
  std::uint32_t n = 0;

  // Every unit is found on the board as it was, before anything is emptied, so overlapping
  // units each count once and each is emptied completely.
  for (int zr = 0; zr < kZoneSide; ++zr) {
    for (int zc = 0; zc < kZoneSide; ++zc) {
      if (isZoneFullfilled(board, zr, zc)) {
        plan.fullZones.push_back({zr, zc});
        ++n;
      }
    }
  }
  for (int row = 0; row < kBoardSide; ++row) {
    if (isRowFull(board, row)) {
      plan.fullRows.push_back(row);
      ++n;
      ++plan.rowCount;
    }
  }
  // Columns are animated as they are found, so each hands over the running count.
  for (int col = 0; col < kBoardSide; ++col) {
    if (!isColumnFull(board, col)) continue;
    // n already holds all full zones and rows here: with one zone, one row and two columns, the
    // column steps carry 3 and 4, while the row and zone steps below carry 4.
    ++n;
    ++plan.columnCount;
    plan.fullColumns.push_back(col);
    for (int row = 0; row < kBoardSide; ++row) {
      plan.steps.push_back({ClearKind::Column, n, row, col, true});
      plan.boardAfter[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = 0;
    }
  }
  for (int row : plan.fullRows) {
    for (int col = 0; col < kBoardSide; ++col) {
      plan.steps.push_back({ClearKind::Row, n, row, col, false});
      plan.boardAfter[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = 0;
    }
  }
  for (const ZoneIndex& zone : plan.fullZones) {
    // One step stands for the whole zone, so its nine cells are emptied in a loop of their own.
    plan.steps.push_back({ClearKind::Zone, n, zone.zoneRow, zone.zoneCol, false});
    for (int r = zone.zoneRow * kZoneSide; r < (zone.zoneRow + 1) * kZoneSide; ++r) {
      for (int c = zone.zoneCol * kZoneSide; c < (zone.zoneCol + 1) * kZoneSide; ++c) {
        plan.boardAfter[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = 0;
      }
    }
  }

  plan.clearCount = n;
  plan.clearPoints = clearPoints(n, plan.rowCount, plan.columnCount);
  // Must follow all three emptying passes, or cells still waiting to be emptied would hide a
  // cleared board.
  plan.boardCleared = isBoardCleared(plan.boardAfter);
  plan.praise = decidePraise(n, plan.boardCleared);
  return plan;
}

}  // namespace core
