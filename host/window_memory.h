#pragma once
// The desktop window's size and place between runs: kept in the data dir's host.json, the
// host's own settings (the game's settings.json does not hold them), under "window".
#include <optional>
#include <string>

#include "engine/window_placement.h"

namespace host {

inline constexpr const char* kHostSettingsFile = "host.json";

// The placement stored in DIR/host.json (dir ends with a separator); nullopt when there is none
// or it cannot be used (logged once: the window then opens as on a first run).
std::optional<engine::WindowPlacement> readWindowPlacement(const std::string& dataDir);

// Stores it, keeping host.json's other keys (one that is not JSON is replaced); false with *why
// set when it cannot be written, or when host.json is there but cannot be read.
bool writeWindowPlacement(const std::string& dataDir, const engine::WindowPlacement& placement, std::string* why);

}  // namespace host
