#pragma once
// The white-based pieces the game tints: the cell squares and the two nine-slice panels.
#include "tools/assetgen/canvas.h"

namespace assetgen {

// A block cell: rounded, with a darker lip below a pure white face, so that a tint gives the
// cell colour over most of its area. `lip` is the grey of the lip (lower = stronger bevel).
Canvas drawCell(double lip);
Canvas drawSquare();       // square.png, the tray pieces
Canvas drawSquareBoard();  // square_board.png, the board cells (empty and filled)
// The part of a cell square that is pure white, in pixels (the face sits above the lip).
struct PixelRect {
  int x0, y0, x1, y1;  // half-open
};
PixelRect cellWhiteRect();

Canvas drawShapePanel();  // shape.png: flat rounded panel, corners inside the outer thirds
Canvas drawPopupPanel();  // popup.png: rounded card with a soft lip, corners inside the outer thirds

}  // namespace assetgen
