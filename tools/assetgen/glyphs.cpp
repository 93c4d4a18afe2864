/*
 * Builds the pictograms from filled and stroked white paths whose lengths are all fractions of s,
 * so each one scales with its box. Holes are made by cut, which erases whatever is already on the
 * canvas; a glyph therefore needs a canvas of its own, and the order of drawing matters, since
 * parts added after a cut stay whole. The helpers and glyphs change line width, cap and join
 * without restoring them, so each sets what it needs before stroking.
 */
#include "tools/assetgen/glyphs.h"

#include <cmath>

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/fonts.h"

namespace assetgen {

namespace {
constexpr double kPi = 3.14159265358979323846;

void white(cairo_t* cr) { cairo_set_source_rgb(cr, 1, 1, 1); }

// Fills the current path, then cuts `hole` out of everything drawn so far.
void cut(cairo_t* cr, const std::function<void()>& hole) {
  // The shape must be filled before this call, as only the hole is painted here. DEST_OUT looks at
  // the source's alpha alone, so the black merely has to be opaque. Restoring brings back the
  // white source and the normal operator.
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
  cairo_set_source_rgb(cr, 0, 0, 0);
  hole();
  cairo_restore(cr);
}

// A triangle with rounded corners: the path of the polygon, stroked and filled with round joins.
void roundedPolygon(cairo_t* cr, const double* xy, int n, double rounding) {
  cairo_new_path(cr);
  for (int i = 0; i < n; ++i) cairo_line_to(cr, xy[2 * i], xy[2 * i + 1]);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Half of a stroke falls outside the edge, so the shape grows by `rounding` all round: a roof
  // 0.84 s wide with rounding 0.05 s comes out 0.94 s wide.
  cairo_set_line_width(cr, rounding * 2);
  cairo_fill_preserve(cr);
  cairo_stroke(cr);
}
}  // namespace

void starPath(cairo_t* cr, double cx, double cy, double r, double ri, double rotation) {
  // Starts a separate sub-path, so no line joins the star to an earlier point.
  cairo_new_sub_path(cr);
  for (int i = 0; i < 10; ++i) {
    // Ten points 36 degrees apart, even ones on the outer radius and odd ones on the inner. Y
    // grows downwards, so -kPi / 2 points up and rising angles run clockwise.
    const double a = -kPi / 2 + rotation + i * kPi / 5;
    const double rr = (i % 2 == 0) ? r : ri;
    cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  cairo_close_path(cr);
}

void glyphPause(cairo_t* cr, double cx, double cy, double s) {
  white(cr);
  // The two bars and the gap make 0.22 + 0.16 + 0.22 = 0.6 s, centred on cx.
  const double bw = 0.22 * s, bh = 0.66 * s, gap = 0.16 * s;
  roundedRect(cr, cx - gap / 2 - bw, cy - bh / 2, bw, bh, 0.07 * s);
  roundedRect(cr, cx + gap / 2, cy - bh / 2, bw, bh, 0.07 * s);
  cairo_fill(cr);
}

void glyphMoon(cairo_t* cr, double cx, double cy, double s) {
  white(cr);
  const double r = 0.36 * s;
  const double mx = cx - 0.04 * s, my = cy + 0.02 * s;
  circle(cr, mx, my, r);
  cairo_fill(cr);
  // The bite sits up and to the right and reaches past the disc's edge, which leaves a crescent
  // open on that side. The twinkle's centre lies inside the bite, so it has to be drawn after this
  // cut.
  cut(cr, [&] {
    circle(cr, mx + 0.22 * s, my - 0.17 * s, r * 0.84);
    cairo_fill(cr);
  });
  // A small twinkle in the moon's bay.
  starPath(cr, cx + 0.3 * s, cy + 0.12 * s, 0.1 * s, 0.045 * s);
  cairo_fill(cr);
}

void glyphSun(cairo_t* cr, double cx, double cy, double s) {
  white(cr);
  circle(cr, cx, cy, 0.2 * s);
  cairo_fill(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 0.085 * s);
  for (int i = 0; i < 8; ++i) {
    const double a = i * kPi / 4;
    // Round caps add 0.0425 s at both ends, so a ray covers about 0.27 s to 0.47 s: clear of the
    // disc at 0.2 s and inside the box at 0.5 s.
    cairo_move_to(cr, cx + 0.31 * s * std::cos(a), cy + 0.31 * s * std::sin(a));
    cairo_line_to(cr, cx + 0.43 * s * std::cos(a), cy + 0.43 * s * std::sin(a));
  }
  cairo_stroke(cr);
}

void glyphPodium(cairo_t* cr, double cx, double cy, double s) {
  white(cr);
  const double bw = 0.27 * s, gap = 0.035 * s, base = cy + 0.38 * s, rr = 0.04 * s;
  const double heights[3] = {0.4 * s, 0.56 * s, 0.3 * s};
  const double lefts[3] = {cx - 1.5 * bw - gap, cx - 0.5 * bw, cx + 0.5 * bw + gap};
  // The bars run rr below the base line so that their rounded lower corners fall in the strip the
  // cut removes.
  for (int i = 0; i < 3; ++i) roundedRect(cr, lefts[i], base - heights[i], bw, heights[i] + rr, rr);
  cairo_fill(cr);
  // Flatten the bottom, round only the tops.
  cut(cr, [&] {
    cairo_rectangle(cr, cx - s, base, 2 * s, s);
    cairo_fill(cr);
  });
  // A star over the winner.
  starPath(cr, cx, base - heights[1] - 0.19 * s, 0.16 * s, 0.07 * s);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 0.03 * s);
  cairo_fill_preserve(cr);
  cairo_stroke(cr);
}

void glyphStar(cairo_t* cr, double cx, double cy, double s) {
  white(cr);
  // A star reaches r above its centre but only about 0.81 r below it, here 0.42 s against 0.34 s.
  // Lowering it by half the difference, 0.04 s, centres its height.
  starPath(cr, cx, cy + 0.04 * s, 0.42 * s, 0.2 * s);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 0.08 * s);
  cairo_fill_preserve(cr);
  cairo_stroke(cr);
}

