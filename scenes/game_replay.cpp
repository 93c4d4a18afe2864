/*
 * Plays a recorded game back on the normal game screen. createScene sets the shared deal stream to
 * the record's start, builds the game and lays a driver node over it. The driver chains one-shot
 * schedules, each playing one drop and arming the next, until the drops run out or the game
 * refuses one; the closing line then goes to the callback.
 */
#include "scenes/game_replay.h"

#include <utility>

#include "app/deal.h"
#include "engine/context.h"
#include "engine/event_dispatcher.h"
#include "scenes/game_layout.h"
#include "scenes/main_game.h"

namespace game_replay {

namespace {

// Every wait of the driver uses this one key, which lets faster() find the pending drop and
// replace it.
constexpr const char* kNextDrop = "replay drop";

// Takes every touch (a tap speeds the replay up) and plays the drops on the game layer.
class ReplayDriver : public engine::Node {
 public:
  ReplayDriver(MainGame& game, core::GameRecord record, std::function<void(const std::string&)> ended)
      : game_(game), record_(std::move(record)), ended_(std::move(ended)) {
    auto touch = engine::EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [](engine::Touch*) { return true; };
    touch->onTouchEnded = [this](engine::Touch*) { faster(); };
    engine::ctx().events().addListenerForNode(std::move(touch), this);
    scheduleOnce([this](float) { next(); }, kFirstDropDelay, kNextDrop);
  }

 private:
  // Only the first tap counts. With 0.7 s left the wait is replaced by one of 0.25 s; with 0.1 s
  // left it stays, since a restart would delay the drop.
  void faster() {
    if (fast_ || done_) return;
    fast_ = true;
    if (isScheduled(kNextDrop) && timeLeft(kNextDrop) > kFastDropInterval) {
      unschedule(kNextDrop);
      scheduleOnce([this](float) { next(); }, kFastDropInterval, kNextDrop);
    }
  }

  void next() {
    if (played_ < record_.drops.size()) {
      const core::Drop& d = record_.drops[played_];
      if (game_.playDrop(d.slot, d.row, d.col)) {
        ++played_;
        scheduleOnce([this](float) { next(); }, fast_ ? kFastDropInterval : kDropInterval, kNextDrop);
        return;
      }
    }
    done_ = true;
    // The verdict comes from checking the whole record against the rules, not from the score on
    // the screen.
    if (ended_) ended_(endLine(record_, core::verifyGame(record_)));
  }

  MainGame& game_;
  const core::GameRecord record_;
  std::function<void(const std::string&)> ended_;
  std::size_t played_ = 0;
  bool fast_ = false;
  bool done_ = false;
};

}  // namespace

std::string endLine(const core::GameRecord& record, const core::GameVerdict& verdict) {
  if (verdict.refusedDrop > 0)
    return "Move " + std::to_string(verdict.refusedDrop) + " of " + std::to_string(record.drops.size()) +
           " of this game breaks the rules: the replay stops there, at " + std::to_string(verdict.score) + " points.";
  return std::string(verdict.over ? "Game over: " : "The game so far: ") + std::to_string(verdict.score) +
         " points in " + std::to_string(verdict.placements) + " moves.";
}

std::unique_ptr<engine::Scene> createScene(const core::GameRecord& record,
                                           std::function<void(const std::string&)> ended) {
  // The game deals from the code's stream, from where its first deal drew.
  dealStream().seed(record.seed);
  // Skipping counts from the seeded start, so it follows seed(), and both come before the scene
  // whose game deals from this stream.
  dealStream().skip(record.startDrawn);
  std::unique_ptr<engine::Scene> scene = MainGame::createScene(false);
  auto* game = dynamic_cast<MainGame*>(scene->getChildByTag(MainGame::kTag));
  scene->addChild(std::make_unique<ReplayDriver>(*game, record, std::move(ended)), game_layout::kZOverlay + 1);
  return scene;
}

}  // namespace game_replay
