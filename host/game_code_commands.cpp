/*
 * Backs the two game code commands, which write to the streams they are given and return the exit
 * status. One decodes a code and replays its record through the rules; the other takes the code
 * from the settings file and prints it only if it still decodes.
 */
#include "host/game_code_commands.h"

#include <nlohmann/json.hpp>

#include "app/game_code_store.h"
#include "app/settings_keys.h"
#include "core/game_code.h"
#include "engine/files.h"
#include "engine/store.h"

int verifyGameCode(const std::string& code, std::FILE* out, std::FILE* err) {
  std::string why;
  const std::optional<core::GameRecord> record = core::decodeGameCode(code, &why);
  if (!record) {
    std::fprintf(err, "ninefold: cannot verify the game: %s\n", why.c_str());
    return 2;
  }
  const core::GameVerdict verdict = core::verifyGame(*record);
  if (verdict.refusedDrop > 0) {
    // refusedDrop counts from 1, with 0 or less meaning none was refused, so drop 3 is drops[2].
    const core::Drop& d = record->drops[static_cast<std::size_t>(verdict.refusedDrop - 1)];
    std::fprintf(out, "refused: drop %d (slot %d at row %d, column %d) breaks the rules; score %d after %d drops\n",
                 verdict.refusedDrop, d.slot + 1, d.row, d.col, verdict.score, verdict.placements);
    return 1;
  }
  std::fprintf(out, "score %d after %d drops%s\n", verdict.score, verdict.placements,
               verdict.over ? ", game over" : ", still playing");
  return 0;
}

int printGameCode(const std::string& dataDir, std::FILE* out, std::FILE* err) {
  std::string path = dataDir;
  // An empty dir gets no slash, so the path stays relative to the working directory instead of
  // becoming "/settings.json".
  if (!path.empty() && path.back() != '/') path += '/';
  path += "settings.json";
  const engine::FileRead read = engine::readFile(path, engine::Store::kMaxFileBytes);
  if (!read.ok()) {
    std::fprintf(err, "ninefold: no game code: cannot read %s: %s\n", path.c_str(),
                 read.reason.empty() ? "no such file" : read.reason.c_str());
    return 1;
  }
  const nlohmann::json settings = nlohmann::json::parse(read.bytes, nullptr, /*allow_exceptions=*/false);
  const auto code = settings.is_object() ? settings.find(settings_keys::kGameCode.name) : settings.end();
  // The order matters: broken JSON parses to a discarded value, which is no object, and
  // get<std::string>() would throw on a value that isn't a string.
  if (!settings.is_object() || code == settings.end() || !code->is_string() || code->get<std::string>().empty() ||
      !core::decodeGameCode(code->get<std::string>())) {
    std::fprintf(err, "ninefold: no game code in %s (no game yet, or one continued from another stream)\n",
                 path.c_str());
    return 1;
  }
  std::fprintf(out, "%s\n", code->get<std::string>().c_str());
  return 0;
}
