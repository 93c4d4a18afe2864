#pragma once
// Where the board and the tray sit on screen, as pure functions of the visible size and the
// layout flags, and the mapping from a touch or drop point to a tray slot or a board cell.
// All values are design units with y growing upward.
#include <array>
#include <cstdint>
#include <optional>

#include "core/board.h"
#include "core/point.h"

namespace core {

inline constexpr float kCellPitch = 58.0f;
// The cell sprite is 55 units wide; this scale makes it fill the 58-unit pitch.
inline constexpr float kCellSpriteScale = 58.0f / 55.0f;
inline constexpr float kBoardHalfWidth = 261.0f;  // 4.5 pitches
inline constexpr float kBoardBottomOffset = 200.0f;
inline constexpr float kBoardBottomOffsetTall = 188.0f;
inline constexpr float kBoardExtent = kCellPitch * kBoardSide;  // 522
// Half the pitch: the window around each cell corner that the lookup accepts.
inline constexpr float kCellSnapWindow = 29.0f;

inline constexpr float kTraySlotSpacing = 220.0f;
inline constexpr float kTrayOffsetBelowCentre = 380.0f;
inline constexpr float kTrayRaisePhone = 10.0f;
inline constexpr float kTrayRaiseTablet = -10.0f;
inline constexpr float kTrayPieceScale = 0.55f;
// Pick-up scale that makes tray squares board-sized, kept as the single-precision 1/0.55.
inline constexpr float kDragScale = 1.8181817f;
// How far above the finger a picked-up piece is lifted.
inline constexpr float kDragLift = 100.0f;
inline constexpr float kTouchHalfWidth = 100.0f;
inline constexpr float kTouchHalfHeight = 140.0f;
// Drop point = node x - anchor x * this: the anchor's distance from the piece's left edge at
// drag scale, rounded up so the point sits just left of mask cell (0, 0).
inline constexpr float kDropAnchorFactor = 290.0f;

inline constexpr int kTraySlots = 3;
inline constexpr int kNoSlot = 3;

// Board rectangle kept by the game scene, truncated toward zero.
struct BoardRect {
  std::int32_t minX = 0;
  std::int32_t minY = 0;
  std::int32_t maxX = 0;
  std::int32_t maxY = 0;
  friend bool operator==(const BoardRect&, const BoardRect&) = default;
};

// Lower-left corner of the board: (W/2 - 261, H/2 - 200), or H/2 - 188 on a tall screen.
Point boardOrigin(float visibleWidth, float visibleHeight, bool tallScreen);
// Lower-left corner (and sprite position) of cell (row, col).
Point cellPosition(Point origin, int row, int col);
BoardRect boardRect(Point origin);

// The cell whose corner lies within 29 units of the point on both axes; rows are tried bottom
// up, columns left to right, and the first match wins (so a half-way point goes low and left).
std::optional<Cell> getIndexFromPosition(Point point, float x0, float y0);

// Home position of tray slot 0..2: (W/2 + 220(k-1), H/2 - 380 - u), u = 10 on phones, -10 on tablets.
Point trayHomePosition(int slot, float visibleWidth, float visibleHeight, bool tablet);

// The first visible slot (0, 1, 2 in order) whose 200 x 280 rectangle centred on its node
// position contains the point, edges included; kNoSlot (3) when none.
int touchChecking(Point point, const std::array<Point, kTraySlots>& slotPositions,
                  const std::array<bool, kTraySlots>& slotVisible);

// The point mapped to a board cell when a dragged piece is let go: (x - anchorX * 290, y),
// anchorX being the tray node's anchor (half of Hinh2::getBlockAnchorPoint().x).
Point dropPoint(Point nodePosition, float anchorX);

}  // namespace core
