#pragma once
// Where a desktop window opens and how large it is, in the desktop's screen coordinates (on a
// high-density screen a window has more pixels than screen units).
#include <vector>

namespace engine {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct WindowPlacement {
  int x = 0, y = 0;  // the top-left corner of the window's content; unused while centred
  int width = 0, height = 0;
  bool centred = true;     // on the first display
  bool maximized = false;  // opens maximised; width and height are its size when restored
};

// Smallest side of a window worth opening: a remembered one smaller than this is not used.
inline constexpr int kMinWindowSide = 64;

// `wanted` made to fit the displays' usable areas (the desktop less its panels): it stays on
// the display that holds its centre, or is centred on the first display when none does (a
// display that has gone); one larger than that area is shrunk to fit, keeping its shape. A
// list without displays leaves it as it is.
WindowPlacement fitToDisplays(WindowPlacement wanted, const std::vector<ScreenRect>& usable);

}  // namespace engine
