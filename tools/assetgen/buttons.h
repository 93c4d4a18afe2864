#pragma once
// Coloured round buttons: a face with a darker lip below it, a gloss, and a white pictogram with
// a soft shadow. They are not tinted by the game, so their colours are drawn in.
#include "tools/assetgen/canvas.h"
#include "tools/assetgen/glyphs.h"

namespace assetgen {

// size in pixels; glyphScale is the pictogram's box as a fraction of the face diameter.
Canvas drawRoundButton(int size, Rgba base, const Glyph& glyph, double glyphScale = 0.56);
// The same plain white pictogram the HUD tints (no button behind it).
Canvas drawHudIcon(int size, const Glyph& glyph, double glyphScale = 0.9);

}  // namespace assetgen
