// The backup reader on any text: what it accepts has settings that parse as a JSON object and a
// saved game the game's own reader takes, and writes back to a backup that reads to the same
// files; what it refuses comes with one line saying why.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/backup_file.h"
#include "core/saved_game.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const BackupRead read = readBackup(text);
  if (!read.files) {
    FUZZ_CHECK(!read.why.empty());
    FUZZ_CHECK(read.why.find('\n') == std::string::npos);
    return 0;
  }
  FUZZ_CHECK(read.why.empty());
  FUZZ_CHECK(nlohmann::json::parse(read.files->settings, nullptr, false).is_object());
  if (read.files->savedGame) FUZZ_CHECK(core::decodeSavedGame(*read.files->savedGame).has_value());
  const BackupRead again = readBackup(writeBackup(*read.files));
  FUZZ_CHECK(again.files && *again.files == *read.files);
  return 0;
}
