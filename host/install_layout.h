#pragma once
// Where an installed program finds what it ships with. Installed, the program is P/bin/ninefold
// and its assets are P/share/ninefold/; a build or an unpacked folder has them beside the
// program as assets/. Both are found from the program's own path, so a moved prefix still works.
#include <filesystem>
#include <string>

namespace host {

// The assets root for the program at `exe` (an absolute path): `assets/` beside it, else
// `../share/ninefold/` from its folder, each only when it holds the game's app.json. Empty
// when neither does.
std::string assetsBesideProgram(const std::filesystem::path& exe);

}  // namespace host
