/*
 * Keeps the rules' model, the score keeper and the process's deal stream in step through one game.
 * After place, the caller uses scoreClear and takeDeal to act on the stored result of that drop,
 * and finishIfOver to close the game. The scores live in the Score singleton, not in the round.
 */
#include "scenes/game_round.h"

#include <cassert>
#include <optional>

#include "app/deal.h"
#include "app/game_application.h"
#include "app/game_code_store.h"
#include "app/score.h"
#include "app/session.h"
#include "engine/context.h"
#include "engine/store.h"
#include "scenes/game_save.h"
#include "scenes/stored_keys.h"
#include "services/leader_board.h"

namespace {

Score& score() { return *Score::getInstance(); }

}  // namespace

GameRound GameRound::start(bool continueGame) {
  GameRound round;
  std::optional<core::SavedGame> saved;
  if (continueGame) saved = game_save::readSavedGame();
  if (!saved) {
    score().resetCurrentScore();
    startNewGameDeals();
    round.model_ = core::GameModel(dealStream());
    dealStream() = round.model_.deal();
    return round;
  }
  engine::Store& store = engine::ctx().store();
  game_save::restoreFlags();
  // The stream is put back first because the model is built from it; the game code follows because
  // it needs the model.
  resumeDealPosition(store);
  round.model_ = core::GameModel(*saved, score().getCurrentScore(), dealStream());
  resumeGameCode(store, round.model_);
  round.continued_ = true;
  return round;
}

// Adds the cell points only; clear points wait for scoreClear. The returned reference is to last_,
// which the next drop overwrites.
const core::Placement& GameRound::place(int slot, int row, int column) {
  last_ = model_.place(slot, row, column);
  assert(last_.placed);
  ++placements_;
  // The process's stream moves on with the game's, for the next game and the stored position.
  dealStream() = model_.deal();
  score().increaseCurrentScore(last_.cellPoints);
  return last_;
}

bool GameRound::takeDeal() {
  if (!last_.dealt) return false;
  last_.dealt = false;
  return true;
}

// Call once per drop: unlike takeDeal, this leaves last_ as it was, so a second call would add the
// points again.
bool GameRound::scoreClear() {
  const bool wow = last_.clear.praise == core::Praise::Wow;
  if (last_.clear.clearPoints > 0) score().increaseCurrentScore(last_.clear.clearPoints);
  if (wow) score().increaseCurrentScore(core::kWowBonus);
  return last_.clear.clearPoints > 0 || wow;
}

bool GameRound::finishIfOver() {
  if (over_ || !model_.isOver()) return false;
  score().saveScore();
  over_ = true;
  engine::Store& store = engine::ctx().store();
  store.setBoolForKey(stored_keys::kKeyContinue, false);
  storeGameCode(store, model_);  // a finished game can be shared too
  store.flush();
  return true;
}

void GameRound::save() const {
  storeGameCode(engine::ctx().store(), model_);
  game_save::saveGame(model_.toSaved(), over_);
}

void GameRound::storeMove() const {
  if (!session().features().saveEveryMove) return;
  // The code goes in first, because game_save::storeMove serializes the settings and would miss
  // anything put there later.
  storeGameCode(engine::ctx().store(), model_);
  game_save::storeMove(model_.toSaved(), over_);
}

void GameRound::newBestAnnounced() {
  game_save::markBestPassed();
  LeaderBoard::sendScore(score().getBestScore());
}

GameReport GameRound::report() const {
  GameReport report;
  report.board = model_.toSaved();
  report.code = gameCodeOf(model_);
  report.currentScore = score().getCurrentScore();
  report.bestScore = score().getBestScore();
  report.state = over_ ? 1 : 0;
  // This and lastPlacement point into the round, so the report must not outlive it.
  report.praise = &praisePlayed_;
  report.newBestCelebrations = newBestCelebrations_;
  report.placements = placements_;
  report.lastPlacement = &last_;
  return report;
}
