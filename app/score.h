#pragma once
// Keeper of the current and the best score: adds points, announces once per game when the
// current score passes the best, and stores both in protected form. One per game: the engine
// context keeps it, so a fresh context starts from the stored scores again.
#include "app/settings_keys.h"

class Score {
 public:
  static constexpr const char* kKeyCurrentScore = settings_keys::kCurrentScore.name;
  static constexpr const char* kKeyBestScore = settings_keys::kBestScore.name;
  static constexpr const char* kKeyFirstOpened = settings_keys::kFirstOpened.name;
  static constexpr const char* kEventPassBestScore = "event_pass_best_score";
  static constexpr const char* kSoundPassBestScore = "sfx_005.mp3";

  // The context's score keeper, created on first use from the two stored scores (0 when absent
  // or unreadable).
  static Score* getInstance();

  int getCurrentScore() const { return currentScore_; }
  int getBestScore() const { return bestScore_; }
  void increaseCurrentScore(int points);
  // Start of a new game: score 0, and no announcement in a game that has no best to beat.
  void resetCurrentScore();
  // The first time in a game that current passes best: sound, event, leaderboard submission.
  // True when it announced.
  bool checkPassHighScore();
  // The same check without the sound, for a new best announced while the game is not shown;
  // its sound and celebration wait for the next game screen shown. True when it announced.
  bool checkPassHighScoreSilently();
  // A new best announced silently whose sound and celebration are still to come. It is kept
  // here rather than on a screen, so that whichever game screen is shown next (the same game
  // back from the pause or the background, a continued game, a replay, a screen rebuilt for a
  // new frame) plays it.
  bool celebrationWaiting() const { return celebrationWaiting_; }
  // True once for each such new best: the caller plays it now.
  bool takeWaitingCelebration();
  // Raises best to current if needed, stores both and flushes the store; false when the
  // settings could not be written (the scores stay in memory).
  bool saveScore();
  // Puts both in the store as saveScore would (the stored best at least the current score),
  // but leaves the best in play as it is, so a new best still waiting for its check is
  // announced. Nothing is flushed: the caller writes the file.
  void putScores() const;

 private:
  Score();
  bool announceNewBest(bool withSound);

  int currentScore_ = 0;
  int bestScore_ = 0;
  // False in a new process, so a game continued there can still announce its new best once.
  bool newBestAnnounced_ = false;
  bool celebrationWaiting_ = false;
};
