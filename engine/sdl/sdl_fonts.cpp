#include "engine/sdl/sdl_fonts.h"

#include <SDL.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/sdl/sdl_texture.h"
#include "engine/sdl/sdl_ttf_library.h"

namespace engine::sdl {

namespace {
// Sizes outside this range are clamped; FreeType refuses a zero size and huge ones are a fault.
constexpr int kMinPixelSize = 1;
constexpr int kMaxPixelSize = 1024;
}  // namespace

SdlFonts::SdlFonts() {
#ifndef __EMSCRIPTEN__  // the browser build links SDL_ttf in, and has no threads to spare
  loader_ = std::thread([] {
    ttfLibrary(nullptr);
    SDL_TLSCleanup();  // SDL frees a thread's error buffer only for threads it started
  });
#endif
}

SdlFonts::~SdlFonts() {
  if (loader_.joinable()) loader_.join();
  if (!ttf_) return;
  for (auto& [key, font] : fonts_)
    if (font) ttf_->closeFont(font);
  ttf_->quit();
}

const TtfLibrary* SdlFonts::library() {
  if (started_) return ttf_;
  started_ = true;
  if (loader_.joinable()) loader_.join();
  std::string why;
  const TtfLibrary* ttf = ttfLibrary(&why);
  if (!ttf) {
    logf("sdl", "cannot load SDL_ttf: %s", why.c_str());
    return nullptr;
  }
  // TTF_Init counts its callers, so several backends may live at once.
  if (ttf->init() != 0) {
    logf("sdl", "cannot start SDL_ttf: %s", SDL_GetError());
    return nullptr;
  }
  ttf_ = ttf;
  return ttf_;
}

TTF_Font* SdlFonts::open(const std::string& path, int pixelSize) {
  if (path.empty() || !library()) return nullptr;
  pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
  auto key = std::make_pair(path, pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  // At SDL_ttf's 72 dpi a point is a pixel.
  TTF_Font* font = ttf_->openFont(path.c_str(), pixelSize);
  if (!font) logf("sdl", "cannot open font '%s': %s", path.c_str(), SDL_GetError());
  fonts_[key] = font;  // a failure is remembered too, so it is reported once
  return font;
}

std::optional<FontFace> SdlFonts::fontFace(const std::string& fontPath, int pixelSize) {
  TTF_Font* font = open(fontPath, pixelSize);
  if (!font) return std::nullopt;
  return FontFace{ttf_->fontHeight(font), ttf_->fontLineSkip(font)};
}

std::optional<GlyphImage> SdlFonts::rasterizeGlyph(const std::string& fontPath, int pixelSize, char32_t codePoint) {
  TTF_Font* font = open(fontPath, pixelSize);
  const Uint32 ch = static_cast<Uint32>(codePoint);
  if (!font || !ttf_->glyphIsProvided32(font, ch)) return std::nullopt;
  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  if (ttf_->glyphMetrics32(font, ch, &minX, &maxX, &minY, &maxY, &advance) != 0) return std::nullopt;
  GlyphImage glyph;
  glyph.advance = advance;
  // The glyph's cell is the line's height tall and starts at the pen, or where the ink starts
  // when that is left of it; only the inked part is kept.
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surface = ttf_->renderGlyph32Blended(font, ch, white);
  if (!surface) return glyph;  // nothing to draw (a space)
  std::optional<ImageData> cell = imageFromSurface(surface);
  SDL_FreeSurface(surface);
  if (!cell) return glyph;
  int x0 = cell->width, x1 = -1, y0 = cell->height, y1 = -1;
  for (int y = 0; y < cell->height; ++y)
    for (int x = 0; x < cell->width; ++x)
      if (cell->rgba[(static_cast<size_t>(y) * cell->width + x) * 4 + 3] != 0) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 < x0) return glyph;
  glyph.left = std::min(0, minX) + x0;
  glyph.top = y0;
  glyph.image.width = x1 - x0 + 1;
  glyph.image.height = y1 - y0 + 1;
  glyph.image.rgba.resize(static_cast<size_t>(glyph.image.width) * glyph.image.height * 4);
  for (int y = 0; y < glyph.image.height; ++y)
    std::copy_n(cell->rgba.begin() + ((static_cast<size_t>(y0 + y) * cell->width + x0) * 4), glyph.image.width * 4,
                glyph.image.rgba.begin() + static_cast<size_t>(y) * glyph.image.width * 4);
  return glyph;
}

int SdlFonts::kerning(const std::string& fontPath, int pixelSize, char32_t left, char32_t right) {
  TTF_Font* font = open(fontPath, pixelSize);
  return font ? ttf_->getFontKerningSizeGlyphs32(font, static_cast<Uint32>(left), static_cast<Uint32>(right)) : 0;
}

int SdlFonts::lineWidth(const std::string& fontPath, int pixelSize, const std::string& line) {
  TTF_Font* font = open(fontPath, pixelSize);
  int w = 0, h = 0;
  if (!font || line.empty() || ttf_->sizeUtf8(font, line.c_str(), &w, &h) != 0) return 0;
  return w;
}

}  // namespace engine::sdl
