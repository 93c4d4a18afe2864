#include "tools/assetgen/blocks.h"

#include "tools/assetgen/art_sizes.h"

namespace assetgen {

namespace {
constexpr double kCellRadius = 15;  // px
constexpr double kCellLip = 8;      // px of darker lip under the face
constexpr double kCellRing = 5;     // px of the soft edge of the face
constexpr double kSquareLipGrey = 0.70;
constexpr double kBoardLipGrey = 0.80;
constexpr double kShapeRadius = 20;  // px; the panel is 72 px, so a third is 24 px
constexpr double kPopupRadius = 32;  // px; the panel is 120 px, a third 40 px: the arcs stay in the corners
constexpr double kPopupLip = 7;
}  // namespace

Canvas drawCell(double lip) {
  const int size = px(kCellUnits);
  const double m = px(kCellGapUnits);
  const double w = size - 2 * m;
  Canvas c(size, size);
  cairo_t* cr = c.cr();
  // The lip: the whole body, darker towards the bottom.
  roundedRect(cr, m, m, w, w, kCellRadius);
  cairo_pattern_t* side = cairo_pattern_create_linear(0, m, 0, m + w);
  cairo_pattern_add_color_stop_rgb(side, 0.0, lip + 0.12, lip + 0.12, lip + 0.12);
  cairo_pattern_add_color_stop_rgb(side, 1.0, lip, lip, lip);
  cairo_set_source(cr, side);
  cairo_fill(cr);
  cairo_pattern_destroy(side);
  // The face: a soft ring that fades into a white centre.
  const double fh = w - kCellLip;
  roundedRect(cr, m, m, w, fh, kCellRadius);
  cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
  cairo_fill(cr);
  roundedRect(cr, m + 2, m + 1.5, w - 4, fh - 3.5, kCellRadius - 2);
  cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
  cairo_fill(cr);
  roundedRect(cr, m + kCellRing, m + kCellRing - 1.5, w - 2 * kCellRing, fh - 2 * kCellRing + 1.5,
              kCellRadius - kCellRing + 1);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  return c;
}

PixelRect cellWhiteRect() {
  // Inside the white rounded rectangle, clear of its rounded corners.
  const int size = px(kCellUnits);
  const int m = px(kCellGapUnits);
  const int side = static_cast<int>(m + kCellRing + 6);
  return PixelRect{side, side - 2, size - side, static_cast<int>(size - m - kCellLip - kCellRing - 4)};
}

Canvas drawSquare() { return drawCell(kSquareLipGrey); }
Canvas drawSquareBoard() { return drawCell(kBoardLipGrey); }

Canvas drawShapePanel() {
  const int size = px(kShapePanelUnits);
  Canvas c(size, size);
  roundedRect(c.cr(), 0, 0, size, size, kShapeRadius);
  cairo_set_source_rgb(c.cr(), 1, 1, 1);
  cairo_fill(c.cr());
  return c;
}

Canvas drawPopupPanel() {
  const int size = px(kPopupPanelUnits);
  Canvas c(size, size);
  cairo_t* cr = c.cr();
  roundedRect(cr, 0, 0, size, size, kPopupRadius);
  cairo_set_source_rgb(cr, 0.78, 0.78, 0.78);
  cairo_fill(cr);
  roundedRect(cr, 0, 0, size, size - kPopupLip, kPopupRadius);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  return c;
}

}  // namespace assetgen
