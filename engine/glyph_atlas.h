#pragma once
// The glyphs of every label, each drawn once per font and pixel size into shared texture pages,
// so that a label's text costs quads and a changed number costs no texture. The first page is
// the spare rows kept below the sprite atlas's image in its own texture (shareSpareRowsOf), so
// text and sprites batch together; further pages are textures of their own.
//
// Font files are looked up through the search paths once per name.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/font.h"

namespace engine {

class Texture;

class GlyphAtlas {
 public:
  // A glyph as labels draw it: where it lies in its page (texture coordinates) and how it
  // sits on the pen (pixels, see GlyphImage). A glyph without ink has no texture.
  struct Glyph {
    const Texture* texture = nullptr;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int x = 0, y = 0;  // its top-left pixel in the texture (y down)
    int width = 0, height = 0;
    int left = 0, top = 0;
    int advance = 0;
  };

  GlyphAtlas();
  ~GlyphAtlas();

  // The texture loaded for `imageFile` keeps `rows` transparent rows below the image (the
  // texture cache adds them), and they become the first page.
  void shareSpareRowsOf(const std::string& imageFile, int rows);

  // The path of a font file, resolved once; empty when there is none.
  const std::string& fontPath(const std::string& fontFile);
  // Null when there is no text renderer or the font cannot be opened.
  std::optional<FontFace> face(const std::string& path, int pixelSize);
  // Rasterised on first use; null when the font cannot draw it or no page has room.
  const Glyph* glyph(const std::string& path, int pixelSize, char32_t codePoint);
  int kerning(const std::string& path, int pixelSize, char32_t left, char32_t right);
  int lineWidth(const std::string& path, int pixelSize, const std::string& line);

  // After a graphics reset (the pages came back transparent, the texture cache has filled its
  // images again): every glyph is rasterised again into its place, so the labels' quads stay
  // as they are. Returns how many could not be (logged).
  int redrawGlyphs();

  // Glyphs rasterised so far, and pages in use (cache behaviour, for tests and benchmarks).
  int rasterizedGlyphs() const { return rasterized_; }
  size_t pageCount() const { return pages_.size(); }

 private:
  struct Page {
    std::shared_ptr<Texture> texture;
    int top = 0, width = 0, height = 0;  // the page's rectangle in its texture
    int x = 0, y = 0, shelf = 0;         // the next free spot, shelf by shelf
  };
  // A free rectangle of w x h pixels; false when no page can hold it.
  bool allocate(int w, int h, Page*& page, int& x, int& y);
  void addSharedPage();

  std::map<std::string, std::string> fontPaths_;
  std::map<std::pair<std::string, int>, std::optional<FontFace>> faces_;
  std::map<std::tuple<std::string, int, char32_t>, std::optional<Glyph>> glyphs_;
  std::vector<Page> pages_;
  std::string sharedFile_;
  int sharedRows_ = 0;
  bool sharedAdded_ = false;
  int rasterized_ = 0;
};

}  // namespace engine
