#include "app/daily_game.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/files.h"

namespace {

// A settings file is small; one larger than this is not one the daily game wrote.
constexpr std::size_t kMaxSettingsBytes = 1u << 20;
// What a new day's game takes from the ordinary settings: how the player likes the game to look
// and sound.
constexpr const char* kCarriedKeys[] = {"k_theme", "sfx_enable"};

nlohmann::json readSettings(const std::string& path) {
  const std::optional<std::string> text = engine::readWholeFile(path, kMaxSettingsBytes);
  if (!text) return nlohmann::json::object();
  nlohmann::json parsed = nlohmann::json::parse(std::string_view(*text), nullptr, /*allow_exceptions=*/false);
  return parsed.is_object() ? parsed : nlohmann::json::object();
}

}  // namespace

unsigned dailySeed(std::time_t now) {
  std::tm utc{};
  gmtime_r(&now, &utc);
  return static_cast<unsigned>((utc.tm_year + 1900) * 10000 + (utc.tm_mon + 1) * 100 + utc.tm_mday);
}

std::string prepareDailyDir(const std::string& givenDir, unsigned day, std::string* why) {
  const std::string dataDir = givenDir.empty() || givenDir.back() == '/' ? givenDir : givenDir + "/";
  const std::string folder = dataDir + kDailyFolder;
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    if (why) *why = "cannot make " + folder + ": " + std::strerror(errno);
    return {};
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    if (why) *why = folder + " is not a folder";
    return {};
  }
  const std::string settingsPath = folder + "settings.json";
  const nlohmann::json current = readSettings(settingsPath);
  const auto stored = current.find(kKeyDailyDay);
  if (stored != current.end() && stored->is_number_unsigned() && stored->get<unsigned>() == day) return folder;

  nlohmann::json fresh = nlohmann::json::object();
  fresh[kKeyDailyDay] = day;
  // The splash's one-time checks are settled: the day's game goes straight to the board.
  fresh["isOldFormatData"] = false;
  fresh["completedTutorial"] = true;
  const nlohmann::json ordinary = readSettings(dataDir + "settings.json");
  for (const char* key : kCarriedKeys)
    if (const auto it = ordinary.find(key); it != ordinary.end()) fresh[key] = *it;
  std::string failure;
  if (!engine::writeFileAtomically(settingsPath, fresh.dump(), &failure)) {
    if (why) *why = failure;
    return {};
  }
  return folder;
}
