#include "tools/assetgen/buttons.h"

namespace assetgen {

namespace {
constexpr double kMargin = 0.035;  // of the size, room for the drop shadow
constexpr double kLip = 0.055;     // of the diameter
constexpr double kLipShade = 0.74;
constexpr double kTopLight = 1.16;     // the top of the face is mixed this much towards white
constexpr double kGlyphShadow = 0.55;  // shade of the pictogram's shadow
}  // namespace

Canvas drawRoundButton(int size, Rgba base, const Glyph& glyph, double glyphScale) {
  Canvas c(size, size);
  cairo_t* cr = c.cr();
  const double m = size * kMargin;
  const double d = size - 2 * m;
  const double lip = d * kLip;
  const double r = (d - lip) / 2;
  const double cx = size / 2.0, cy = m + r;

  // Drop shadow: a blurred disc under the lip.
  {
    Canvas disc(size, size);
    circle(disc.cr(), cx, cy + lip + m * 0.35, r);
    cairo_set_source_rgb(disc.cr(), 0, 0, 0);
    cairo_fill(disc.cr());
    Canvas soft = blurredShadow(disc, static_cast<int>(m * 0.9), Rgba{0, 0, 0, 0.22});
    blit(cr, soft.surface(), 0, 0);
  }
  // Lip.
  circle(cr, cx, cy + lip, r);
  setColor(cr, shade(base, kLipShade));
  cairo_fill(cr);
  // Face, lighter at the top.
  circle(cr, cx, cy, r);
  cairo_pattern_t* face = cairo_pattern_create_linear(0, cy - r, 0, cy + r);
  const Rgba top = shade(base, kTopLight);
  cairo_pattern_add_color_stop_rgb(face, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(face, 1, base.r, base.g, base.b);
  cairo_set_source(cr, face);
  cairo_fill(cr);
  cairo_pattern_destroy(face);
  // Gloss: a pale band over the upper half, clipped to the face.
  cairo_save(cr);
  circle(cr, cx, cy, r * 0.94);
  cairo_clip(cr);
  cairo_save(cr);
  cairo_translate(cr, cx, cy - r * 0.52);
  cairo_scale(cr, 1.0, 0.55);
  circle(cr, 0, 0, r * 0.82);
  cairo_restore(cr);
  cairo_pattern_t* gloss = cairo_pattern_create_linear(0, cy - r, 0, cy);
  cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, 0.32);
  cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0.0);
  cairo_set_source(cr, gloss);
  cairo_fill(cr);
  cairo_pattern_destroy(gloss);
  cairo_restore(cr);

  // Pictogram, over a darker copy of itself that sits a little lower.
  Canvas g(size, size);
  glyph(g.cr(), cx, cy, 2 * r * glyphScale);
  Rgba shadow = shade(base, kGlyphShadow);
  shadow.a = 0.7;
  blitTinted(cr, g.surface(), 0, lip * 0.6, shadow);
  blit(cr, g.surface(), 0, 0);
  return c;
}

Canvas drawHudIcon(int size, const Glyph& glyph, double glyphScale) {
  Canvas c(size, size);
  glyph(c.cr(), size / 2.0, size / 2.0, size * glyphScale);
  return c;
}

}  // namespace assetgen
