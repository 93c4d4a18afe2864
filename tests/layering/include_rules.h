#pragma once
// The include rules of the source tree: which folder may include which folder's headers (the table
// in cmake/layers.txt), and where SDL and libraries other than the C++ standard library may appear.
// Plain functions, so each rule is tested case by case before the whole tree is checked against
// them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layering {

// The folders of the source tree and what each may include come from cmake/layers.txt, the
// table the build's links are made from too.

// The layer folder a path relative to the source root lies in ("core/", "engine/detail/", ...),
// with '/' separators; empty when it lies in none.
std::string_view layerOf(std::string_view path);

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
