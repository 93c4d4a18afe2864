/*
 * Keeps the window's placement as one object inside a JSON file it shares with other settings.
 * Both public functions load the whole document through readSettings and share its three outcomes:
 * the stored object, an empty one to start from, or nullopt for a file that must be left alone.
 * Reading accepts the placement whole or not at all; writing replaces one key in the loaded
 * document and saves everything back.
 */
#include "host/window_memory.h"

#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/log.h"

namespace host {

namespace {

// Larger than any host.json this program writes.
constexpr std::size_t kMaxHostSettingsBytes = 64 * 1024;
// Screen coordinates beyond these are no desktop's.
constexpr int kMaxCoordinate = 1 << 20;
constexpr int kMaxWindowSide = 1 << 16;
constexpr const char* kWindowKey = "window";

using nlohmann::json;

// The stored object, an empty one when the file is missing or is no JSON object, nullopt when
// it is there but cannot be read (and so is not to be written over).
std::optional<json> readSettings(const std::string& path, bool logProblems) {
  const engine::FileRead read = engine::readFile(path, kMaxHostSettingsBytes);
  if (read.status == engine::FileRead::Status::Missing) return json::object();
  if (!read.ok()) {
    if (logProblems)
      engine::log("window", "cannot read " + path + " (" + read.reason + "); the window opens as on a first run");
    return std::nullopt;
  }
  // With exceptions turned off, malformed text gives a discarded value, which is no object and so
  // takes the branch below.
  json settings = json::parse(read.bytes, nullptr, false);
  if (!settings.is_object()) {
    if (logProblems) engine::log("window", path + " is not a JSON object; the window opens as on a first run");
    return json::object();
  }
  return settings;
}

// Sets out only on success. The number is read as long long so that its range is checked before it
// is narrowed to int; a value stored as 800.0 is a float and is refused.
bool intIn(const json& object, const char* key, int low, int high, int& out) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return false;
  const auto v = it->get<long long>();
  if (v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

std::optional<engine::WindowPlacement> readWindowPlacement(const std::string& dataDir) {
  const std::string path = dataDir + kHostSettingsFile;
  const std::optional<json> settings = readSettings(path, true);
  if (!settings) return std::nullopt;
  const auto it = settings->find(kWindowKey);
  if (it == settings->end()) return std::nullopt;
  engine::WindowPlacement p;
  const json& w = *it;
  // The checks stop at the first failure, when p may already hold some of the fields; it is then
  // dropped rather than returned half filled.
  if (!w.is_object() || !intIn(w, "x", -kMaxCoordinate, kMaxCoordinate, p.x) ||
      !intIn(w, "y", -kMaxCoordinate, kMaxCoordinate, p.y) ||
      !intIn(w, "width", engine::kMinWindowSide, kMaxWindowSide, p.width) ||
      !intIn(w, "height", engine::kMinWindowSide, kMaxWindowSide, p.height)) {
    engine::log("window", path + ": the window's place is unusable; it opens as on a first run");
    return std::nullopt;
  }
  p.centred = false;
  const auto maximized = w.find("maximized");
  // Optional, unlike the four numbers: absent or not a boolean counts as false. The type is tested
  // first because get<bool> throws on another type.
  p.maximized = maximized != w.end() && maximized->is_boolean() && maximized->get<bool>();
  return p;
}

bool writeWindowPlacement(const std::string& dataDir, const engine::WindowPlacement& placement, std::string* why) {
  const std::string path = dataDir + kHostSettingsFile;
  std::optional<json> settings = readSettings(path, false);
  if (!settings) {
    if (why) *why = "it exists but cannot be read, so it is left as it is";
    return false;
  }
  (*settings)[kWindowKey] = {{"x", placement.x},
                             {"y", placement.y},
                             {"width", placement.width},
                             {"height", placement.height},
                             {"maximized", placement.maximized}};
  return engine::writeFileAtomically(path, settings->dump(2) + "\n", why);
}

}  // namespace host