void glyphHouse(cairo_t* cr, double cx, double cy, double s) {
  white(cr);
  // Roof.
  const double roof[6] = {cx, cy - 0.4 * s, cx + 0.42 * s, cy - 0.02 * s, cx - 0.42 * s, cy - 0.02 * s};
  roundedPolygon(cr, roof, 3, 0.05 * s);
  // Chimney.
  cairo_rectangle(cr, cx + 0.17 * s, cy - 0.36 * s, 0.1 * s, 0.2 * s);
  cairo_fill(cr);
  // Body.
  roundedRect(cr, cx - 0.29 * s, cy - 0.1 * s, 0.58 * s, 0.48 * s, 0.05 * s);
  cairo_fill(cr);
  cut(cr, [&] {
    // The door ends at 0.44 s, below the body's bottom at 0.38 s, so its lower rounded corners
    // miss the body and the opening meets the ground square.
    roundedRect(cr, cx - 0.08 * s, cy + 0.1 * s, 0.16 * s, 0.34 * s, 0.05 * s);
    cairo_fill(cr);
  });
}

void glyphReplay(cairo_t* cr, double cx, double cy, double s) {
  white(cr);
  const double r = 0.28 * s, lw = 0.12 * s;
  // Clockwise from the right, round the bottom, up to the top, leaving a gap for the head.
  const double end = 3 * kPi / 2, start = end - 2 * kPi + 1.25;
  cairo_set_line_width(cr, lw);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  // Angles run from about -18 to 270 degrees, which leaves a gap of 1.25 radians, about 72
  // degrees, at the upper right.
  cairo_arc(cr, cx, cy + 0.03 * s, r, start, end);
  cairo_stroke(cr);
  // Arrow head at the end of the arc, pointing along it (clockwise).
  const double ex = cx + r * std::cos(end), ey = cy + 0.03 * s + r * std::sin(end);
  // At the top of the circle this gives (1, 0), so the head points right, into the gap. Its tip
  // lies 0.18 s beyond the arc's end and its base 0.05 s behind, overlapping the stroke.
  const double tx = -std::sin(end), ty = std::cos(end);  // direction of travel
  const double nx = std::cos(end), ny = std::sin(end);   // outward
  const double hl = 0.2 * s, hw = 0.17 * s;
  const double head[6] = {ex + tx * hl * 0.9,
                          ey + ty * hl * 0.9,
                          ex + nx * hw - tx * hl * 0.25,
                          ey + ny * hw - ty * hl * 0.25,
                          ex - nx * hw - tx * hl * 0.25,
                          ey - ny * hw - ty * hl * 0.25};
  roundedPolygon(cr, head, 3, 0.025 * s);
}

