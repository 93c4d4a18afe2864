/*
 * Turns the visible size into board and tray positions, and turns points back into cells or slots.
 * Both directions share one pitch, so a point made by cellPosition finds its own cell again when
 * the lookup gets the same origin. Nothing is stored here; callers pass the origin and slot
 * positions in each time.
 */
#include "core/geometry.h"

namespace core {

Point boardOrigin(float visibleWidth, float visibleHeight, bool tallScreen) {
  const float bottom = tallScreen ? kBoardBottomOffsetTall : kBoardBottomOffset;
  // A 720 x 1280 area puts the corner at (99, 440), or at (99, 452) on a tall screen.
  return {visibleWidth / 2 - kBoardHalfWidth, visibleHeight / 2 - bottom};
}

Point cellPosition(Point origin, int row, int col) {
  return {origin.x + kCellPitch * static_cast<float>(col), origin.y + kCellPitch * static_cast<float>(row)};
}

BoardRect boardRect(Point origin) {
  // Conversion to an integer truncates toward zero, as the scene's own rectangle does.
  return {static_cast<std::int32_t>(origin.x), static_cast<std::int32_t>(origin.y),
          static_cast<std::int32_t>(origin.x + kBoardExtent), static_cast<std::int32_t>(origin.y + kBoardExtent)};
}

std::optional<Cell> getIndexFromPosition(Point point, float x0, float y0) {
  for (int row = 0; row < kBoardSide; ++row) {
    const float py = y0 + kCellPitch * static_cast<float>(row);
    // Neighbouring windows meet without a gap: with y0 = 100, row 0 takes 71 to 129 and row 1
    // takes 129 to 187. The negated form also skips a NaN coordinate.
    if (!(point.y >= py - kCellSnapWindow && point.y <= py + kCellSnapWindow)) continue;
    for (int col = 0; col < kBoardSide; ++col) {
      const float px = x0 + kCellPitch * static_cast<float>(col);
      if (point.x >= px - kCellSnapWindow && point.x <= px + kCellSnapWindow) return Cell{row, col};
    }
  }
  return std::nullopt;
}

Point trayHomePosition(int slot, float visibleWidth, float visibleHeight, bool tablet) {
  const float raise = tablet ? kTrayRaiseTablet : kTrayRaisePhone;
  // Subtracting 1 centres the middle slot: a width of 720 gives x = 140, 360 and 580.
  return {visibleWidth / 2 + kTraySlotSpacing * static_cast<float>(slot - 1),
          visibleHeight / 2 - kTrayOffsetBelowCentre - raise};
}

int touchChecking(Point point, const std::array<Point, kTraySlots>& slotPositions,
                  const std::array<bool, kTraySlots>& slotVisible) {
  for (int k = 0; k < kTraySlots; ++k) {
    const Point p = slotPositions[static_cast<std::size_t>(k)];
    const bool inside = point.x >= p.x - kTouchHalfWidth && point.x <= p.x + kTouchHalfWidth &&
                        point.y >= p.y - kTouchHalfHeight && point.y <= p.y + kTouchHalfHeight;
    // A hidden slot does not end the search, so a visible one whose rectangle overlaps it can
    // still be picked.
    if (inside && slotVisible[static_cast<std::size_t>(k)]) return k;
  }
  return kNoSlot;
}

Point dropPoint(Point nodePosition, float anchorX) {
  // An anchorX of 0.3, from a piece three cells wide, moves the point 87 units left, which is one
  // and a half pitches.
  return {nodePosition.x - anchorX * kDropAnchorFactor, nodePosition.y};
}

}  // namespace core
