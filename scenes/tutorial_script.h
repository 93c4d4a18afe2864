#pragma once
// The tutorial's lesson as plain data and rules: the two prepared boards, which pieces each step
// offers, where its board and tray sit, which drop it accepts and which units a drop completes.
// The tutorial screen asks these and animates the answers; nothing here draws.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/board.h"
#include "core/clearing.h"
#include "core/geometry.h"
#include "core/point.h"
#include "core/shape.h"

namespace tutorial {

inline constexpr int kSlots = 3;
inline constexpr int kFirstStep = 1;
inline constexpr int kLastStep = 2;
// The step after the last one: the celebration.
inline constexpr int kDoneStep = 3;
// A drawn colour index is taken from 0..kRandomColourMax inclusive.
inline constexpr int kRandomColourMax = 6;
inline constexpr int kRandomColour = -1;

// Board and tray geometry of the tutorial (its own numbers, not the game's).
inline constexpr float kCellPitch = 58.0f;
inline constexpr float kBoardHalfWidth = 261.0f;
inline constexpr float kBoardBelowCentre = 200.0f;
inline constexpr float kBoardBelowCentreTall = 188.0f;
inline constexpr float kTraySpacing = 220.0f;
inline constexpr float kTrayBelowCentre = 380.0f;
inline constexpr float kTrayOffsetPhone = 10.0f;
inline constexpr float kTrayOffsetTablet = -10.0f;
inline constexpr float kTrayOffsetTall = 40.0f;
// A drop point snaps to a cell corner within these distances.
inline constexpr float kSnapAcross = 26.5f;
inline constexpr float kSnapUpDown = 27.25f;
// How far past the board's edges a drop point may lie.
inline constexpr float kBoundLeft = 25.0f;
inline constexpr float kBoundRight = 35.0f;
inline constexpr float kBoundBottom = 25.0f;
inline constexpr float kBoundTop = 25.0f;
inline constexpr int kPointsPerUnit = 10;

// -1 empty, 0..8 a filled cell of that colour index; indexed [row][column], row 0 at the bottom.
using BoardValues = std::array<std::array<std::int8_t, core::kBoardSide>, core::kBoardSide>;

struct PiecePlan {
  int shape = 0;
  int colour = kRandomColour;  // kRandomColour: drawn when the step is staged
  bool active = false;
};

struct StepPlan {
  std::array<PiecePlan, kSlots> pieces;
  int activeSlot = 0;
  core::Cell target;             // the one cell the active piece's mask origin may land on
  core::Point overlayOffset;     // hint image, from the target cell's corner
  core::Point pointerOffset;     // pointer's end, from the target cell's corner
  // Pause between a clearing drop and the next step.
  float nextStepDelay = 0;
};

// Step 1 or 2; anything else is a broken invariant (asserted) and gives step 1.
const StepPlan& stepPlan(int step);
const BoardValues& stepBoard(int step);
// The fill flags of a step's board before the drop.
core::BoardStates stepFlags(int step);

struct Geometry {
  core::Point origin;                       // lower-left corner of cell (0, 0)
  core::BoardRect bounds;                   // truncated corners of the board
  std::array<core::Point, kSlots> homes;    // tray slot resting places
};

Geometry makeGeometry(float visibleWidth, float visibleHeight, bool tablet, bool tallScreen);
core::Point cellCorner(const Geometry& g, int row, int col);

// The first cell (rows bottom up, columns left to right) whose corner lies within the snap
// distances of the point.
std::optional<core::Cell> findCell(const Geometry& g, core::Point point);

// Whether a drop of `mask` at `point` is accepted in `step`: it must snap to the step's target
// cell, lie within the board's bounds and fit. Gives the cell on success.
std::optional<core::Cell> acceptDrop(const Geometry& g, const core::BoardStates& flags,
                                     const core::ShapeMask& mask, int step, core::Point point);

struct FullUnits {
  std::vector<core::ZoneIndex> zones;  // zone row outer, zone column inner
  std::vector<int> rows;
  std::vector<int> columns;
  int tally = 0;                       // 10 a unit; only tells whether anything cleared
};
FullUnits findFullUnits(const core::BoardStates& flags);

}  // namespace tutorial
