#pragma once
// The white pictograms of the buttons and the HUD. Each draws in white on its own transparent
// canvas, centred on (cx, cy) inside a square box of side s, and may cut holes with DEST_OUT.
#include <cairo.h>

#include <functional>

namespace assetgen {

class Fonts;

using Glyph = std::function<void(cairo_t* cr, double cx, double cy, double s)>;

void glyphPause(cairo_t* cr, double cx, double cy, double s);
void glyphMoon(cairo_t* cr, double cx, double cy, double s);
void glyphSun(cairo_t* cr, double cx, double cy, double s);
void glyphPodium(cairo_t* cr, double cx, double cy, double s);
void glyphStar(cairo_t* cr, double cx, double cy, double s);
void glyphHouse(cairo_t* cr, double cx, double cy, double s);
void glyphReplay(cairo_t* cr, double cx, double cy, double s);
void glyphPlay(cairo_t* cr, double cx, double cy, double s);
void glyphSoundOn(cairo_t* cr, double cx, double cy, double s);
void glyphSoundOff(cairo_t* cr, double cx, double cy, double s);
void glyphEye(cairo_t* cr, double cx, double cy, double s);
Glyph glyphQuestion(const Fonts& fonts);

// A five-pointed star path (outer radius r, inner radius ri), first point straight up.
void starPath(cairo_t* cr, double cx, double cy, double r, double ri, double rotation = 0);

}  // namespace assetgen
