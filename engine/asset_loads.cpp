#include "engine/detail/asset_loads.h"

#include <string_view>

#include "engine/context.h"
#include "engine/files.h"
#include "engine/log.h"

namespace engine {

namespace {

// Reads `file` and parses its text with `parse(text, file)`; a file that cannot be read is
// logged under `tag`, as the parsers log what is malformed.
template <class Parse>
auto readAndParse(const std::string& file, std::string_view tag, Parse parse)
    -> decltype(parse(std::string_view{}, file)) {
  std::optional<std::string> text = ctx().files().readText(file);
  if (!text) {
    log(tag, file + ": cannot read the file");
    return std::nullopt;
  }
  return parse(*text, file);
}

}  // namespace

std::optional<FrameList> loadFrameList(const std::string& file) { return readAndParse(file, "plist", parseFrameList); }

std::optional<SkeletonAtlas> loadSkeletonAtlas(const std::string& file) {
  return readAndParse(file, "atlas", parseSkeletonAtlas);
}

std::optional<SkeletonData> loadSkeletonJson(const std::string& file, float scale) {
  return readAndParse(file, "skeleton", [scale](std::string_view json, const std::string& name) {
    return parseSkeletonJson(json, name, scale);
  });
}

}  // namespace engine
