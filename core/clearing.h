#pragma once
// Clearing after a release: which rows, columns and zones are full, the exact order in which
// the scene starts their clear animations, the clear points and the praise that follows.
// The rules decide everything here as data; the scene only animates the plan.
#include <array>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "core/board.h"

namespace core {

inline constexpr int kClearPointsPerUnit = 10;
inline constexpr int kWowBonus = 100;
// A clear of this many units earns the "wow" praise even when the board is not emptied.
inline constexpr std::uint32_t kWowClearCount = 5;
inline constexpr int kPraiseWordCount = 4;

enum class ClearKind { Column, Row, Zone };

// One call the scene makes, in plan order: playAnimComboBlock(clearCount, row, col, sprite,
// isColumn) for Column and Row entries, playAnimDestroyZone(row, col) for a Zone entry, whose
// row and col are then the zone's row and column (0..2).
struct ClearStep {
  ClearKind kind = ClearKind::Row;
  std::uint32_t clearCount = 0;
  int row = 0;
  int col = 0;
  bool isColumn = false;
  friend bool operator==(const ClearStep&, const ClearStep&) = default;
};

enum class Praise { None, Word, Wow };

struct ZoneIndex {
  int zoneRow = 0;
  int zoneCol = 0;
  friend bool operator==(const ZoneIndex&, const ZoneIndex&) = default;
};

struct ClearPlan {
  // Columns (each column's nine cells bottom up, with the running count), then full rows in
  // increasing order (each row's nine cells, with the final count), then full zones in order.
  std::vector<ClearStep> steps;
  std::vector<ZoneIndex> fullZones;  // zone row outer, zone column inner
  std::vector<int> fullRows;
  std::vector<int> fullColumns;
  std::uint32_t clearCount = 0;  // n: every full unit once, also where units overlap
  int rowCount = 0;
  int columnCount = 0;
  int clearPoints = 0;        // before the wow bonus
  bool boardCleared = false;  // judged on the board after emptying
  Praise praise = Praise::None;
  BoardStates boardAfter{};
};

// All nine cells of zone (zoneRow, zoneCol) have a state other than 0.
bool isZoneFullfilled(const BoardStates& board, int zoneRow, int zoneCol);
// All 81 cells have state 0.
bool isBoardCleared(const BoardStates& board);

// 0 for n = 0, 10 for n = 1; for n >= 2, 10(n - 1) when at least one row and one column were
// cleared, else 10(n - 1.5) in single precision truncated toward zero.
int clearPoints(std::uint32_t clearCount, int rowCount, int columnCount);

// Wow for n >= 5 or for any clear that empties the board; a word for n = 2..4; else none.
Praise decidePraise(std::uint32_t clearCount, bool boardCleared);

// The four praise words by index 0..3 ("cool", "great", "nice", "lovely"); an index outside
// that range gives the first word.
std::string_view praiseWord(int index);
// Draws the word index uniformly in 0..3 from the shared random engine.
int pickPraiseWordIndex(std::mt19937& random);

// Finds the full units of the board and plans their clearing.
ClearPlan planClear(const BoardStates& board);

}  // namespace core
