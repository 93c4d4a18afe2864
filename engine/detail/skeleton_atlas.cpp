/*
 * Reads the text atlas that lists page images and the regions packed on them, then picks page
 * files and texture coordinates from the result. parseSkeletonAtlas runs an AtlasReader once over
 * the lines: the first line of a block names a page, its fields follow, and then come regions with
 * theirs until a blank line. A region is collected in region_ and checked only once the next
 * region, a blank line or the end of the text closes it, because its fields may come in any order.
 * The first error throws, so a caller gets a whole atlas or none.
 */
#include "engine/detail/skeleton_atlas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/detail/text_fields.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr std::string_view kLogTag = "atlas";

// Unwinds the reader from any depth; parseSkeletonAtlas catches it and adds the file name.
struct AtlasError {
  std::string message;
};

// Works for a single read(): the position, the line number and the atlas being built are never
// reset.
class AtlasReader {
 public:
  explicit AtlasReader(std::string_view text) : text_(text) {}

  SkeletonAtlas read() {
    // Left in place, the mark would become part of the first page's file name.
    if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);  // UTF-8 byte-order mark
    bool expectPage = true;
    while (nextLine()) {
      const std::string_view line = parse::trim(line_);
      if (line.empty()) {
        // A blank line ends the page; the next line that holds anything names a new one.
        finishRegion();
        expectPage = true;
        continue;
      }
      if (expectPage) {
        startPage(line);
        expectPage = false;
        continue;
      }
      const size_t colon = line.find(':');
      // A line without a colon can only be a region's name here, so the region before it is
      // complete.
      if (colon == std::string_view::npos) {
        finishRegion();
        startRegion(line);
        continue;
      }
      const std::string_view key = parse::trim(line.substr(0, colon));
      const std::string_view value = parse::trim(line.substr(colon + 1));
      // Once a region has started, fields no longer reach the page until a blank line and a new
      // page name.
      if (inRegion_) {
        regionField(key, value);
      } else {
        pageField(key, value);
      }
    }
    // The last region has no following line to close it.
    finishRegion();
    return std::move(atlas_);
  }

 private:
  // Handles a last line without a newline; a newline at the very end does not yield an extra empty
  // line. Line numbers start at 1.
  bool nextLine() {
    if (pos_ >= text_.size()) return false;
    const size_t end = text_.find('\n', pos_);
    line_ = text_.substr(pos_, end == std::string_view::npos ? std::string_view::npos : end - pos_);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    ++lineNumber_;
    return true;
  }

  [[noreturn]] void fail(const std::string& message) const {
    throw AtlasError{"line " + std::to_string(lineNumber_) + ": " + message};
  }

  std::vector<int> ints(std::string_view key, std::string_view value, size_t count) const {
    auto v = parse::toInts(value, count);
    if (!v) fail('\'' + std::string(key) + "' needs " + std::to_string(count) + " whole numbers");
    return *v;
  }

  // The size stays 0 × 0 until a `size` field arrives, which finishRegion takes as unknown.
  void startPage(std::string_view name) {
    if (!parse::isSafeRelativeName(name)) fail("page image '" + std::string(name) + "' leaves the atlas's folder");
    atlas_.pages.push_back({std::string(name), 0, 0, false, {}});
    inRegion_ = false;
  }

  void pageField(std::string_view key, std::string_view value) {
    // There is always a page here: the first line that isn't blank goes to startPage, which adds
    // one or throws.
    AtlasPage& page = atlas_.pages.back();
    if (key == "size") {
      auto v = ints(key, value, 2);
      if (v[0] < 0 || v[1] < 0) fail("negative page size");
      page.width = v[0];
      page.height = v[1];
    } else if (key == "pma") {
      page.premultipliedAlpha = boolean(key, value);
    } else if (key == "smaller") {
      const std::vector<std::string_view> parts = parse::splitCommas(value);
      const auto w = parts.size() == 3 ? parse::toInt(parts[1]) : std::nullopt;
      const auto h = parts.size() == 3 ? parse::toInt(parts[2]) : std::nullopt;
      if (!w || !h) fail("'smaller' needs a file name, a width and a height");
      if (*w < 1 || *h < 1) fail("a smaller page has no pixels");
      if (!parse::isSafeRelativeName(parts[0]))
        fail("page image '" + std::string(parts[0]) + "' leaves the atlas's folder");
      page.smaller.push_back({std::string(parts[0]), *w, *h});
    }
    // format, filter, repeat and anything newer concern the loader only.
  }

  bool boolean(std::string_view key, std::string_view value) const {
    if (value == "true") return true;
    if (value == "false") return false;
    fail('\'' + std::string(key) + "' is neither true nor false");
  }

  void startRegion(std::string_view name) {
    region_ = AtlasRegion{};
    region_.name = std::string(name);
    // Kept as an index, since adding pages may move them in memory.
    region_.page = static_cast<int>(atlas_.pages.size()) - 1;
    inRegion_ = true;
    hasSize_ = false;
    // Remembered because a region's faults are found only when a later line closes it.
    regionLine_ = lineNumber_;
  }

  void regionField(std::string_view key, std::string_view value) {
    if (key == "rotate") {
      if (value == "true" || value == "false") {
        region_.degrees = value == "true" ? 90 : 0;
      } else {
        auto d = parse::toInt(value);
        if (!d || *d % 90 != 0) fail("'rotate' must be true, false or a multiple of 90");
        // Brings any multiple into 0, 90, 180 or 270, negative ones too: -90 gives 270 and 450
        // gives 90. regionTexCoords relies on this range for its corner shift.
        region_.degrees = ((*d % 360) + 360) % 360;
      }
    } else if (key == "xy") {
      auto v = ints(key, value, 2);
      region_.x = v[0];
      region_.y = v[1];
    } else if (key == "size") {
      auto v = ints(key, value, 2);
      setSize(v[0], v[1]);
    } else if (key == "bounds") {
      auto v = ints(key, value, 4);
      region_.x = v[0];
      region_.y = v[1];
      setSize(v[2], v[3]);
    } else if (key == "orig") {
      auto v = ints(key, value, 2);
      setOriginal(v[0], v[1]);
    } else if (key == "offset") {
      auto v = ints(key, value, 2);
      region_.offsetX = v[0];
      region_.offsetY = v[1];
    } else if (key == "offsets") {
      auto v = ints(key, value, 4);
      region_.offsetX = v[0];
      region_.offsetY = v[1];
      setOriginal(v[2], v[3]);
    } else if (key == "index") {
      auto v = parse::toInt(value);
      if (!v) fail("'index' is not a whole number");
      region_.index = *v;
    }
    // split, pad and named values are for nine-patches and custom data; nothing here uses them.
  }

  void setSize(int w, int h) {
    if (w < 0 || h < 0) fail("negative region size");
    region_.width = w;
    region_.height = h;
    hasSize_ = true;
  }

  void setOriginal(int w, int h) {
    if (w < 0 || h < 0) fail("negative original size");
    region_.originalWidth = w;
    region_.originalHeight = h;
  }

  // Does nothing when no region is open, so read() can call it at every boundary.
  void finishRegion() {
    if (!inRegion_) return;
    inRegion_ = false;
    if (!hasSize_) {
      // Makes the message point at the region's name instead of the line that closed it.
      lineNumber_ = regionLine_;
      fail("region '" + region_.name + "' has no size");
    }
    // Without an original size the region counts as untrimmed.
    if (region_.originalWidth == 0 && region_.originalHeight == 0) {
      region_.originalWidth = region_.width;
      region_.originalHeight = region_.height;
    }
    const AtlasPage& page = atlas_.pages[static_cast<size_t>(region_.page)];
    // Width and height are those of the upright image, so a quarter turn swaps them on the page:
    // 30 × 10 at 90 degrees covers 10 × 30. The sums below are made in long long so that large
    // coordinates cannot overflow.
    const bool sideways = region_.degrees == 90 || region_.degrees == 270;
    const long long w = sideways ? region_.height : region_.width;
    const long long h = sideways ? region_.width : region_.height;
    // Texture coordinates outside the page are refused by the renderer; say so here instead.
    if (region_.x < 0 || region_.y < 0 ||
        (page.width > 0 && page.height > 0 && (region_.x + w > page.width || region_.y + h > page.height))) {
      lineNumber_ = regionLine_;
      fail("region '" + region_.name + "' lies outside its page");
    }
    // The moved-from region_ is not read again before startRegion resets it.
    atlas_.regions.push_back(std::move(region_));
  }

  // Only a view, as is line_: the text must outlive the reader.
  std::string_view text_;
  size_t pos_ = 0;
  std::string_view line_;
  int lineNumber_ = 0;
  SkeletonAtlas atlas_;
  AtlasRegion region_;
  bool inRegion_ = false;
  bool hasSize_ = false;
  int regionLine_ = 0;
};

}  // namespace

