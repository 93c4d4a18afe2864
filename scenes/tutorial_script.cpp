/*
 * Holds the two prepared boards and their step plans, and works out where things sit, which drop
 * counts and what it completes. The geometry built for a screen size is handed back to the corner,
 * snap and drop functions, and the fill flags come from the caller. acceptDrop only tests a drop
 * and places nothing, so findFullUnits must be given flags that already include the dropped piece.
 */
#include "scenes/tutorial_script.h"

#include <cassert>
#include <cmath>
#include <cstdlib>

namespace tutorial {

namespace {

constexpr std::int8_t E = -1;

// Rows 4 and 5 and columns 4 and 5 lack only (4,4), (4,5) and (5,5), so filling those three gives
// a tally of 40.
constexpr BoardValues kStep1Board{{
    // row 0 (bottom) upward
    {E, E, E, E, 8, 8, E, E, E},
    {E, E, E, E, 8, 8, E, E, E},
    {E, E, E, E, 8, 8, E, E, E},
    {E, E, E, E, 8, 8, E, E, E},
    {2, 2, 3, 4, E, E, 1, 1, 1},
    {2, 2, 0, 4, 4, E, 1, 8, 8},
    {E, E, E, E, 2, 5, E, E, E},
    {E, E, E, E, 0, 5, E, E, E},
    {E, E, E, E, 7, 7, E, E, E},
}};

// The centre zone lacks (3,3), (4,3), (5,3), (5,4) and (5,5). Row 4 stays open at its ends and
// column 3 at row 8, so the tally is 10.
constexpr BoardValues kStep2Board{{
    {E, E, E, 0, 0, 7, E, E, E},
    {E, E, E, 0, E, E, E, E, E},
    {E, E, E, 6, 8, 7, E, E, E},
    {E, E, E, E, 8, 7, E, E, E},
    {E, 3, 3, E, 3, 3, 3, 3, E},
    {E, E, E, E, E, E, E, E, E},
    {E, E, E, 5, 5, 5, E, E, E},
    {E, E, E, 5, 5, 5, E, E, E},
    {E, E, E, E, E, E, E, E, E},
}};

// Step 1: a corner of three completes two rows and two columns. Step 2: a corner of five
// completes the centre zone.
const StepPlan kSteps[2] = {
    {{{{2, kRandomColour, false}, {6, kRandomColour, false}, {9, 5, true}}}, 2, {4, 4}, {-1, -2}, {0, 0}, 1.0f},
    {{{{14, 6, true}, {4, kRandomColour, false}, {12, kRandomColour, false}}}, 0, {3, 3}, {-5, -4}, {29, 29}, 0.15f},
};

int stepIndex(int step) {
  assert(step == 1 || step == 2);
  return step == 2 ? 1 : 0;
}

}  // namespace

const StepPlan& stepPlan(int step) { return kSteps[stepIndex(step)]; }

const BoardValues& stepBoard(int step) { return stepIndex(step) == 1 ? kStep2Board : kStep1Board; }

core::BoardStates stepFlags(int step) {
  const BoardValues& values = stepBoard(step);
  core::BoardStates flags{};
  // Colour 0 is a filled cell, so the test is >= 0, not non-zero.
  for (int i = 0; i < core::kBoardSide; ++i)
    for (int j = 0; j < core::kBoardSide; ++j) flags[i][j] = values[i][j] >= 0 ? 1 : 0;
  return flags;
}

Geometry makeGeometry(float w, float h, bool tablet, bool tallScreen) {
  Geometry g;
  // For 720 by 1280 on a phone the origin is (99, 440), the bounds run to (621, 962) and the tray
  // slots rest at x 140, 360 and 580, y 250.
  g.origin = {w / 2 - kBoardHalfWidth, h / 2 - (tallScreen ? kBoardBelowCentreTall : kBoardBelowCentre)};
  const float extent = kCellPitch * core::kBoardSide;
  g.bounds = {static_cast<std::int32_t>(std::trunc(g.origin.x)), static_cast<std::int32_t>(std::trunc(g.origin.y)),
              static_cast<std::int32_t>(std::trunc(g.origin.x + extent)),
              static_cast<std::int32_t>(std::trunc(g.origin.y + extent))};
  // A tall screen takes precedence over the tablet flag.
  const float k = tallScreen ? kTrayOffsetTall : (tablet ? kTrayOffsetTablet : kTrayOffsetPhone);
  for (int slot = 0; slot < kSlots; ++slot)
    g.homes[slot] = {w / 2 + kTraySpacing * static_cast<float>(slot - 1), h / 2 - kTrayBelowCentre - k};
  return g;
}

core::Point cellCorner(const Geometry& g, int row, int col) {
  return {g.origin.x + kCellPitch * static_cast<float>(col), g.origin.y + kCellPitch * static_cast<float>(row)};
}

std::optional<core::Cell> findCell(const Geometry& g, core::Point p) {
  for (int row = 0; row < core::kBoardSide; ++row)
    for (int col = 0; col < core::kBoardSide; ++col) {
      const core::Point c = cellCorner(g, row, col);
      // Both distances are under half the 58 pitch, so no two cells can match one point; a point
      // midway between corners matches none.
      if (std::fabs(c.x - p.x) <= kSnapAcross && std::fabs(c.y - p.y) <= kSnapUpDown) return core::Cell{row, col};
    }
  return std::nullopt;
}

std::optional<core::Cell> acceptDrop(const Geometry& g, const core::BoardStates& flags, const core::ShapeMask& mask,
                                     int step, core::Point p) {
  const std::optional<core::Cell> cell = findCell(g, p);
  if (!cell) return std::nullopt;
  // The point is compared with lower-left cell corners, so the right and top limits lie inside the
  // board edge. With bounds 99 to 621, x may run from 74 to 586.
  const bool inBounds = p.x <= static_cast<float>(g.bounds.maxX) - kBoundRight &&
                        p.x >= static_cast<float>(g.bounds.minX) - kBoundLeft &&
                        p.y <= static_cast<float>(g.bounds.maxY) - kBoundTop &&
                        p.y >= static_cast<float>(g.bounds.minY) - kBoundBottom;
  if (!inBounds || !(*cell == stepPlan(step).target)) return std::nullopt;
  if (!core::isValidPosition(flags, mask, cell->row, cell->col)) return std::nullopt;
  return cell;
}

// The flags are only read, so a cell shared by a full row and a full column counts towards both.
FullUnits findFullUnits(const core::BoardStates& flags) {
  FullUnits units;
  for (int zr = 0; zr < core::kZoneSide; ++zr)
    for (int zc = 0; zc < core::kZoneSide; ++zc)
      if (core::isZoneFullfilled(flags, zr, zc)) {
        units.zones.push_back({zr, zc});
        units.tally += kPointsPerUnit;
      }
  for (int r = 0; r < core::kBoardSide; ++r) {
    bool full = true;
    for (int c = 0; c < core::kBoardSide; ++c) full = full && flags[r][c] != 0;
    if (full) {
      units.rows.push_back(r);
      units.tally += kPointsPerUnit;
    }
  }
  for (int c = 0; c < core::kBoardSide; ++c) {
    bool full = true;
    for (int r = 0; r < core::kBoardSide; ++r) full = full && flags[r][c] != 0;
    if (full) {
      units.columns.push_back(c);
      units.tally += kPointsPerUnit;
    }
  }
  return units;
}

}  // namespace tutorial
