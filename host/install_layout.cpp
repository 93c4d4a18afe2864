#include "host/install_layout.h"

namespace fs = std::filesystem;

namespace host {

namespace {
// Every assets root holds it (tools/assetgen writes it last), so a folder without it is not one.
constexpr const char* kAssetsMarker = "app.json";
}  // namespace

std::string assetsBesideProgram(const fs::path& exe) {
  const fs::path bin = exe.parent_path();
  for (const fs::path& root : {bin / "assets", bin.parent_path() / "share" / "ninefold"}) {
    std::error_code ec;
    if (fs::is_regular_file(root / kAssetsMarker, ec)) return root.lexically_normal().string();
  }
  return {};
}

}  // namespace host
