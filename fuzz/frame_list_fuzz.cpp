// The atlas frame list (plist) from any text: a list is whole or absent, its frames have sizes
// that are not negative, finite numbers and distinct names, and lie inside a texture of known
// size; written back as a frame list of the same format, it reads as the same frames.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "engine/detail/plist.h"
#include "engine/log.h"
#include "fuzz/fuzz_check.h"

namespace {

// Nine significant digits are enough to bring any finite float back exactly, which is what lets
// sameFrame() compare with == after the round trip: 0.1f is written as 0.100000001 and reads back
// as the same float. With fewer digits, some frames would differ after rereading.
std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  return text;
}
std::string point(engine::Vec2 p) { return "{" + number(p.x) + "," + number(p.y) + "}"; }
std::string size(engine::Size s) { return "{" + number(s.width) + "," + number(s.height) + "}"; }
std::string rect(const engine::Rect& r) { return "{" + point(r.origin) + "," + size(r.size) + "}"; }

// Goes through the text once, so an ampersand it has just written is not escaped again: "a&lt;"
// becomes "a&amp;lt;", which reads back as the original five characters. Quotes are left alone
// because the result only ever stands between tags, not inside an attribute.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string entry(std::string_view key, const std::string& valueXml) {
  return "<key>" + escaped(key) + "</key>" + valueXml + "\n";
}
std::string text(std::string_view s) { return "<string>" + escaped(s) + "</string>"; }
std::string flag(bool b) { return b ? "<true/>" : "<false/>"; }

// Writes the keys that belong to the list's format: format 3 has its own names, formats 1 and 2
// share the others. sourceColorRect is left out for format 3 and aliases for the other two, yet
// sameFrame() compares both fields, so the reader must arrive at the same values without them.
std::string write(const engine::FrameList& list) {
  std::string frames;
  for (const engine::FrameDef& f : list.frames) {
    std::string dict;
    if (list.format == 3) {
      dict += entry("textureRect", text(rect(f.rect)));
      dict += entry("spriteSize", text(size(f.rect.size)));
      dict += entry("textureRotated", flag(f.rotated));
      dict += entry("spriteOffset", text(point(f.offset)));
      dict += entry("spriteSourceSize", text(size(f.sourceSize)));
      std::string aliases;
      for (const std::string& a : f.aliases) aliases += text(a);
      dict += entry("aliases", "<array>" + aliases + "</array>");
    } else {
      dict += entry("frame", text(rect(f.rect)));
      dict += entry("rotated", flag(f.rotated));
      dict += entry("offset", text(point(f.offset)));
      dict += entry("sourceSize", text(size(f.sourceSize)));
      dict += entry("sourceColorRect", text(rect(f.sourceColorRect)));
    }
    frames += entry(f.name, "<dict>\n" + dict + "</dict>");
  }
  std::string meta = entry("format", "<integer>" + std::to_string(list.format) + "</integer>");
  // An empty name is written as no key at all, so a missing key has to read back as an empty name.
  if (!list.textureFileName.empty()) meta += entry("textureFileName", text(list.textureFileName));
  meta += entry("size", text(size(list.textureSize)));
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n" +
         entry("frames", "<dict>\n" + frames + "</dict>") + entry("metadata", "<dict>\n" + meta + "</dict>") +
         "</dict></plist>\n";
}

bool finite(engine::Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool usable(engine::Size s) {
  return std::isfinite(s.width) && std::isfinite(s.height) && s.width >= 0 && s.height >= 0;
}

void check(const engine::FrameList& list) {
  FUZZ_CHECK(list.format >= 1 && list.format <= 3);
  FUZZ_CHECK(usable(list.textureSize));
  std::set<std::string> names;
  for (const engine::FrameDef& f : list.frames) {
    // insert() reports false in `second` when the name is already in the set, so a repeated frame
    // name breaks the check.
    FUZZ_CHECK(names.insert(f.name).second);
    FUZZ_CHECK(finite(f.rect.origin) && usable(f.rect.size));
    FUZZ_CHECK(finite(f.offset) && usable(f.sourceSize));
    // Only finiteness is asked of this size; unlike the other sizes, it may be negative here.
    FUZZ_CHECK(finite(f.sourceColorRect.origin) && std::isfinite(f.sourceColorRect.size.width) &&
               std::isfinite(f.sourceColorRect.size.height));
    // A texture size with a zero side counts as unknown, and the bounds are then not checked.
    if (list.textureSize.width > 0 && list.textureSize.height > 0) {
      // A rotated frame takes up its rect with the sides swapped. A 30x10 frame at x = 90 in a
      // texture 100 wide fits when rotated (90 + 10 = 100), but not upright (90 + 30 = 120).
      const float w = f.rotated ? f.rect.size.height : f.rect.size.width;
      const float h = f.rotated ? f.rect.size.width : f.rect.size.height;
      FUZZ_CHECK(f.rect.origin.x >= 0 && f.rect.origin.y >= 0);
      FUZZ_CHECK(f.rect.origin.x + w <= list.textureSize.width && f.rect.origin.y + h <= list.textureSize.height);
    }
  }
}

bool sameFrame(const engine::FrameDef& a, const engine::FrameDef& b) {
  return a.name == b.name && a.rect == b.rect && a.rotated == b.rotated && a.offset == b.offset &&
         a.sourceSize == b.sourceSize && a.sourceColorRect == b.sourceColorRect && a.aliases == b.aliases;
}

}  // namespace

// libFuzzer calls this once, before the first input, so logging stays off for the whole run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::setLogEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  const auto list = engine::parseFrameList(xml, "fuzz.plist");
  // Refusing the text is a proper outcome, so the run ends here without a failure.
  if (!list) return 0;
  // Has to come before write(): it rules out infinities and NaN, which number() would print as
  // words instead of digits.
  check(*list);
  const std::string written = write(*list);
  const auto again = engine::parseFrameList(written, "written.plist");
  FUZZ_CHECK(again.has_value());
  // The equal frame counts checked here keep the index into again->frames in range below. Frames
  // are compared by position, so their order must survive as well.
  FUZZ_CHECK(again->format == list->format && again->textureFileName == list->textureFileName &&
             again->textureSize == list->textureSize && again->frames.size() == list->frames.size());
  for (std::size_t i = 0; i < list->frames.size(); ++i) FUZZ_CHECK(sameFrame(again->frames[i], list->frames[i]));
  return 0;
}
