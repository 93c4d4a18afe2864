/*
 * Rasterises glyphs on demand and packs them into texture pages, remembering where each one lies.
 * A lookup goes from the glyph map to the font rasterizer, then to a free rectangle on a page,
 * then to the backend that uploads the pixels. Pages own their textures, and cached glyphs point
 * at those textures, so a page has to stay as long as its glyphs do. After a graphics reset the
 * same map drives the redrawing.
 */
#include "engine/glyph_atlas.h"

#include <algorithm>

#include "engine/context.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"

namespace engine {

namespace {
// Pages of its own, once the shared rows are full (or when there are none).
constexpr int kPageSide = 1024;
// Transparent pixels between glyphs, so that smooth sampling never picks up a neighbour.
constexpr int kGlyphPadding = 2;
}  // namespace

GlyphAtlas::GlyphAtlas() = default;
GlyphAtlas::~GlyphAtlas() = default;

// Only notes the wish and reserves the rows; the page itself is made by addSharedPage during a
// later allocation.
void GlyphAtlas::shareSpareRowsOf(const std::string& imageFile, int rows) {
  if (rows <= 0) return;
  sharedFile_ = imageFile;
  sharedRows_ = rows;
  sharedAdded_ = false;
  ctx().textures().reserveSpareRows(imageFile, rows);
}

// An empty result is kept as well, so a missing font is searched for once. The returned reference
// stays valid because map nodes do not move.
const std::string& GlyphAtlas::fontPath(const std::string& fontFile) {
  auto it = fontPaths_.find(fontFile);
  if (it == fontPaths_.end()) it = fontPaths_.emplace(fontFile, ctx().files().fullPathForFilename(fontFile)).first;
  return it->second;
}

// A font that cannot be opened is remembered as nullopt, but a missing renderer is not, so a later
// call can still succeed.
std::optional<FontFace> GlyphAtlas::face(const std::string& path, int pixelSize) {
  FontRasterizer* fonts = currentFontRasterizer();
  if (!fonts || path.empty()) return std::nullopt;
  auto key = std::make_pair(path, pixelSize);
  auto it = faces_.find(key);
  if (it == faces_.end()) it = faces_.emplace(key, fonts->fontFace(path, pixelSize)).first;
  return it->second;
}

int GlyphAtlas::kerning(const std::string& path, int pixelSize, char32_t left, char32_t right) {
  FontRasterizer* fonts = currentFontRasterizer();
  return fonts ? fonts->kerning(path, pixelSize, left, right) : 0;
}

int GlyphAtlas::lineWidth(const std::string& path, int pixelSize, const std::string& line) {
  FontRasterizer* fonts = currentFontRasterizer();
  return fonts ? fonts->lineWidth(path, pixelSize, line) : 0;
}

// Tried at each allocation until the image's texture can be had; glyphs placed before that stay on
// their own pages. Inserting at the front moves the other pages, which glyphs survive because they
// hold the texture, not the Page.
void GlyphAtlas::addSharedPage() {
  if (sharedAdded_ || sharedFile_.empty()) return;
  std::shared_ptr<Texture> texture = ctx().textures().sharedTexture(sharedFile_);
  if (!texture || texture->pixelsHigh() < sharedRows_) return;
  sharedAdded_ = true;
  Page page;
  page.texture = std::move(texture);
  page.top = page.texture->pixelsHigh() - sharedRows_;
  page.width = page.texture->pixelsWide();
  page.height = sharedRows_;
  // Searched first: text drawn from it batches with the sprites.
  pages_.insert(pages_.begin(), std::move(page));
}

// Shelf packing: a 10 x 20 glyph takes 12 x 22 with padding, so the next starts at x = 12, and the
// 86th on a 1024-wide page opens a shelf at y = 22. The page pointer handed out is valid only
// until the next allocation, which may grow the vector.
bool GlyphAtlas::allocate(int w, int h, Page*& page, int& x, int& y) {
  addSharedPage();
  const int pw = w + kGlyphPadding, ph = h + kGlyphPadding;
  for (Page& p : pages_) {
    if (p.x + pw > p.width) {  // the shelf is full: start the next one
      p.y += p.shelf;
      p.x = 0;
      p.shelf = 0;
    }
    if (pw <= p.width && p.y + ph <= p.height) {
      page = &p;
      x = p.x;
      // The shelf position counts from the page's own top, but glyphs need rows of the whole
      // texture.
      y = p.top + p.y;
      p.x += pw;
      p.shelf = std::max(p.shelf, ph);
      return true;
    }
  }
  TextureBackend* backend = ctx().textures().backend();
  if (!backend || pw > kPageSide || ph > kPageSide) return false;
  std::shared_ptr<Texture> texture = backend->createBlankTexture(kPageSide, kPageSide);
  if (!texture) return false;
  pages_.push_back(Page{std::move(texture), 0, kPageSide, kPageSide, pw, 0, ph});
  page = &pages_.back();
  x = 0;
  y = 0;
  return true;
}

const GlyphAtlas::Glyph* GlyphAtlas::glyph(const std::string& path, int pixelSize, char32_t codePoint) {
  auto key = std::make_tuple(path, pixelSize, codePoint);
  auto it = glyphs_.find(key);
  // A stored nullopt is a known failure: it is neither rasterised nor logged again.
  if (it != glyphs_.end()) return it->second ? &*it->second : nullptr;
  std::optional<Glyph> made;
  FontRasterizer* fonts = currentFontRasterizer();
  TextureBackend* backend = ctx().textures().backend();
  std::optional<GlyphImage> image = fonts ? fonts->rasterizeGlyph(path, pixelSize, codePoint) : std::nullopt;
  if (image) {
    ++rasterized_;
    Glyph g;
    g.width = image->image.width;
    g.height = image->image.height;
    g.left = image->left;
    g.top = image->top;
    g.advance = image->advance;
    Page* page = nullptr;
    int x = 0, y = 0;
    if (g.width <= 0 || g.height <= 0) {
      made = g;  // no ink: only the advance counts
    } else if (backend && allocate(g.width, g.height, page, x, y) &&
               backend->updateTexture(*page->texture, x, y, image->image)) {
      const float tw = static_cast<float>(page->texture->pixelsWide()),
                  th = static_cast<float>(page->texture->pixelsHigh());
      g.texture = page->texture.get();
      g.x = x;
      g.y = y;
      g.u0 = x / tw;
      g.v0 = y / th;
      g.u1 = (x + g.width) / tw;
      g.v1 = (y + g.height) / th;
      made = g;
    } else {
      logOnce("glyphs", path, "no room for the glyphs of '" + path + "'");
    }
  }
  // Map nodes stay put, so labels may keep the returned pointer while more glyphs are added.
  auto [slot, inserted] = glyphs_.emplace(key, made);
  return slot->second ? &*slot->second : nullptr;
}

// Writes into the old rectangles without allocating, so texture coordinates held elsewhere remain
// right. Glyphs without a texture (no ink, or never placed) have nothing to redraw and are not
// counted as failures.
int GlyphAtlas::redrawGlyphs() {
  FontRasterizer* fonts = currentFontRasterizer();
  TextureBackend* backend = ctx().textures().backend();
  int failed = 0;
  for (const auto& [key, glyph] : glyphs_) {
    if (!glyph || !glyph->texture) continue;
    const auto& [path, pixelSize, codePoint] = key;
    const Texture* texture = glyph->texture;
    auto page =
        std::find_if(pages_.begin(), pages_.end(), [texture](const Page& p) { return p.texture.get() == texture; });
    std::optional<GlyphImage> image = fonts ? fonts->rasterizeGlyph(path, pixelSize, codePoint) : std::nullopt;
    // The same font draws the same glyph; another size would not fit its place.
    if (page == pages_.end() || !backend || !image || image->image.width != glyph->width ||
        image->image.height != glyph->height ||
        !backend->updateTexture(*page->texture, glyph->x, glyph->y, image->image)) {
      ++failed;
    }
  }
  if (failed > 0) logf("glyphs", "%d glyphs could not be drawn again after the graphics reset", failed);
  return failed;
}

}  // namespace engine
