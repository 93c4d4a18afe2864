#pragma once
// SDL_ttf's functions as the text rasteriser calls them. Where the library is linked in (the
// browser build) they are its own; on the desktop the library is loaded on a thread of its own
// while the game starts, since it and the libraries it pulls in (FreeType, HarfBuzz and theirs,
// eight in all) cost several milliseconds of dynamic loading that the start would otherwise
// wait for before its first image is even asked for.
#include <SDL_ttf.h>

#include <string>

namespace engine::sdl {

struct TtfLibrary {
  decltype(&TTF_Init) init;
  decltype(&TTF_Quit) quit;
  decltype(&TTF_OpenFont) openFont;
  decltype(&TTF_CloseFont) closeFont;
  decltype(&TTF_FontHeight) fontHeight;
  decltype(&TTF_FontLineSkip) fontLineSkip;
  decltype(&TTF_GlyphIsProvided32) glyphIsProvided32;
  decltype(&TTF_GlyphMetrics32) glyphMetrics32;
  decltype(&TTF_RenderGlyph32_Blended) renderGlyph32Blended;
  decltype(&TTF_GetFontKerningSizeGlyphs32) getFontKerningSizeGlyphs32;
  decltype(&TTF_SizeUTF8) sizeUtf8;
};

// The library, loaded by the first call (from any thread; a second caller waits for the
// first) and kept for the process; null when it cannot be loaded, with the reason in `whyNot`.
const TtfLibrary* ttfLibrary(std::string* whyNot);

}  // namespace engine::sdl
