#pragma once
// Where the tutorial's board and tray sit and which drop it accepts. The board is the game's
// (core/geometry.h); the tutorial differs only where its numbers below say so: a tray that
// sits lower on tall screens, smaller tray pieces with a shorter lift, a tighter cell snap,
// its own board margins, and a drop that must land on the step's one target cell.
#include <array>
#include <optional>

#include "core/board.h"
#include "core/geometry.h"
#include "core/point.h"
#include "core/shape.h"

namespace core::tutorial {

// On tall screens the tray is raised by this instead of the game's kTrayRaisePhone.
inline constexpr float kTrayRaiseTall = 40.0f;
// Tray pieces show at 0.6 of board size (the game's at kTrayPieceScale) and grow back to
// board size when picked up.
inline constexpr float kTrayPieceScale = 0.6f;
inline constexpr float kDragScale = 1.6666666f;
// A picked-up piece rides one pitch above the finger (the game's kDragLift).
inline constexpr float kDragLift = 58.0f;
// A drop point snaps to a cell corner within these distances (the game's kCellSnapWindow).
inline constexpr float kSnapAcross = 26.5f;
inline constexpr float kSnapUpDown = 27.25f;
// How far past the board's edges a drop point may lie.
inline constexpr float kBoundLeft = 25.0f;
inline constexpr float kBoundRight = 35.0f;
inline constexpr float kBoundBottom = 25.0f;
inline constexpr float kBoundTop = 25.0f;

struct Geometry {
  Point origin;                         // lower-left corner of cell (0, 0), as in the game
  BoardRect bounds;                     // truncated corners of the board, as in the game
  std::array<Point, kTraySlots> homes;  // tray slot resting places
};

Geometry makeGeometry(float visibleWidth, float visibleHeight, bool tablet, bool tallScreen);
Point cellCorner(const Geometry& g, int row, int col);

// Whether a touch lands on the piece resting or riding at piecePosition: the game's hit box.
bool touchesPiece(Point piecePosition, Point touch);

// The first cell (rows bottom up, columns left to right) whose corner lies within the snap
// distances of the point.
std::optional<Cell> findCell(const Geometry& g, Point point);

// Whether a drop of `mask` at `point` is accepted in `step`: it must snap to the step's target
// cell, lie within the board's bounds and fit. Gives the cell on success.
std::optional<Cell> acceptDrop(const Geometry& g, const BoardStates& flags, const ShapeMask& mask, int step,
                               Point point);

}  // namespace core::tutorial
