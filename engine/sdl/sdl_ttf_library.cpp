/*
 * Fills a table of SDL_ttf function pointers, so that callers reach the library through the table
 * rather than by name. In the browser build the entries are the linked-in functions themselves;
 * elsewhere the library is opened by its run-time name and each entry is looked up in it. Both
 * forms of load() share one signature, so ttfLibrary() can hand whichever was compiled to loadOnce
 * as a template argument.
 */
#include "engine/sdl/sdl_ttf_library.h"

#include <optional>
#include <string>

#include "engine/sdl/run_time_library.h"

namespace engine::sdl {

namespace {

#ifdef __EMSCRIPTEN__

std::optional<TtfLibrary> load() {
  // The entries are matched to the struct's members by position alone. Font height and line skip
  // have the same function type, so swapping them would still compile.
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

// Open fonts live as long as the backends that use them: the library stays loaded.
std::optional<TtfLibrary> load() {
  return openLibrary<TtfLibrary>(kLibraryName, [](void* library, TtfLibrary& t) {
    // The chain stops at the first name that is not found and returns false; true means every
    // pointer in the table was set.
    return findFunction(library, "TTF_Init", t.init) && findFunction(library, "TTF_Quit", t.quit) &&
           findFunction(library, "TTF_OpenFont", t.openFont) && findFunction(library, "TTF_CloseFont", t.closeFont) &&
           findFunction(library, "TTF_FontHeight", t.fontHeight) &&
           findFunction(library, "TTF_FontLineSkip", t.fontLineSkip) &&
           findFunction(library, "TTF_GlyphIsProvided32", t.glyphIsProvided32) &&
           findFunction(library, "TTF_GlyphMetrics32", t.glyphMetrics32) &&
           findFunction(library, "TTF_RenderGlyph32_Blended", t.renderGlyph32Blended) &&
           findFunction(library, "TTF_GetFontKerningSizeGlyphs32", t.getFontKerningSizeGlyphs32) &&
           findFunction(library, "TTF_SizeUTF8", t.sizeUtf8);
  });
}

#endif

}  // namespace

const TtfLibrary* ttfLibrary(std::string* whyNot) { return loadOnce<TtfLibrary, load>(whyNot); }

}  // namespace engine::sdl
