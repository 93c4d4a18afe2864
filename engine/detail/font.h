#pragma once
// What labels need of the text renderer: a font file and a pixel size turned into an image of
// the text. Every engine::Backend implements it (the SDL one with SDL_ttf); nodes reach it
// through the texture backend of the running context, so no node depends on a platform.
#include <optional>
#include <string>

#include "engine/texture_cache.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

class FontRasterizer {
 public:
  virtual ~FontRasterizer() = default;
  // Draws `text` (UTF-8, lines split at '\n') in white with the glyph coverage as alpha, em
  // height `pixelSize`. Empty text gives a 0-wide image one line high. nullopt when the font
  // file cannot be opened.
  virtual std::optional<ImageData> rasterize(const std::string& fontPath, int pixelSize,
                                             const std::string& text, TextAlignment align) = 0;
};

// The text renderer of the current context (the texture backend, when it renders text too);
// null when there is none, e.g. in a context without a drawing backend.
FontRasterizer* currentFontRasterizer();

}  // namespace engine
