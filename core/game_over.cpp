/*
 * Searches for a legal move by trying a piece's mask at board origins. The search stops at the
 * first fit, so the full 81 origins are tried only for a visible piece that fits nowhere.
 */
#include "core/game_over.h"

namespace core {

std::optional<Cell> findFirstFit(const BoardStates& board, const ShapeMask& mask) {
  for (int row = 0; row < kBoardSide; ++row) {
    for (int col = 0; col < kBoardSide; ++col) {
      if (isValidPosition(board, mask, row, col)) return Cell{row, col};
    }
  }
  return std::nullopt;
}

bool canSlotMove(const BoardStates& board, const TraySlot& slot) {
  // Visibility is tested first, so a hidden slot skips the board scan.
  return slot.visible && findFirstFit(board, slot.mask).has_value();
}

bool canAnySlotMove(const BoardStates& board, const std::array<TraySlot, kTraySlots>& tray) {
  for (const TraySlot& slot : tray) {
    if (canSlotMove(board, slot)) return true;
  }
  return false;
}

}  // namespace core
