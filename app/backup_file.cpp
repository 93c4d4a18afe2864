/*
 * Packs the settings and an optional saved game into one JSON text, and unpacks such a text into
 * the same structure. Both directions share digestOf(), which works on the raw bytes, so neither
 * the Base64 form nor the JSON layout affects the digest. The reader returns files only after the
 * container, the digest and the contents have passed in turn; the first failure ends it with a
 * line for the player.
 */
#include "app/backup_file.h"

#include <nlohmann/json.hpp>

#include "core/base64.h"
#include "core/saved_game.h"
#include "core/sha256.h"

namespace {

constexpr const char* kSettingsName = "settings.json";

std::string digestOf(const BackupFiles& files) {
  std::string message;
  // The size marks where the bytes end, so content holding line feeds or a file name cannot pass
  // for the next entry. Settings of "{}" add "settings.json", 2 and "{}", parted by line feeds.
  const auto add = [&](std::string_view name, const std::string& bytes) {
    message.append(name).append("\n").append(std::to_string(bytes.size())).append("\n").append(bytes);
  };
  add(kSettingsName, files.settings);
  if (files.savedGame) add(core::kSavedGameFileName, *files.savedGame);
  return core::sha256Hex(message);
}

BackupRead refused(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

std::string writeBackup(const BackupFiles& files) {
  nlohmann::json names = {{kSettingsName, core::base64Encode(files.settings)}};
  if (files.savedGame) names[core::kSavedGameFileName] = core::base64Encode(*files.savedGame);
  const nlohmann::json doc = {
      {"format", kBackupFormat}, {"version", kBackupVersion}, {"files", names}, {"sha256", digestOf(files)}};
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

BackupRead readBackup(std::string_view text) {
  constexpr const char* kNotOne = "This file is not a backup of the game.";
  if (text.size() > kBackupMaxBytes) return refused("This file is too large to be a backup of the game.");
  // Malformed text gives a discarded value instead of an exception, and is_object() is false for
  // that too.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return refused(kNotOne);
  const auto format = doc.find("format");
  // A format that is not a string compares unequal, so it needs no type check.
  if (format == doc.end() || *format != kBackupFormat) return refused(kNotOne);
  const auto version = doc.find("version");
  // The integer check comes first because 1.0 would compare equal to 1.
  if (version == doc.end() || !version->is_number_integer()) return refused(kNotOne);
  if (*version != kBackupVersion)
    return refused("This backup was made by another version of the game (format " + version->dump() +
                   "), which this one cannot read.");

  const auto names = doc.find("files");
  const auto digest = doc.find("sha256");
  if (names == doc.end() || !names->is_object() || digest == doc.end() || !digest->is_string())
    return refused("This backup is damaged: its files or its digest are missing.");
  BackupFiles files;
  bool settingsFound = false;
  for (const auto& [name, value] : names->items()) {
    const std::optional<std::string> bytes =
        value.is_string() ? core::base64Decode(value.get<std::string>()) : std::nullopt;
    if (!bytes) return refused("This backup is damaged: its copy of " + name + " cannot be decoded.");
    if (name == kSettingsName) {
      files.settings = *bytes;
      settingsFound = true;
    } else if (name == core::kSavedGameFileName) {
      files.savedGame = *bytes;
    } else {
      // digestOf() covers just the two known names, so an extra entry would otherwise go
      // unverified.
      return refused("This backup holds a file the game does not know (" + name + ").");
    }
  }
  if (!settingsFound) return refused("This backup is damaged: it holds no settings.");
  // Computed from the decoded bytes, in digestOf()'s own order, whatever order the entries had in
  // the text.
  if (digestOf(files) != digest->get<std::string>())
    return refused("This backup is damaged: its files do not match its digest (changed or cut short).");

  // As the game reads its files at start.
  const nlohmann::json settings =
      nlohmann::json::parse(std::string_view(files.settings), nullptr, /*allow_exceptions=*/false);
  if (!settings.is_object()) return refused("This backup is damaged: its settings cannot be read.");
  // A matching digest shows the bytes are unchanged, not that they can be used, so the saved game
  // is decoded too.
  if (files.savedGame) {
    std::string why;
    if (!core::decodeSavedGame(*files.savedGame, &why))
      return refused("This backup is damaged: its saved game cannot be read (" + why + ").");
  }
  return {std::move(files), {}};
}
