#pragma once
// A saved game one move from a five-unit clear, for benchmarks that need the "wow" praise: the
// square in tray slot 0 dropped with its lower-left cell on (3, 3) completes it.
#include "core/saved_game.h"

namespace bench {

// Rows 3 and 4 and columns 3 and 4 each lack the 2 x 2 square at (3, 3); with (5, 5) filled the
// square also completes zone (1, 1): five units.
inline core::SavedGame fiveUnitBoard() {
  core::SavedGame save;
  for (int i = 0; i < 9; ++i) {
    if (i == 3 || i == 4) continue;
    for (int line : {3, 4}) {
      save.cells[line][i] = {1, i % 9};
      save.cells[i][line] = {1, (i + 4) % 9};
    }
  }
  save.cells[5][5] = {1, 6};
  save.cells[8][8] = {1, 7};
  save.tray = {{{7, 2, true}, {0, 4, true}, {1, 5, true}}};
  return save;
}

// The square's anchor factor: its node anchor x is 2 / 5 / 2.
inline constexpr float kSquareAnchorX = 0.2f;

}  // namespace bench
