#include "scenes/game_save.h"
#include "app/settings_keys.h"

#include "app/deal.h"
#include "app/score.h"
#include "app/setting.h"
#include "engine/context.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/sprite.h"  // logOnce
#include "engine/store.h"
#include "engine/write_behind.h"
#include "scenes/game_colors.h"
#include "scenes/save_notice.h"
#include "scenes/stored_keys.h"
#include "services/leader_board.h"

namespace game_save {

namespace {

// Whether this game has announced its new best; saved and restored with the board.
constexpr const char* kKeyPassBestScore = settings_keys::kPassBestScore.name;

}  // namespace

std::string savedGamePath() { return engine::ctx().files().getWritablePath() + core::kSavedGameFileName; }

std::optional<core::SavedGame> readSavedGame() {
  const std::string path = savedGamePath();
  // Reading stops past the bytes a valid file holds, so a long file (or /dev/zero) costs nothing.
  const engine::FileRead read = engine::readFile(path, core::kSavedGameSize);
  if (!read.ok()) {
    engine::log("game", "saved game " + path + " refused: " + read.reason);
    return std::nullopt;
  }
  std::string why;
  std::optional<core::SavedGame> saved = core::decodeSavedGame(read.bytes, &why);
  if (!saved) engine::log("game", "saved game " + path + " refused: " + why);
  return saved;
}

namespace {

void reportWriteProtected(engine::Store& store) {
  engine::logOnce("game", "settings write-protected",
                  "the game is not saved in this run either, as " + store.filePath() + " is not written");
  save_status::failed("the settings file could not be read");
}

// The write both saves make, once the scores are in the settings (`scoresStored`): the saved
// game and, unless the game is over, the continue flag. The settings and the saved game are a
// pair: a board written beside settings that stayed behind (first-run defaults where the real
// ones could not be read, or older scores) would be continued with the wrong score, or replace
// a board the real settings still point to. So while the settings cannot be written, what is on
// disk stays as it is.
bool writeGame(const core::SavedGame& game, bool gameOver, bool scoresStored) {
  engine::Store& store = engine::ctx().store();
  if (!scoresStored) {
    if (store.isWriteProtected()) {
      reportWriteProtected(store);
    } else {
      engine::log("game", "the game is not saved: the settings could not be written");
      save_status::failed(save_status::shortReason(store.lastFailure()));
    }
    return false;
  }
  std::string why;
  if (!engine::writeFileAtomically(savedGamePath(), core::encodeSavedGame(game), &why)) {
    engine::log("game", "cannot save the game: " + why);
    save_status::failed(save_status::shortReason(why));
    return false;
  }
  if (!gameOver) {
    store.setBoolForKey(stored_keys::kKeyContinue, true);
    store.flush();
  }
  save_status::saved();
  return true;
}

}  // namespace

bool saveGame(const core::SavedGame& game, bool gameOver) {
  engine::ctx().store().setBoolForKey(kKeyPassBestScore, Setting::getInstance()->isPassBestScore);
  storeDealPosition(engine::ctx().store());
  if (!writeGame(game, gameOver, Score::getInstance()->saveScore())) return false;
  LeaderBoard::sendScore(Score::getInstance()->getBestScore());
  return true;
}

void storeMove(const core::SavedGame& game, bool gameOver) {
  engine::Store& store = engine::ctx().store();
  store.setBoolForKey(kKeyPassBestScore, Setting::getInstance()->isPassBestScore);
  storeDealPosition(store);
  Score::getInstance()->putScores();
  if (!store.isOpen()) return;  // a screen built without a data dir
  if (store.isWriteProtected()) {
    reportWriteProtected(store);
    return;
  }
  // The order of a save: the settings, the saved game, then the continue flag, each only once
  // the one before is on disk. The flag is set in memory only once it is on disk too, so a
  // later flush never writes it beside a saved game that is not there. When it is set
  // already (every move after a game's first), the first write holds it and the third would
  // write the same bytes again; it is left out.
  std::vector<engine::WriteBehind::File> files{{store.filePath(), store.serialized()},
                                               {savedGamePath(), core::encodeSavedGame(game)}};
  const bool setContinue = !gameOver && !settings_keys::read(store, settings_keys::kContinue);
  if (setContinue) files.push_back({store.filePath(), store.serializedWith(stored_keys::kKeyContinue, true)});
  store.writeBehind().submit(std::move(files), [setContinue](const engine::WriteBehind::Outcome& outcome) {
    if (!outcome.ok) {
      // Every move tries again; the log hears of a failure once, until a store goes through.
      if (save_status::failed(save_status::shortReason(outcome.why)))
        engine::log("game", "cannot store the move: " + outcome.why);
      return;
    }
    if (setContinue) engine::ctx().store().setBoolForKey(stored_keys::kKeyContinue, true);
    save_status::saved();
  });
}

void markBestPassed() {
  Setting::getInstance()->isPassBestScore = true;
  engine::Store& store = engine::ctx().store();
  store.setBoolForKey(kKeyPassBestScore, true);
  store.flush();
}

void restoreFlags() {
  Setting::getInstance()->isPassBestScore = settings_keys::read(engine::ctx().store(), settings_keys::kPassBestScore);
}

engine::Color3B cellColor(const core::SavedCell& cell) {
  return toColor3B(Setting::getInstance()->getBlockColor(cell.color, false));
}

}  // namespace game_save
