#pragma once
// The game-over test: the game goes on while some piece still in the tray fits somewhere.
#include <array>
#include <optional>

#include "core/board.h"
#include "core/geometry.h"

namespace core {

struct TraySlot {
  ShapeMask mask{};
  bool visible = false;  // still in the tray; a placed (hidden) piece never counts
};

// The first origin, rows bottom up and columns left to right, at which the mask fits.
std::optional<Cell> findFirstFit(const BoardStates& board, const ShapeMask& mask);

// A slot can move when it is visible and its piece fits at some cell.
bool canSlotMove(const BoardStates& board, const TraySlot& slot);

// True when any of the three slots can move; false means the game is over.
bool canAnySlotMove(const BoardStates& board, const std::array<TraySlot, kTraySlots>& tray);

}  // namespace core
