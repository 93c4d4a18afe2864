#include "engine/sdl/sdl_ttf_library.h"

#include <SDL.h>

#include <optional>
#include <string>

namespace engine::sdl {

namespace {

#ifdef __EMSCRIPTEN__

std::optional<TtfLibrary> load() {
  return TtfLibrary{TTF_Init,
                    TTF_Quit,
                    TTF_OpenFont,
                    TTF_CloseFont,
                    TTF_FontHeight,
                    TTF_FontLineSkip,
                    TTF_GlyphIsProvided32,
                    TTF_GlyphMetrics32,
                    TTF_RenderGlyph32_Blended,
                    TTF_GetFontKerningSizeGlyphs32,
                    TTF_SizeUTF8};
}

#else

// The run-time name of SDL_ttf 2's shared library (its soname).
#ifdef __ANDROID__
constexpr const char* kLibraryName = "libSDL2_ttf.so";
#else
constexpr const char* kLibraryName = "libSDL2_ttf-2.0.so.0";
#endif

template <typename Function>
bool find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(SDL_LoadFunction(library, name));
  return function != nullptr;
}

std::optional<TtfLibrary> load() {
  void* library = SDL_LoadObject(kLibraryName);
  if (!library) return std::nullopt;
  TtfLibrary t{};
  const bool complete = find(library, "TTF_Init", t.init) && find(library, "TTF_Quit", t.quit) &&
                        find(library, "TTF_OpenFont", t.openFont) && find(library, "TTF_CloseFont", t.closeFont) &&
                        find(library, "TTF_FontHeight", t.fontHeight) &&
                        find(library, "TTF_FontLineSkip", t.fontLineSkip) &&
                        find(library, "TTF_GlyphIsProvided32", t.glyphIsProvided32) &&
                        find(library, "TTF_GlyphMetrics32", t.glyphMetrics32) &&
                        find(library, "TTF_RenderGlyph32_Blended", t.renderGlyph32Blended) &&
                        find(library, "TTF_GetFontKerningSizeGlyphs32", t.getFontKerningSizeGlyphs32) &&
                        find(library, "TTF_SizeUTF8", t.sizeUtf8);
  if (!complete) {
    SDL_UnloadObject(library);
    return std::nullopt;
  }
  return t;  // kept loaded: open fonts live as long as the backends that use them
}

#endif

}  // namespace

const TtfLibrary* ttfLibrary(std::string* whyNot) {
  static std::string failure;
  static const std::optional<TtfLibrary> library = [] {
    std::optional<TtfLibrary> loaded = load();
    if (!loaded) failure = SDL_GetError();
    return loaded;
  }();
  if (!library && whyNot) *whyNot = failure;
  return library ? &*library : nullptr;
}

}  // namespace engine::sdl