// With duplicate names the first region in the list wins; -1 means there is none.
int SkeletonAtlas::findRegion(std::string_view name) const {
  for (size_t i = 0; i < regions.size(); ++i)
    if (regions[i].name == name) return static_cast<int>(i);
  return -1;
}

// Sizes are rounded up so a copy never has fewer pixels than are shown. A 1024 × 512 page at scale
// 0.4 needs 410 × 205, so a 512 × 256 copy will do and a 256 × 128 one will not. Null means the
// page itself is to be used; the negated test also sends a NaN scale there.
const SmallerPage* smallestPageFor(const AtlasPage& page, float scale) {
  if (page.width <= 0 || page.height <= 0 || !(scale < 1)) return nullptr;
  const int width = static_cast<int>(std::ceil(page.width * scale)),
            height = static_cast<int>(std::ceil(page.height * scale));
  const SmallerPage* best = nullptr;
  for (const SmallerPage& copy : page.smaller) {
    if (copy.width < width || copy.height < height || copy.width >= page.width) continue;
    // Areas are compared in 64 bits, and on a tie the copy listed first stays.
    if (!best || int64_t{copy.width} * copy.height < int64_t{best->width} * best->height) best = &copy;
  }
  return best;
}

// Gives the files in order of preference: copies large enough, smallest first, then the page, then
// copies that are too small, largest first. In the example above that is the 512 × 256 copy, the
// page, the 256 × 128 copy.
std::vector<std::string> pageFilesFor(const AtlasPage& page, float scale) {
  if (page.width <= 0 || page.height <= 0) return {page.fileName};
  const float shown = scale < 1 ? scale : 1.0f;
  const int width = static_cast<int>(std::ceil(page.width * shown)),
            height = static_cast<int>(std::ceil(page.height * shown));
  const auto area = [](const SmallerPage* p) { return int64_t{p->width} * p->height; };
  std::vector<const SmallerPage*> holding, tooSmall;
  for (const SmallerPage& copy : page.smaller) {
    if (copy.width >= page.width) continue;  // no smaller than the page: never loaded
    (copy.width >= width && copy.height >= height ? holding : tooSmall).push_back(&copy);
  }
  // Stable sorting keeps copies of equal area in the order of the atlas.
  std::stable_sort(holding.begin(), holding.end(), [&](auto* a, auto* b) { return area(a) < area(b); });
  std::stable_sort(tooSmall.begin(), tooSmall.end(), [&](auto* a, auto* b) { return area(a) > area(b); });
  std::vector<std::string> files;
  for (const SmallerPage* p : holding) files.push_back(p->fileName);
  files.push_back(page.fileName);
  for (const SmallerPage* p : tooSmall) files.push_back(p->fileName);
  return files;
}