void glyphPlay(cairo_t* cr, double cx, double cy, double s) {
  white(cr);
  const double h = 0.56 * s, w = 0.5 * s;
  // The triangle's centroid sits a third of its width from the left edge; centre that.
  const double left = cx - w / 3;
  // The left edge lies 0.167 s left of cx and the tip 0.333 s right of it, before rounding.
  const double tri[6] = {left, cy - h / 2, left + w, cy, left, cy + h / 2};
  roundedPolygon(cr, tri, 3, 0.06 * s);
}

namespace {
// Paints with the current source, so callers set white first. The cone starts 0.05 s inside the
// body, which leaves no seam between them.
void speaker(cairo_t* cr, double cx, double cy, double s) {
  const double x0 = cx - 0.34 * s;
  const double body[8] = {x0, cy - 0.12 * s, x0 + 0.15 * s, cy - 0.12 * s, x0 + 0.15 * s, cy + 0.12 * s,
                          x0, cy + 0.12 * s};
  roundedPolygon(cr, body, 4, 0.035 * s);
  const double cone[8] = {x0 + 0.1 * s,  cy - 0.12 * s, x0 + 0.36 * s, cy - 0.32 * s,
                          x0 + 0.36 * s, cy + 0.32 * s, x0 + 0.1 * s,  cy + 0.12 * s};
  roundedPolygon(cr, cone, 4, 0.04 * s);
}
}  // namespace

void glyphSoundOn(cairo_t* cr, double cx, double cy, double s) {
  white(cr);
  speaker(cr, cx - 0.06 * s, cy, s);
  cairo_set_line_width(cr, 0.07 * s);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const double ax = cx + 0.02 * s;
  for (double r : {0.17 * s, 0.31 * s}) {
    // With a current point left over, cairo_arc would first draw a line from it to the arc.
    cairo_new_path(cr);
    cairo_arc(cr, ax, cy, r, -0.8, 0.8);
    cairo_stroke(cr);
  }
}

void glyphSoundOff(cairo_t* cr, double cx, double cy, double s) {
  white(cr);
  speaker(cr, cx - 0.06 * s, cy, s);
  cairo_set_line_width(cr, 0.075 * s);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const double xc = cx + 0.27 * s, d = 0.11 * s;
  cairo_move_to(cr, xc - d, cy - d);
  cairo_line_to(cr, xc + d, cy + d);
  cairo_move_to(cr, xc + d, cy - d);
  cairo_line_to(cr, xc - d, cy + d);
  cairo_stroke(cr);
}

void glyphEye(cairo_t* cr, double cx, double cy, double s) {
  white(cr);
  const double w = 0.44 * s, h = 0.27 * s;
  // The almond: two arcs meeting at the corners of the eye.
  auto almond = [&](double grow) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - w - grow, cy);
    cairo_curve_to(cr, cx - w * 0.5, cy - h * 1.45 - grow, cx + w * 0.5, cy - h * 1.45 - grow, cx + w + grow, cy);
    cairo_curve_to(cr, cx + w * 0.5, cy + h * 1.45 + grow, cx - w * 0.5, cy + h * 1.45 + grow, cx - w - grow, cy);
    cairo_close_path(cr);
  };
  almond(0.03 * s);
  cairo_fill(cr);
  cut(cr, [&] {
    almond(-0.04 * s);
    cairo_fill(cr);
  });
  circle(cr, cx, cy, 0.17 * s);
  cairo_fill(cr);
  // Turns the disc into a ring from 0.075 s to 0.17 s. The catch-light overlaps the hole's edge,
  // so it must come after this cut.
  cut(cr, [&] {
    circle(cr, cx, cy, 0.075 * s);
    cairo_fill(cr);
  });
  // The catch-light.
  circle(cr, cx + 0.07 * s, cy - 0.07 * s, 0.035 * s);
  cairo_fill(cr);
}

Glyph glyphQuestion(const Fonts& fonts) {
  // Captures fonts by reference: the Fonts object must outlive the returned glyph.
  return [&fonts](cairo_t* cr, double cx, double cy, double s) {
    white(cr);
    useFont(cr, fonts, Weight::ExtraBold, 0.9 * s);
    textPathCentred(cr, "?", cx, cy);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 0.02 * s);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
  };
}

}  // namespace assetgen
