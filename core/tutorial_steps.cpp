/*
 * Serves the tutorial's two prepared boards and step plans from constants, looked up by step
 * number through one shared index, so a step's plan, board and fill flags belong together.
 */
#include "core/tutorial_steps.h"

#include <cassert>

namespace core::tutorial {

namespace {

constexpr std::int8_t E = -1;

// Rows 4 and 5 and columns 4 and 5 lack just three cells, (4, 4), (4, 5) and (5, 5); emptying
// another cell of those lines would stop it from clearing.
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

// In rows 3 to 5 of columns 3 to 5 the gaps are (3, 3), (4, 3) and (5, 3) to (5, 5), the five
// cells the piece fills.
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

BoardStates stepFlags(int step) {
  const BoardValues& values = stepBoard(step);
  BoardStates flags{};
  // Colour 0 is a filled cell, so the test is >= 0 and not non-zero.
  for (int i = 0; i < kBoardSide; ++i)
    for (int j = 0; j < kBoardSide; ++j) flags[i][j] = values[i][j] >= 0 ? 1 : 0;
  return flags;
}

}  // namespace core::tutorial