std::optional<SkeletonAtlas> parseSkeletonAtlas(std::string_view text, const std::string& fileName) {
  try {
    return AtlasReader(text).read();
  } catch (const AtlasError& e) {
    log(kLogTag, fileName + ": " + e.message);
    return std::nullopt;
  }
}

// Corners come in the upright image's order: bottom left, bottom right, top right, top left.
std::array<Vec2, 4> regionTexCoords(const AtlasRegion& r, float pageWidth, float pageHeight) {
  // Avoids dividing by zero when the page's size is not known.
  if (pageWidth <= 0 || pageHeight <= 0) return {};
  const bool sideways = r.degrees == 90 || r.degrees == 270;
  const float w = static_cast<float>(sideways ? r.height : r.width);
  const float h = static_cast<float>(sideways ? r.width : r.height);
  const auto clamp01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  const float u0 = clamp01(r.x / pageWidth), u1 = clamp01((r.x + w) / pageWidth);
  const float v0 = clamp01(r.y / pageHeight), v1 = clamp01((r.y + h) / pageHeight);
  // The region's corners in the page (v grows downward), counterclockwise as seen.
  const std::array<Vec2, 4> page = {Vec2{u0, v1}, Vec2{u1, v1}, Vec2{u1, v0}, Vec2{u0, v0}};
  // Turning the image counterclockwise by a quarter moves each corner one step along.
  const int shift = r.degrees / 90;
  std::array<Vec2, 4> out;
  // At 90 degrees the shift is 1, so the image's bottom left is read from the page's bottom right
  // (u1, v1), and its top left wraps round to (u0, v1).
  for (int k = 0; k < 4; ++k) out[k] = page[(k + shift) % 4];
  return out;
}

}  // namespace engine
