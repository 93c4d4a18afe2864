#pragma once
// Reader of the line-based texture atlas text that accompanies a skeleton: pages (an image
// each) and the named regions packed into them. Both the older form (`xy:`, `size:`, `orig:`,
// `offset:`, `rotate: true`) and the newer one (`bounds:`, `offsets:`, `rotate: 90`) are read.
//
// A malformed file is logged with its name and gives no result at all.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

// A copy of a page's image shipped at a smaller size, for frames that show the page smaller.
struct SmallerPage {
  std::string fileName;  // relative to the atlas's folder
  int width = 0, height = 0;
};

struct AtlasPage {
  std::string fileName;       // relative to the atlas's folder
  int width = 0, height = 0;  // zero when the file does not say; then the image's size counts
  bool premultipliedAlpha = false;
  // Lines `smaller: NAME, WIDTH, HEIGHT` (ours; other readers skip a field they do not know).
  std::vector<SmallerPage> smaller;
};

struct AtlasRegion {
  std::string name;
  int page = 0;  // index into SkeletonAtlas::pages
  // Top-left corner in the page, pixels, y down; width and height of the image as drawn
  // (before the packer turned it). A region turned by 90 or 270 covers height × width pixels.
  int x = 0, y = 0, width = 0, height = 0;
  int degrees = 0;  // how far the packer turned the image counterclockwise: 0, 90, 180 or 270
  // The untrimmed image, and where the trimmed one sits in it (from its left and bottom edges).
  int originalWidth = 0, originalHeight = 0;
  int offsetX = 0, offsetY = 0;
  int index = -1;  // frame number of an image sequence, -1 when none
};

struct SkeletonAtlas {
  std::vector<AtlasPage> pages;
  std::vector<AtlasRegion> regions;  // in file order

  // The first region of that name; -1 when there is none.
  int findRegion(std::string_view name) const;
};

// The smallest of the page's smaller copies that holds the page at `scale` (at least
// ceil(size × scale) pixels each way, the size a shrink of the page to that scale makes); null
// when none does (the page itself is then the one to load) or the page states no size.
const SmallerPage* smallestPageFor(const AtlasPage& page, float scale);

// The files that can show the page at `scale`, best first: the smallest copy that holds it (or
// the page itself when none does), then the larger ones up to the page, then the copies too
// small to hold it, largest first (shown a little soft, but shown). For a build that has only
// some of them (a browser fetches the one its frame needs): the first one there is the one to
// load. A page that states no size or lists no copies has only itself.
std::vector<std::string> pageFilesFor(const AtlasPage& page, float scale);

// `fileName` only names the file in log lines.
std::optional<SkeletonAtlas> parseSkeletonAtlas(std::string_view text, const std::string& fileName);

// Texture coordinates in [0, 1] of the region's corners as drawn, in the order bottom-left,
// bottom-right, top-right, top-left, for a page of the given pixel size.
std::array<Vec2, 4> regionTexCoords(const AtlasRegion& region, float pageWidth, float pageHeight);

}  // namespace engine
