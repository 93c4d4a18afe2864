/*
 * Draws the one-off pictures with cairo, each on a Canvas returned to the caller. They share one
 * method: shapes are built as paths on a canvas, a blurred copy of a silhouette serves as shadow
 * or glow, and that blur is laid down before the sharp picture so it stays underneath. The path
 * helpers only add to the current path, so a fill or stroke has to finish one shape before an
 * unrelated one begins. For the tutorial, a HintLayout goes through hintMargins, which decides
 * both the image size and where the cells sit in it.
 */
#include "tools/assetgen/cards.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/assetgen/art_sizes.h"
#include "tools/assetgen/fonts.h"
#include "tools/assetgen/glyphs.h"

namespace assetgen {

namespace {
constexpr double kPi = 3.14159265358979323846;

constexpr Rgba kCardTop = rgb255(255, 124, 112);
constexpr Rgba kCardBottom = rgb255(226, 72, 104);
constexpr double kCardRadius = 44;  // px
constexpr double kCardLip = 12;     // px
constexpr double kCardShadowPad = 14;
constexpr double kCardTextWidth = 0.8;  // of the card's width

constexpr Rgba kSparkleCore = rgb255(255, 252, 230);
constexpr Rgba kSparkleMid = rgb255(255, 200, 40);
constexpr Rgba kSparkleEdge = rgb255(246, 118, 10);
constexpr Rgba kSparkleGlow = rgb255(255, 160, 20);

constexpr Rgba kHandOutline = rgb255(58, 52, 70);
constexpr Rgba kHandCrease = rgb255(190, 186, 198);
constexpr Rgba kCuff = rgb255(78, 177, 221);

constexpr int kHintCellPx = 110;  // a board cell in the image (58 units at the board's scale)
}  // namespace

Canvas drawNoMovesCard(const Fonts& fonts) {
  const int w = px(kNoMovesWidthUnits), h = px(kNoMovesHeightUnits);
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  // The card sits off centre to leave room for its shadow: 14 px left and right, 7 above and,
  // because ch gives up 28 in all, 21 below.
  const double x = kCardShadowPad, y = kCardShadowPad * 0.5;
  const double cw = w - 2 * kCardShadowPad, ch = h - 2 * kCardShadowPad;
  {
    // Only the alpha of this silhouette reaches the blur, so its black is arbitrary. The shift of
    // 8 px makes the shadow fall below the card.
    Canvas body(w, h);
    roundedRect(body.cr(), x, y + 8, cw, ch, kCardRadius);
    cairo_set_source_rgb(body.cr(), 0, 0, 0);
    cairo_fill(body.cr());
    Canvas soft = blurredShadow(body, 14, Rgba{0, 0, 0, 0.35});
    blit(cr, soft.surface(), 0, 0);
  }
  // The full-height shape goes down first in a darker shade. The face drawn over it is 12 px
  // shorter, and the strip left showing at the bottom is the lip.
  roundedRect(cr, x, y, cw, ch, kCardRadius);
  setColor(cr, shade(kCardBottom, 0.72));
  cairo_fill(cr);
  roundedRect(cr, x, y, cw, ch - kCardLip, kCardRadius);
  cairo_pattern_t* face = cairo_pattern_create_linear(0, y, 0, y + ch);
  cairo_pattern_add_color_stop_rgb(face, 0, kCardTop.r, kCardTop.g, kCardTop.b);
  cairo_pattern_add_color_stop_rgb(face, 1, kCardBottom.r, kCardBottom.g, kCardBottom.b);
  cairo_set_source(cr, face);
  cairo_fill(cr);
  cairo_pattern_destroy(face);
  // A fine inner rim.
  roundedRect(cr, x + 10, y + 10, cw - 20, ch - kCardLip - 20, kCardRadius - 10);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);

