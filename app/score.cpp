#include "app/score.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "app/rn_cryptor_helper.h"
#include "app/setting.h"
#include "engine/app_config.h"
#include "engine/context.h"
#include "engine/event_dispatcher.h"
#include "engine/store.h"
#include "services/leader_board.h"

namespace {

const std::string& cipherKey() { return engine::appConfig().scoreKey; }

}  // namespace

Score* Score::getInstance() {
  return &engine::ctx().state<Score>([] { return std::unique_ptr<Score>(new Score()); });
}

Score::Score()
    : currentScore_(RNCryptorHelper::getInteger(cipherKey(), kKeyCurrentScore)),
      bestScore_(RNCryptorHelper::getInteger(cipherKey(), kKeyBestScore)) {}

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
  if (!store.getBoolForKey(kKeyFirstOpened, false)) {
    store.setBoolForKey(kKeyFirstOpened, true);
    store.flush();
    setting->isPassBestScore = true;
  }
}

void Score::checkPassHighScore() { announceNewBest(/*withSound=*/true); }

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
  if (bestScore_ < currentScore_) bestScore_ = currentScore_;
  RNCryptorHelper::storeInteger(currentScore_, cipherKey(), kKeyCurrentScore);
  RNCryptorHelper::storeInteger(bestScore_, cipherKey(), kKeyBestScore);
  return engine::ctx().store().flush();
}
