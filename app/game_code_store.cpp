#include "app/game_code_store.h"
#include "app/settings_keys.h"

#include <optional>

#include "core/game_code.h"
#include "engine/store.h"

std::string gameCodeOf(const core::GameModel& game) {
  return game.record() ? core::encodeGameCode(*game.record()) : std::string();
}

void storeGameCode(engine::Store& store, const core::GameModel& game) {
  const std::string code = gameCodeOf(game);
  // A game without a code also clears an earlier game's, which no longer describes the file.
  if (code.empty() && settings_keys::read(store, settings_keys::kGameCode).empty()) return;
  store.setStringForKey(kKeyGameCode, code);
}

void resumeGameCode(const engine::Store& store, core::GameModel& game) {
  const std::optional<core::GameRecord> record =
      core::decodeGameCode(settings_keys::read(store, settings_keys::kGameCode));
  if (record) game.adoptRecord(*record);
}
