#pragma once
// The include rules of the source tree: which folder may include which folder's headers, and where
// SDL and libraries other than the C++ standard library may appear. Plain functions, so each rule is
// tested case by case before the whole tree is checked against them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layering {

// A folder of the source tree as the rules see it. Engine, EngineDetail and EngineSdl are the
// engine's public headers, its internal ones and its SDL backend; BenchBaseline holds the plain SDL
// programs the benchmarks measure the game against.
enum class Layer {
  Core,
  Engine,
  EngineDetail,
  EngineSdl,
  Services,
  App,
  Scenes,
  Host,
  Tests,
  Bench,
  BenchBaseline,
  Tools,
  Other
};

// The layer of a path relative to the source root, with '/' separators.
Layer layerOf(std::string_view path);

// The folder a layer is, as people write it: "core/", "engine/detail/", ...
std::string_view folderOf(Layer layer);

// One #include line of a source file.
struct IncludeLine {
  int line = 0;         // 1-based
  std::string header;   // as written between the quotes or angle brackets
  bool angled = false;  // <header> rather than "header"
};

// The #include lines of a file's text, skipping those inside comments.
std::vector<IncludeLine> includeLines(std::string_view text);

// What an include line names, once resolved against the tree: one of our headers (path relative to
// the source root) or an outside header (path as written).
struct IncludedHeader {
  std::string path;
  bool ours = false;
};

// Why the file at `file` (root-relative) may not include `header`, or nothing when it may.
std::optional<std::string> includeViolation(std::string_view file, const IncludedHeader& header);

}  // namespace layering
