#pragma once
// The tutorial's lesson as plain data: the two prepared boards, the three pieces each step
// offers (only one of them draggable), the one cell it must land on and what follows a clear.
// What a drop completes is the game's own clearing rule (core::planClear).
#include <array>
#include <cstdint>

#include "core/board.h"
#include "core/geometry.h"
#include "core/point.h"

namespace core::tutorial {

inline constexpr int kFirstStep = 1;
inline constexpr int kLastStep = 2;
// The step after the last one: the celebration.
inline constexpr int kDoneStep = 3;
// A drawn colour index is taken from 0..kRandomColourMax inclusive.
inline constexpr int kRandomColourMax = 6;
inline constexpr int kRandomColour = -1;

// -1 empty, 0..8 a filled cell of that colour index; indexed [row][column], row 0 at the bottom.
using BoardValues = std::array<std::array<std::int8_t, kBoardSide>, kBoardSide>;

struct PiecePlan {
  int shape = 0;
  int colour = kRandomColour;  // kRandomColour: drawn when the step is staged
  bool active = false;
};

struct StepPlan {
  std::array<PiecePlan, kTraySlots> pieces;
  int activeSlot = 0;
  Cell target;          // the one cell the active piece's mask origin may land on
  Point overlayOffset;  // hint image, from the target cell's corner
  Point pointerOffset;  // pointer's end, from the target cell's corner
  // Pause between a clearing drop and the next step.
  float nextStepDelay = 0;
};

// Step 1 or 2; anything else is a broken invariant (asserted) and gives step 1.
const StepPlan& stepPlan(int step);
const BoardValues& stepBoard(int step);
// The fill flags of a step's board before the drop.
BoardStates stepFlags(int step);

}  // namespace core::tutorial
