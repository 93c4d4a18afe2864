#pragma once
// Sizes of the artwork, in design units (every image is drawn at kPixelsPerUnit pixels per unit).
// They follow from the screens that show them: a cell square is scaled by 58/55 to fill the
// board's 58-unit pitch; three menu buttons with 20-unit gaps, the game-over row at scale 0.75 and
// the pause menu's 2 x 2 grid at scale 1.1 must all fit a screen only 568 units wide.

namespace assetgen {

constexpr int kPixelsPerUnit = 2;
constexpr int px(double units) { return static_cast<int>(units * kPixelsPerUnit + 0.5); }

constexpr double kCellUnits = 55;          // square.png, square_board.png
constexpr double kCellGapUnits = 1.5;      // transparent rim on each side of a cell square
constexpr double kShapePanelUnits = 36;    // shape.png, a nine-slice panel
constexpr double kPopupPanelUnits = 60;    // popup.png, a nine-slice panel
constexpr double kPauseIconUnits = 40;     // btn_pause.png, at scale 1.5 its centre sits w/2 + 10 from the edge
constexpr double kThemeIconUnits = 48;     // icon_moon.png / icon_sun.png, shown at scale 1.25
constexpr double kSparkleUnits = 110;      // plus.png, shown at scale 0.1 to 0.3
constexpr double kPointerWidthUnits = 76;  // point.png
constexpr double kPointerHeightUnits = 95;
constexpr double kSmallButtonUnits = 130;   // menu row and game-over row buttons
constexpr double kGridButtonUnits = 180;    // pause menu buttons, shown at scale 1.1
constexpr double kReplayBigUnits = 180;     // game-over replay, pulses up to scale 1.34
constexpr double kNoMovesWidthUnits = 420;  // popup_nomoves.png, pops up to scale 1.318
constexpr double kNoMovesHeightUnits = 150;
constexpr double kPlayButtonUnits = 260;  // btn_play.png, pulses up to scale 1.1

// The board pitch and the scale at which board-sized images are shown.
constexpr double kBoardPitchUnits = 58;
constexpr double kBoardScale = kBoardPitchUnits / kCellUnits;

}  // namespace assetgen
