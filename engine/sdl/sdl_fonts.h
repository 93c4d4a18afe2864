#pragma once
// Open TTF fonts by file and pixel size, and the glyph images and metrics labels are made from.
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "engine/font.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::sdl {

struct TtfLibrary;

// The backend's text rasteriser: fonts stay open by file and pixel size for the life of the
// backend, since labels ask for the same few again and again. SDL_ttf is loaded on a thread
// started with it and taken into use at the first font asked for.
class SdlFonts {
 public:
  SdlFonts();
  ~SdlFonts();
  SdlFonts(const SdlFonts&) = delete;
  SdlFonts& operator=(const SdlFonts&) = delete;

  std::optional<FontFace> fontFace(const std::string& fontPath, int pixelSize);
  std::optional<GlyphImage> rasterizeGlyph(const std::string& fontPath, int pixelSize, char32_t codePoint);
  int kerning(const std::string& fontPath, int pixelSize, char32_t left, char32_t right);
  int lineWidth(const std::string& fontPath, int pixelSize, const std::string& line);

 private:
  // SDL_ttf, started; null when it cannot be loaded or started (reported once).
  const TtfLibrary* library();
  // The open font, clamping the size; null when the file cannot be opened (reported once).
  TTF_Font* open(const std::string& path, int pixelSize);

  std::thread loader_;
  bool started_ = false;  // library() ran
  const TtfLibrary* ttf_ = nullptr;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;  // null: the file cannot be opened
};

}  // namespace engine::sdl
