#pragma once
// One game as the game screen plays it, apart from how it is drawn: the rules' state (core's
// model), the score keeper's points for each drop, whether the game is over, the saved game and
// the moves stored as they are played, and what the screen has shown of it so far. A screen
// rebuilt for a new frame takes the round over whole.
#include <string>
#include <vector>

#include "core/game_model.h"
#include "scenes/game_state_report.h"

class GameRound {
 public:
  // The saved game when `continueGame` is true and the file is usable (its stored flags, deal
  // position and code taken back), otherwise a new game with a score of 0. A save that is
  // missing or refused cannot be continued, so the game starts new instead.
  static GameRound start(bool continueGame);

  const core::GameModel& model() const { return model_; }
  bool continued() const { return continued_; }
  bool over() const { return over_; }
  // What the last drop did, for the steps that animate it after the release.
  const core::Placement& last() const { return last_; }

  // Places a piece that fits (the caller asked the model first): the score keeper gets the
  // cells' points, and the process's deal stream moves on with the game's.
  const core::Placement& place(int slot, int row, int column);
  // True once after the drop that emptied the tray and dealt three new pieces.
  bool takeDeal();
  // The last drop's clear points and wow bonus, to the score keeper; false when it had none.
  bool scoreClear();
  // After a release: when no piece left fits, the game is over: the scores are saved, the game
  // is no longer continued and its code is kept for sharing. True once, when it ends.
  bool finishIfOver();

  // The saved game and its code, written now (pausing, leaving, going to the background).
  void save() const;
  // Hosts that can be closed without warning store the game after every move that changed it.
  void storeMove() const;
  // The new best of this game was announced: kept with the saved game, and submitted.
  static void newBestAnnounced();

  void praisePlayed(const std::string& name) { praisePlayed_.push_back(name); }
  void newBestCelebrated() { ++newBestCelebrations_; }
  // The round's part of the state dump: the board, the code, the scores, the play state and
  // what was shown; the screen adds what is on it.
  GameReport report() const;

 private:
  core::GameModel model_;
  core::Placement last_;
  bool continued_ = false;
  bool over_ = false;
  // Names of the praise animations started in this game, in order (for the state dump).
  std::vector<std::string> praisePlayed_;
  int newBestCelebrations_ = 0;
  int placements_ = 0;  // on this screen, for the dump
};
