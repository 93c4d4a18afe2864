#include "tools/assetgen/app_icons.h"

#include <cmath>
#include <iterator>
#include <map>
#include <stdexcept>

#include "core/palette.h"

namespace assetgen {

namespace {

// Fractions of the icon's side, so every size is the same picture.
constexpr double kTileInset = 0.02;        // the rounded tile's margin (any-purpose icons)
constexpr double kTileRadius = 0.22;       // its corners, like a launcher's rounded square
constexpr double kZoneSide = 0.70;         // the 3 x 3 zone on the rounded tile
constexpr double kFaviconZoneSide = 0.80;  // a tab shows the favicon at 16 px: the cells come first
// 0.8 / sqrt(2) = 0.566 is the largest square inside the safe circle; a little less leaves air.
constexpr double kMaskableZoneSide = 0.52;
// Fractions of a cell's pitch and side.
constexpr double kCellGap = 0.07;
constexpr double kCellRadius = 0.20;
constexpr double kCellLip = 0.12;  // the darker band under the face, as on the board's squares
constexpr double kLipShade = 0.80;

constexpr int kAnySize = 192, kLargeSize = 512, kFaviconSize = 32;

// The zone, top row first: a palette index per cell, -1 for an empty cell. Four pieces lie in
// it: a blue bar, a yellow and a green upright bar and a pink single, so the grid reads as the
// board and the colours as its blocks.
constexpr int kZone[3][3] = {{0, 0, -1}, {-1, 2, 5}, {1, 2, 5}};

Rgba toRgba(core::Rgb c) { return rgb255(c.r, c.g, c.b); }
Rgba background() {
  const core::Rgba c = core::getColorBackground(core::kThemeDay);
  return rgb255(c.r, c.g, c.b);
}
// An empty cell takes the lighter zone shade of the day board.
Rgba emptyCell() { return toRgba(core::getZoneColor(core::kThemeDay, 4, 4, false)); }

// One cell: a face over a darker lip, as the game's tinted squares look.
void drawCellAt(cairo_t* cr, double x, double y, double side, Rgba face) {
  const double r = side * kCellRadius;
  roundedRect(cr, x, y, side, side, r);
  setColor(cr, shade(face, kLipShade));
  cairo_fill(cr);
  roundedRect(cr, x, y, side, side * (1 - kCellLip), r);
  setColor(cr, face);
  cairo_fill(cr);
}

void drawZone(cairo_t* cr, double size, double zoneSide) {
  const double pitch = size * zoneSide / 3;
  const double side = pitch * (1 - kCellGap);
  const double left = (size - 3 * pitch) / 2 + (pitch - side) / 2;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const int index = kZone[row][col];
      drawCellAt(cr, left + col * pitch, left + row * pitch, side,
                 index < 0 ? emptyCell() : toRgba(core::kBlockPalette[static_cast<size_t>(index)]));
    }
}

Canvas drawTileIcon(int size, double zoneSide) {
  Canvas c(size, size);
  const double inset = size * kTileInset;
  roundedRect(c.cr(), inset, inset, size - 2 * inset, size - 2 * inset, size * kTileRadius);
  setColor(c.cr(), background());
  cairo_fill(c.cr());
  drawZone(c.cr(), size, zoneSide);
  return c;
}

// A launcher cuts its own shape out of it, so the background reaches every edge.
Canvas drawMaskableIcon(int size) {
  Canvas c(size, size);
  setColor(c.cr(), background());
  cairo_paint(c.cr());
  drawZone(c.cr(), size, kMaskableZoneSide);
  return c;
}

}  // namespace

std::vector<AppIcon> drawAppIcons() {
  std::vector<AppIcon> icons;
  icons.push_back({"icon-192.png", drawTileIcon(kAnySize, kZoneSide)});
  icons.push_back({"icon-512.png", drawTileIcon(kLargeSize, kZoneSide)});
  icons.push_back({"icon-maskable-512.png", drawMaskableIcon(kLargeSize)});
  icons.push_back({"favicon.png", drawTileIcon(kFaviconSize, kFaviconZoneSide)});
  return icons;
}

std::vector<AppIcon> drawDesktopIcons() {
  std::vector<AppIcon> icons;
  for (const int size : kDesktopIconSizes) {
    const std::string side = std::to_string(size);
    icons.push_back({side + "x" + side + "/apps/" + kDesktopIconName + ".png",
                     drawTileIcon(size, size <= kFaviconSize ? kFaviconZoneSide : kZoneSide)});
  }
  return icons;
}

void checkDesktopIcons(const std::vector<AppIcon>& icons) {
  if (icons.size() != std::size(kDesktopIconSizes))
    throw std::runtime_error("the desktop icons are not the expected set");
  for (const AppIcon& icon : icons) {
    const Canvas& c = icon.canvas;
    const std::string side = std::to_string(c.width());
    if (c.width() != c.height() || icon.file.rfind(side + "x" + side + "/", 0) != 0)
      throw std::runtime_error(icon.file + " is not the size its folder names");
    if (c.isBlank()) throw std::runtime_error(icon.file + " is blank");
    if (c.pixel(0, 0).a != 0) throw std::runtime_error(icon.file + " has no rounded corners");
  }
}

void checkAppIcons(const std::vector<AppIcon>& icons) {
  const std::map<std::string, int> sizes{{"icon-192.png", kAnySize},
                                         {"icon-512.png", kLargeSize},
                                         {"icon-maskable-512.png", kLargeSize},
                                         {"favicon.png", kFaviconSize}};
  if (icons.size() != sizes.size()) throw std::runtime_error("the app icons are not the expected set");
  const Rgba bg = background();
  const Pixel bgPixel{static_cast<std::uint8_t>(std::lround(bg.r * 255)),
                      static_cast<std::uint8_t>(std::lround(bg.g * 255)),
                      static_cast<std::uint8_t>(std::lround(bg.b * 255)), 255};
  for (const AppIcon& icon : icons) {
    const auto expected = sizes.find(icon.file);
    const Canvas& c = icon.canvas;
    if (expected == sizes.end() || c.width() != expected->second || c.height() != expected->second)
      throw std::runtime_error(icon.file + " is not the size the manifest names");
    if (c.isBlank()) throw std::runtime_error(icon.file + " is blank");
    if (icon.file.find("maskable") == std::string::npos) {
      // The rounded tile leaves its corners clear.
      if (c.pixel(0, 0).a != 0) throw std::runtime_error(icon.file + " has no rounded corners");
      continue;
    }
    const double centre = c.width() / 2.0, safe = c.width() * kMaskableSafeDiameter / 2;
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x) {
        const Pixel p = c.pixel(x, y);
        if (p.a != 255) throw std::runtime_error(icon.file + " is not opaque");
        // Pixel centres outside the circle a mask always keeps show the background alone.
        if (std::hypot(x + 0.5 - centre, y + 0.5 - centre) > safe && !(p == bgPixel))
          throw std::runtime_error(icon.file + " draws outside the maskable safe zone");
      }
  }
}

}  // namespace assetgen
