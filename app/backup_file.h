#pragma once
// A backup of the save: one text file holding the settings file and the saved game exactly as
// stored, so that a player can take the game and the best score to another browser or device.
//
//   {"format": "ninefold-backup", "version": 1,
//    "files": {"settings.json": BASE64, "\\ada13.p": BASE64},
//    "sha256": HEX}
//
// The saved game is left out when there is none. The digest is SHA-256 over, for each file in
// that order, its name, a line feed, its size in decimal, a line feed and its bytes. Reading one
// refuses, with one line saying why, anything that is not such a file: another format or
// version, a digest that does not match (a file changed or cut short), settings that do not
// parse as a JSON object, a saved game the game itself would refuse at start.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct BackupFiles {
  std::string settings;                  // settings.json
  std::optional<std::string> savedGame;  // the 684-byte saved game, when there is one
  friend bool operator==(const BackupFiles&, const BackupFiles&) = default;
};

struct BackupRead {
  std::optional<BackupFiles> files;  // set when the backup can be restored
  std::string why;                   // otherwise, one line for the player
};

inline constexpr const char* kBackupFormat = "ninefold-backup";
inline constexpr int kBackupVersion = 1;
// Twice what the largest settings file the store reads takes in Base64: nothing valid comes near.
inline constexpr std::size_t kBackupMaxBytes = 3u << 20;

std::string writeBackup(const BackupFiles& files);
BackupRead readBackup(std::string_view text);
