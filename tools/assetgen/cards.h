#pragma once
// The one-off pictures: the "no more moves" card, the sparkle, the tutorial's pointing hand and
// its two hint overlays.
#include <utility>
#include <vector>

#include "tools/assetgen/canvas.h"

namespace assetgen {

class Fonts;

Canvas drawNoMovesCard(const Fonts& fonts);  // popup_nomoves.png
Canvas drawSparkle();                        // plus.png
Canvas drawPointer();                        // point.png, fingertip at anchor (0.228, 0.944)

// A hint overlay: the cells (row, column; row 0 at the bottom) of the piece, drawn at the
// board's cell size as seen in the image (110 px), with margins that make the given placement
// offset (in design units, at board scale) line its cells up with the board's.
struct HintLayout {
  std::vector<std::pair<int, int>> cells;
  double offsetX = 0, offsetY = 0;  // design units, negative: the image starts left/below the cell
  Rgba color;
};
Canvas drawTutorialHint(const HintLayout& layout);
HintLayout tutorialHintStep1();  // tutorial_2.png
HintLayout tutorialHintStep2();  // tutorial_3.png
// The pixel margins left and below the first cell, for a layout.
std::pair<int, int> hintMargins(const HintLayout& layout);

}  // namespace assetgen
