/*
 * Picks the display that holds the window's centre, or the first one listed, shrinks the size to
 * fit it, and only then settles the position, since both centring and clamping work from the
 * shrunk size.
 */
#include "engine/window_placement.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Right and bottom edges count as outside, so a point on the border of two adjoining displays
// belongs to one of them.
bool holds(const ScreenRect& r, long x, long y) {
  return x >= r.x && y >= r.y && x < static_cast<long>(r.x) + r.width && y < static_cast<long>(r.y) + r.height;
}

}  // namespace

WindowPlacement fitToDisplays(WindowPlacement wanted, const std::vector<ScreenRect>& usable) {
  if (usable.empty()) return wanted;
  const ScreenRect* display = &usable.front();
  bool onDisplay = false;
  if (!wanted.centred) {
    const long cx = static_cast<long>(wanted.x) + wanted.width / 2,
               cy = static_cast<long>(wanted.y) + wanted.height / 2;
    for (const ScreenRect& r : usable)
      if (holds(r, cx, cy)) {
        display = &r;
        onDisplay = true;
        break;
      }
  }
  if (display->width <= 0 || display->height <= 0) return wanted;
  // One factor for both sides keeps the shape: 4000 x 1000 on a 2000 x 1500 display gives 0.5,
  // hence 2000 x 500.
  const double scale = std::min({1.0, static_cast<double>(display->width) / std::max(wanted.width, 1),
                                 static_cast<double>(display->height) / std::max(wanted.height, 1)});
  if (scale < 1.0) {
    // Rounding down keeps the size within the display, so the clamps below never get an upper
    // bound under their lower one.
    wanted.width = std::max(1, static_cast<int>(std::floor(wanted.width * scale)));
    wanted.height = std::max(1, static_cast<int>(std::floor(wanted.height * scale)));
  }
  if (!onDisplay) {
    wanted.centred = false;
    wanted.x = display->x + (display->width - wanted.width) / 2;
    wanted.y = display->y + (display->height - wanted.height) / 2;
  } else {
    // Wholly inside the display it is on.
    wanted.x = std::clamp(wanted.x, display->x, display->x + display->width - wanted.width);
    wanted.y = std::clamp(wanted.y, display->y, display->y + display->height - wanted.height);
  }
  return wanted;
}

}  // namespace engine
