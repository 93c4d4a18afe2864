// The skeleton's texture atlas text from any input: an atlas is whole or absent, each region
// names an existing page, has sizes that are not negative, a quarter-turn rotation, lies inside
// a page of known size, and maps to texture coordinates in [0, 1]; written back in the newer
// form, it reads as the same pages and regions.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/detail/skeleton_atlas.h"
#include "engine/log.h"
#include "fuzz/fuzz_check.h"

namespace {

// A page of unknown size is drawn with its image's size; any image will do for the check.
constexpr float kImageSide = 64;

// Puts each page's regions under its own header, since the text ties a region to a page by
// position alone.
std::string write(const engine::SkeletonAtlas& atlas) {
  std::string out;
  for (std::size_t p = 0; p < atlas.pages.size(); ++p) {
    const engine::AtlasPage& page = atlas.pages[p];
    out += "\n" + page.fileName + "\n";
    out += "size: " + std::to_string(page.width) + "," + std::to_string(page.height) + "\n";
    out += std::string("pma: ") + (page.premultipliedAlpha ? "true" : "false") + "\n";
    for (const engine::AtlasRegion& r : atlas.regions) {
      // Regions come out grouped by page. The caller compares them index by index, so the parser
      // must already hold them in page order: pages 0, 1, 0 would come back as 0, 0, 1 and fail.
      if (r.page != static_cast<int>(p)) continue;
      out += r.name + "\n";
      out += "  bounds: " + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
             std::to_string(r.height) + "\n";
      out += "  offsets: " + std::to_string(r.offsetX) + "," + std::to_string(r.offsetY) + "," +
             std::to_string(r.originalWidth) + "," + std::to_string(r.originalHeight) + "\n";
      out += "  rotate: " + std::to_string(r.degrees) + "\n";
      out += "  index: " + std::to_string(r.index) + "\n";
    }
  }
  return out;
}

bool sameRegion(const engine::AtlasRegion& a, const engine::AtlasRegion& b) {
  return a.name == b.name && a.page == b.page && a.x == b.x && a.y == b.y && a.width == b.width &&
         a.height == b.height && a.degrees == b.degrees && a.originalWidth == b.originalWidth &&
         a.originalHeight == b.originalHeight && a.offsetX == b.offsetX && a.offsetY == b.offsetY && a.index == b.index;
}

// Order matters inside the loop: the page index is proved to be in range before it is used to
// fetch the page.
void check(const engine::SkeletonAtlas& atlas) {
  for (const engine::AtlasPage& page : atlas.pages) FUZZ_CHECK(page.width >= 0 && page.height >= 0);
  for (const engine::AtlasRegion& r : atlas.regions) {
    FUZZ_CHECK(r.page >= 0 && static_cast<std::size_t>(r.page) < atlas.pages.size());
    FUZZ_CHECK(r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0);
    FUZZ_CHECK(r.originalWidth >= 0 && r.originalHeight >= 0);
    FUZZ_CHECK(r.degrees == 0 || r.degrees == 90 || r.degrees == 180 || r.degrees == 270);
    const engine::AtlasPage& page = atlas.pages[static_cast<std::size_t>(r.page)];
    // A page with either side at 0 counts as unknown, and its regions have no edge to be measured
    // against.
    const bool known = page.width > 0 && page.height > 0;
    // Width and height are those of the upright region. Turned by 90 or 270 degrees, a 30 by 10
    // region covers 10 pixels across and 30 down, so the two swap in the edge checks.
    const bool sideways = r.degrees == 90 || r.degrees == 270;
    if (known) {
      // The cast makes the sum a long long, so a large x plus a large width cannot overflow an int
      // and slip under the page width.
      FUZZ_CHECK(r.x + static_cast<long long>(sideways ? r.height : r.width) <= page.width);
      FUZZ_CHECK(r.y + static_cast<long long>(sideways ? r.width : r.height) <= page.height);
      for (const engine::Vec2& uv :
           engine::regionTexCoords(r, static_cast<float>(page.width), static_cast<float>(page.height)))
        FUZZ_CHECK(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1);
    } else {
      // No edge check came before this, so a region may reach past the 64 pixel side. The
      // coordinates must still be within 0 and 1, which makes regionTexCoords itself answerable
      // for the range.
      for (const engine::Vec2& uv : engine::regionTexCoords(r, kImageSide, kImageSide))
        FUZZ_CHECK(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1);
    }
  }
}

}  // namespace

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::setLogEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A view of the fuzzer's own buffer, which has no terminating zero and is valid only during this
  // call.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto atlas = engine::parseSkeletonAtlas(text, "fuzz.atlas");
  if (!atlas) return 0;
  // Must come before write(), which would silently drop a region whose page index matches no page.
  check(*atlas);
  const auto again = engine::parseSkeletonAtlas(write(*atlas), "written.atlas");
  FUZZ_CHECK(again.has_value());
  // Equal counts are settled first, because the loops below index both atlases with one index.
  FUZZ_CHECK(again->pages.size() == atlas->pages.size() && again->regions.size() == atlas->regions.size());
  for (std::size_t i = 0; i < atlas->pages.size(); ++i) {
    const engine::AtlasPage &a = again->pages[i], &b = atlas->pages[i];
    FUZZ_CHECK(a.fileName == b.fileName && a.width == b.width && a.height == b.height &&
               a.premultipliedAlpha == b.premultipliedAlpha);
  }
  for (std::size_t i = 0; i < atlas->regions.size(); ++i) FUZZ_CHECK(sameRegion(again->regions[i], atlas->regions[i]));
  return 0;
}