  // The words, white with a dark rim and a drop shadow.
  const std::string text = "NO MORE MOVES!";
  const double size = sizeForWidth(cr, fonts, Weight::ExtraBold, text, cw * kCardTextWidth);
  useFont(cr, fonts, Weight::ExtraBold, size);
  // Centred on the face without the lip; using the whole of ch would put the words 6 px lower.
  const double tx = w / 2.0, ty = y + (ch - kCardLip) / 2;
  const Rgba rim = shade(kCardBottom, 0.5);
  textPathCentred(cr, text, tx, ty + 6);
  setColor(cr, Rgba{rim.r, rim.g, rim.b, 0.55});
  cairo_fill(cr);
  textPathCentred(cr, text, tx, ty);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 9);
  setColor(cr, rim);
  // Preserving the path lets the white fill reuse it. That fill hides the inner half of the 9 px
  // stroke, which leaves a rim of 4.5 px around the letters.
  cairo_stroke_preserve(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  return c;
}

namespace {
// A four-pointed star with concave sides.
void sparklePath(cairo_t* cr, double cx, double cy, double r, double waist, double rotation) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < 4; ++i) {
    const double a = rotation + i * kPi / 2;
    const double b = a + kPi / 2;
    const double px0 = cx + r * std::cos(a), py0 = cy + r * std::sin(a);
    const double px1 = cx + r * std::cos(b), py1 = cy + r * std::sin(b);
    // Both control points sit at the waist point between two tips, which pulls the side inwards
    // without the curve reaching that point. With r = 0.42 and waist = 0.085 the middle of the
    // side lies 0.25 * 0.42 * cos(45 deg) + 0.75 * 0.085, about 0.138, from the centre.
    const double mid = (a + b) / 2;
    const double wx = cx + waist * std::cos(mid), wy = cy + waist * std::sin(mid);
    if (i == 0) cairo_move_to(cr, px0, py0);
    cairo_curve_to(cr, wx, wy, wx, wy, px1, py1);
  }
  cairo_close_path(cr);
}
}  // namespace

