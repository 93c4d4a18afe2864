#pragma once
// What labels need of the text renderer: a font file at a pixel size, its line metrics, each
// glyph drawn on its own, and how lines measure. Every engine::Backend implements it (the SDL
// one with SDL_ttf); labels reach it through the context's glyph atlas, so no node depends on
// a platform.
#include <optional>
#include <string>

#include "engine/texture_cache.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

// A font at one pixel size: the height of a line's box, and the distance between lines.
struct FontFace {
  int height = 0;
  int lineSkip = 0;
};

// One glyph in white with its coverage as alpha, trimmed to its ink. Its top-left pixel lies
// `left` pixels right of the pen and `top` pixels below the top of the line's box; the pen
// then moves on by `advance`. A glyph without ink (a space) has an empty image.
struct GlyphImage {
  ImageData image;
  int left = 0, top = 0;
  int advance = 0;
};

class FontRasterizer {
 public:
  virtual ~FontRasterizer() = default;
  // nullopt when the font file cannot be opened. Sizes are clamped to what can be drawn.
  virtual std::optional<FontFace> fontFace(const std::string& fontPath, int pixelSize) = 0;
  // nullopt when the font cannot draw the code point.
  virtual std::optional<GlyphImage> rasterizeGlyph(const std::string& fontPath, int pixelSize, char32_t codePoint) = 0;
  // The pen's extra move between two glyphs (negative pulls them together).
  virtual int kerning(const std::string& fontPath, int pixelSize, char32_t left, char32_t right) = 0;
  // The width of one line of UTF-8 text as a whole, in pixels.
  virtual int lineWidth(const std::string& fontPath, int pixelSize, const std::string& line) = 0;
};

// The text renderer of the current context (the texture backend, when it renders text too);
// null when there is none, e.g. in a context without a drawing backend.
FontRasterizer* currentFontRasterizer();

}  // namespace engine
