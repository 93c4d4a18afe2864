/*
 * Builds a texture atlas in three steps: packShelves chooses a place for each image from its size,
 * plistFor writes those places as a frame list, and composeAtlas draws the pixels there. The
 * Packing links them, so the list and the texture must come from the same one. Images are matched
 * to their rects by name, so names must be unique.
 */
#include "tools/assetgen/atlas_packer.h"

#include <algorithm>
#include <numeric>
#include <sstream>
#include <stdexcept>

namespace assetgen {

Packing packShelves(const std::vector<PackInput>& items, int maxWidth, int padding) {
  std::vector<size_t> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorts indexes, not items, so the rects can go back in input order. Height comes first, then
  // width, then name; the name settles ties that std::sort could otherwise leave in any order.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (items[a].h != items[b].h) return items[a].h > items[b].h;
    if (items[a].w != items[b].w) return items[a].w > items[b].w;
    return items[a].name < items[b].name;
  });
  Packing p;
  p.rects.resize(items.size());
  int x = padding, y = padding, shelfHeight = 0;
  for (size_t i : order) {
    const PackInput& it = items[i];
    if (it.w <= 0 || it.h <= 0) throw std::runtime_error("image " + it.name + " is empty");
    if (it.w + 2 * padding > maxWidth) throw std::runtime_error("image " + it.name + " is wider than the texture");
    // With maxWidth 100 and padding 2, a 60x30 image lands at (2,2) and x moves to 64. A 40x20
    // image would need 64 + 40 + 2 = 106, so it opens a new shelf at y = 2 + 30 + 2 = 34. The
    // texture becomes 64 wide and 34 + 20 + 2 = 56 high.
    if (x + it.w + padding > maxWidth) {
      y += shelfHeight + padding;
      x = padding;
      shelfHeight = 0;
    }
    p.rects[i] = PackedRect{it.name, x, y, it.w, it.h};
    x += it.w + padding;
    shelfHeight = std::max(shelfHeight, it.h);
    // x already includes the padding to the right of the rect, so the width needs no extra margin.
    p.width = std::max(p.width, x);
  }
  p.height = y + shelfHeight + padding;
  return p;
}

std::string plistFor(const Packing& packing, const std::string& textureFile) {
  std::vector<const PackedRect*> byName;
  // Pointers into the packing, which must outlive this list; sorting them leaves the packing's own
  // order alone.
  for (const auto& r : packing.rects) byName.push_back(&r);
  std::sort(byName.begin(), byName.end(), [](const PackedRect* a, const PackedRect* b) { return a->name < b->name; });
  std::ostringstream o;
  o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    << "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    << "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
  for (const PackedRect* r : byName) {
    // Images are neither trimmed nor rotated, so the offset is zero and the source size equals the
    // frame size.
    o << "    <key>" << r->name << "</key>\n    <dict>\n"
      << "      <key>frame</key>\n      <string>{{" << r->x << "," << r->y << "},{" << r->w << "," << r->h
      << "}}</string>\n"
      << "      <key>offset</key>\n      <string>{0,0}</string>\n"
      << "      <key>rotated</key>\n      <false/>\n"
      << "      <key>sourceColorRect</key>\n      <string>{{0,0},{" << r->w << "," << r->h << "}}</string>\n"
      << "      <key>sourceSize</key>\n      <string>{" << r->w << "," << r->h << "}</string>\n"
      << "    </dict>\n";
  }
  o << "  </dict>\n  <key>metadata</key>\n  <dict>\n"
    << "    <key>format</key>\n    <integer>2</integer>\n"
    << "    <key>realTextureFileName</key>\n    <string>" << textureFile << "</string>\n"
    << "    <key>size</key>\n    <string>{" << packing.width << "," << packing.height << "}</string>\n"
    << "    <key>textureFileName</key>\n    <string>" << textureFile << "</string>\n"
    << "  </dict>\n</dict>\n</plist>\n";
  return o.str();
}

Canvas composeAtlas(const Packing& packing, const std::vector<NamedImage>& images) {
  Canvas atlas(packing.width, packing.height);
  for (const auto& r : packing.rects) {
    auto it = std::find_if(images.begin(), images.end(), [&](const NamedImage& n) { return n.name == r.name; });
    if (it == images.end()) throw std::runtime_error("no image for frame " + r.name);
    // SOURCE so the transparent padding stays exactly transparent around each frame.
    cairo_save(atlas.cr());
    // The clip is what protects the other frames: painting with SOURCE also writes the transparent
    // area outside the image, which would wipe everything drawn earlier.
    cairo_rectangle(atlas.cr(), r.x, r.y, r.w, r.h);
    cairo_clip(atlas.cr());
    cairo_set_operator(atlas.cr(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(atlas.cr(), it->canvas.surface(), r.x, r.y);
    cairo_paint(atlas.cr());
    cairo_restore(atlas.cr());
  }
  return atlas;
}

}  // namespace assetgen