Canvas drawSparkle() {
  const int s = px(kSparkleUnits);
  const double c = s / 2.0;
  Canvas star(s, s);
  cairo_t* cr = star.cr();
  sparklePath(cr, c, c, s * 0.42, s * 0.085, -kPi / 2);
  // Turned by 45 degrees, so the small tips fall between the large ones. Both stars run the same
  // way round, so under cairo's default winding rule one fill paints their union and leaves no
  // hole where they overlap.
  sparklePath(cr, c, c, s * 0.24, s * 0.06, -kPi / 4);
  // The radius of 0.4 is less than the 0.42 the tips reach, but cairo pads a gradient with its
  // last colour, so the tips keep the edge colour.
  cairo_pattern_t* fill = cairo_pattern_create_radial(c, c, 0, c, c, s * 0.4);
  cairo_pattern_add_color_stop_rgb(fill, 0.0, kSparkleCore.r, kSparkleCore.g, kSparkleCore.b);
  cairo_pattern_add_color_stop_rgb(fill, 0.12, kSparkleMid.r, kSparkleMid.g, kSparkleMid.b);
  cairo_pattern_add_color_stop_rgb(fill, 0.7, kSparkleEdge.r, kSparkleEdge.g, kSparkleEdge.b);
  cairo_set_source(cr, fill);
  cairo_fill(cr);
  cairo_pattern_destroy(fill);

  Canvas out(s, s);
  Canvas glow = blurredShadow(star, 16, Rgba{kSparkleGlow.r, kSparkleGlow.g, kSparkleGlow.b, 0.7});
  blit(out.cr(), glow.surface(), 0, 0);
  blit(out.cr(), star.surface(), 0, 0);
  // A bright centre.
  cairo_pattern_t* core = cairo_pattern_create_radial(c, c, 0, c, c, s * 0.12);
  cairo_pattern_add_color_stop_rgba(core, 0, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(core, 1, 1, 1, 1, 0);
  cairo_set_source(out.cr(), core);
  circle(out.cr(), c, c, s * 0.12);
  cairo_fill(out.cr());
  cairo_pattern_destroy(core);
  return out;
}

Canvas drawPointer() {
  const int w = px(kPointerWidthUnits), h = px(kPointerHeightUnits);
  // Every coordinate below is on a 128 x 160 grid, scaled to the frame.
  const double k = w / 128.0;
  // The fingertip: anchor (0.228, 0.944) measured from the bottom-left corner.
  const double tipX = 0.228 * 128, tipY = (1 - 0.944) * 160;
  // tipX comes to 29.184 and tipY to 8.96, so the index finger spans x from 16.184 to 42.184. The
  // other parts take their x from f0 and f1 and follow the fingertip sideways, while their heights
  // are fixed numbers.
  constexpr double kFinger = 26, kOutline = 4;
  const double f0 = tipX - kFinger / 2, f1 = tipX + kFinger / 2;
  auto hand = [&](cairo_t* cr) {
    cairo_new_path(cr);
    roundedRect(cr, f0, tipY, kFinger, 92, kFinger / 2);      // index finger
    roundedRect(cr, f1 - 3, 56, 25, 50, 12);                  // middle finger, folded
    roundedRect(cr, f1 + 19, 62, 24, 46, 12);                 // ring finger
    roundedRect(cr, f1 + 40, 70, 22, 40, 11);                 // little finger
    roundedRect(cr, f0 - 4, 84, f1 + 62 - (f0 - 4), 58, 22);  // palm
  };
  auto thumb = [&](cairo_t* cr) {
    // Tucked across the palm, pointing up to the right.
    cairo_new_path(cr);
    // The restore undoes the rotation but not the path, which keeps its rotated points. With y
    // pointing down, the negative angle lifts the right end.
    cairo_save(cr);
    cairo_translate(cr, f0 + 22, 112);
    cairo_rotate(cr, -0.62);
    roundedRect(cr, -27, -12, 54, 24, 12);
    cairo_restore(cr);
  };
  // The shape is built twice because stroke and fill each consume the path. The stroke is 8 wide,
  // and the white fill covers its inner half along with the lines where parts overlap, so a single
  // outline of 4 runs round the whole.
  auto outlined = [&](cairo_t* cr, const std::function<void(cairo_t*)>& shape) {
    shape(cr);
    setColor(cr, kHandOutline);
    cairo_set_line_width(cr, 2 * kOutline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    shape(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
  };
  const double cuffX = f0 + 2, cuffW = f1 + 58 - cuffX;

  Canvas drawn(w, h);
  cairo_t* cr = drawn.cr();
  cairo_scale(cr, k, k);
  // The cuff goes under the hand, so the wrist overlaps it.
  roundedRect(cr, cuffX - kOutline, 132 - kOutline, cuffW + 2 * kOutline, 22 + 2 * kOutline, 7);
  setColor(cr, kHandOutline);
  cairo_fill(cr);
  roundedRect(cr, cuffX, 132, cuffW, 22, 4);
  setColor(cr, kCuff);
  cairo_fill(cr);
  roundedRect(cr, cuffX, 146, cuffW, 8, 3);
  setColor(cr, shade(kCuff, 0.8));
  cairo_fill(cr);
  outlined(cr, hand);
  // Knuckle creases where the folded fingers meet.
  setColor(cr, kHandCrease);
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The middle and ring fingers overlap from f1 + 19 to f1 + 22, the ring and little fingers from
  // f1 + 40 to f1 + 43; each crease lies inside an overlap.
  for (double x : {f1 + 20, f1 + 41}) {
    cairo_move_to(cr, x, 90);
    cairo_line_to(cr, x, 102);
  }
  cairo_stroke(cr);
  outlined(cr, thumb);
  cairo_identity_matrix(cr);

  Canvas out(w, h);
  Canvas shadow = blurredShadow(drawn, 6, Rgba{0, 0, 0, 0.35});
  // This canvas is not scaled, so the offset of 2 by 3 grid units is converted to pixels here.
  blit(out.cr(), shadow.surface(), 2 * k, 3 * k);
  blit(out.cr(), drawn.surface(), 0, 0);
  return out;
}

HintLayout tutorialHintStep1() {
  // The corner of three dropped with its origin on cell (4, 4); the image sits at (-1, -2).
  return HintLayout{{{0, 0}, {0, 1}, {1, 1}}, -1, -2, rgb255(76, 195, 115)};
}

HintLayout tutorialHintStep2() {
  // The corner of five dropped with its origin on cell (3, 3); the image sits at (-5, -4).
  return HintLayout{{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}, -5, -4, rgb255(78, 177, 221)};
}

// The sign is flipped to get a margin, so offsets must be zero or negative. If 58 units make 110
// px, one unit is about 1.9 px: -1 and -2 round to 2 and 4 px, -5 and -4 to about 9 and 8.
std::pair<int, int> hintMargins(const HintLayout& layout) {
  // Units at board scale back to image pixels.
  auto m = [](double units) { return static_cast<int>(std::lround(-units / kBoardScale * kPixelsPerUnit)); };
  return {m(layout.offsetX), m(layout.offsetY)};
}

Canvas drawTutorialHint(const HintLayout& layout) {
  // The grid is sized by the highest indices, so cells have to count from 0. An empty list leaves
  // just the margins.
  int rows = 0, cols = 0;
  for (auto [r, c] : layout.cells) {
    rows = std::max(rows, r + 1);
    cols = std::max(cols, c + 1);
  }
  // Plain variables, not a structured binding: the lambdas below capture them (which C++20
  // allows of bindings only from clang 16 on).
  const std::pair<int, int> margins = hintMargins(layout);
  const int mx = margins.first, my = margins.second;
  const int w = cols * kHintCellPx + 2 * mx, h = rows * kHintCellPx + 2 * my;
  Canvas cells(w, h);
  cairo_t* cr = cells.cr();
  auto cellBox = [&](int r, int c, double inset, double& x, double& y, double& s) {
    x = mx + c * kHintCellPx + inset;
    // Rows count upwards while image y runs down, so row r starts r + 1 cells above the bottom
    // margin. In a two-row image with my = 4, h is 228: row 0 gets y = 228 - 4 - 110 + 5 = 119 and
    // row 1 gets 9.
    y = h - my - (r + 1) * kHintCellPx + inset;
    s = kHintCellPx - 2 * inset;
  };
  for (auto [r, c] : layout.cells) {
    double x, y, s;
    cellBox(r, c, 5, x, y, s);
    roundedRect(cr, x, y, s, s, 14);
    setColor(cr, Rgba{layout.color.r, layout.color.g, layout.color.b, 0.62});
    cairo_fill_preserve(cr);
    const double dash[2] = {14, 9};
    cairo_set_dash(cr, dash, 2, 4);
    // Half of this line lies outside the box; with the inset of 5 that leaves 2.5 px to the cell's
    // edge, so the dashes of neighbouring cells stay 5 px apart.
    cairo_set_line_width(cr, 5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.92);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  Canvas out(w, h);
  // The smaller margin is the blur radius, since a wider glow would be cut off more at the image's
  // edge. Below 6 px there is no glow: with margins of about 2 and 4 step 1 goes without, while
  // step 2 gets a radius of about 8.
  if (mx >= 6 && my >= 6) {
    Canvas glow = blurredShadow(cells, std::min(mx, my), Rgba{1, 1, 1, 0.45});
    blit(out.cr(), glow.surface(), 0, 0);
  }
  blit(out.cr(), cells.surface(), 0, 0);
  return out;
}

}  // namespace assetgen
