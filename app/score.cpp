#include "app/score.h"
#include "app/settings_keys.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "app/rn_cryptor_helper.h"
#include "app/session.h"
#include "app/setting.h"
#include "engine/context.h"
#include "engine/event_dispatcher.h"
#include "engine/store.h"
#include "services/leader_board.h"

namespace {

const std::string& cipherKey() { return appConfig().scoreKey; }

}  // namespace

Score* Score::getInstance() {
  return &session().state<Score>([] { return std::unique_ptr<Score>(new Score()); });
}

// A stored score that is there but unusable (changed by hand, a flipped bit, a value of the
// wrong kind, a negative number, which no game scores) is as lost as the settings file would be
// if it could not be parsed, and is handled the same way: the file as it was is kept aside and
// the player is told, once; the other settings stay, and the score starts again from 0. Both
// scores are judged so: a damaged current score loses the points of the game being continued
// just as a damaged best loses the best. An absent score is a first run.
Score::Score() {
  std::string damage;
  std::vector<const char*> damagedKeys;
  const auto read = [&](const char* key, const char* what) {
    RNCryptorHelper::Stored stored = RNCryptorHelper::readInteger(cipherKey(), key);
    if (stored.state == RNCryptorHelper::Stored::State::Integer && stored.value < 0) {
      stored.state = RNCryptorHelper::Stored::State::Damaged;
      stored.reason = "negative";
    }
    if (stored.state == RNCryptorHelper::Stored::State::Absent && engine::ctx().store().hadUnsupportedValue(key)) {
      stored.state = RNCryptorHelper::Stored::State::Damaged;
      stored.reason = "not a string";
    }
    if (stored.state != RNCryptorHelper::Stored::State::Damaged) return stored.value;
    damage += std::string(damage.empty() ? "" : "; ") + what + " (" + key + ") is damaged: " + stored.reason;
    damagedKeys.push_back(key);
    return 0;
  };
  currentScore_ = read(kKeyCurrentScore, "the current score");
  bestScore_ = read(kKeyBestScore, "the best score");
  if (damage.empty()) return;
  engine::Store& store = engine::ctx().store();
  if (!store.keepCopyAside(damage + ", so it starts again from 0")) return;
  // The damaged values go now, so that the next start does not find them (and tell) again.
  for (const char* key : damagedKeys) store.removeKey(key);
  store.flush();
}

void Score::increaseCurrentScore(int points) {
  // Saturate rather than overflow; no real game gets near the limit.
  const std::int64_t sum = static_cast<std::int64_t>(currentScore_) + points;
  if (sum > std::numeric_limits<int>::max()) {
    currentScore_ = std::numeric_limits<int>::max();
  } else if (sum < std::numeric_limits<int>::min()) {
    currentScore_ = std::numeric_limits<int>::min();
  } else {
    currentScore_ = static_cast<int>(sum);
  }
}

void Score::resetCurrentScore() {
  currentScore_ = 0;
  newBestAnnounced_ = bestScore_ == 0;
  Setting* setting = Setting::getInstance();
  setting->isPassBestScore = false;
  auto& store = engine::ctx().store();
  if (!settings_keys::read(store, settings_keys::kFirstOpened)) {
    store.setBoolForKey(kKeyFirstOpened, true);
    store.flush();
    setting->isPassBestScore = true;
  }
}

bool Score::checkPassHighScore() { return announceNewBest(/*withSound=*/true); }

bool Score::checkPassHighScoreSilently() { return announceNewBest(/*withSound=*/false); }

bool Score::announceNewBest(bool withSound) {
  if (currentScore_ <= bestScore_ || newBestAnnounced_) return false;
  newBestAnnounced_ = true;
  // Set before the event goes out, so the game screen that hears it knows to wait.
  if (!withSound) celebrationWaiting_ = true;
  if (withSound) Setting::getInstance()->playEffect(kSoundPassBestScore);
  engine::ctx().events().dispatchCustomEvent(kEventPassBestScore);
  LeaderBoard::sendScore(currentScore_);
  return true;
}

bool Score::takeWaitingCelebration() {
  const bool waiting = celebrationWaiting_;
  celebrationWaiting_ = false;
  return waiting;
}

void Score::putScores() const {
  RNCryptorHelper::storeInteger(currentScore_, cipherKey(), kKeyCurrentScore);
  RNCryptorHelper::storeInteger(std::max(bestScore_, currentScore_), cipherKey(), kKeyBestScore);
}

bool Score::saveScore() {
  // Once the best is raised, the check no longer finds current above it, so an announcement has to
  // come before this.
  if (bestScore_ < currentScore_) bestScore_ = currentScore_;
  RNCryptorHelper::storeInteger(currentScore_, cipherKey(), kKeyCurrentScore);
  RNCryptorHelper::storeInteger(bestScore_, cipherKey(), kKeyBestScore);
  return engine::ctx().store().flush();
}
