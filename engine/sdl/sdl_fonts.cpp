#include "engine/sdl/sdl_fonts.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/sdl/sdl_texture.h"

namespace engine::sdl {

namespace {
// Sizes outside this range are clamped; FreeType refuses a zero size and huge ones are a fault.
constexpr int kMinPixelSize = 1;
constexpr int kMaxPixelSize = 1024;
}  // namespace

SdlFonts::SdlFonts() {
  // TTF_Init counts its callers, so several backends may live at once.
  ok_ = TTF_Init() == 0;
  if (!ok_) logf("sdl", "cannot start SDL_ttf: %s", TTF_GetError());
}

SdlFonts::~SdlFonts() {
  for (auto& [key, font] : fonts_)
    if (font) TTF_CloseFont(font);
  if (ok_) TTF_Quit();
}

TTF_Font* SdlFonts::open(const std::string& path, int pixelSize) {
  auto key = std::make_pair(path, pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  // At SDL_ttf's 72 dpi a point is a pixel.
  TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
  if (!font) logf("sdl", "cannot open font '%s': %s", path.c_str(), TTF_GetError());
  fonts_[key] = font;  // a failure is remembered too, so it is reported once
  return font;
}

std::optional<ImageData> SdlFonts::rasterize(const std::string& fontPath, int pixelSize, const std::string& text,
                                             TextAlignment align) {
  if (!ok_ || fontPath.empty()) return std::nullopt;
  pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
  TTF_Font* font = open(fontPath, pixelSize);
  if (!font) return std::nullopt;
  if (text.empty()) {
    ImageData empty;
    empty.height = TTF_FontHeight(font);
    return empty;
  }
  TTF_SetFontWrappedAlign(font, align == TextAlignment::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                : align == TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                : TTF_WRAPPED_ALIGN_CENTER);
  const SDL_Color white{255, 255, 255, 255};
  // A wrap length of 0 breaks lines at '\n' only.
  SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, 0);
  if (!surface) {
    logf("sdl", "cannot render text with '%s': %s", fontPath.c_str(), TTF_GetError());
    ImageData empty;
    empty.height = TTF_FontHeight(font);
    return empty;
  }
  std::optional<ImageData> image = imageFromSurface(surface);
  SDL_FreeSurface(surface);
  return image;
}

}  // namespace engine::sdl
