#pragma once
// The home screen: the best score, Play (the saved game if there is one, else a new game), the
// leaderboard, the store page and the tutorial. The back key, released twice, ends the program;
// Tab and the arrows move the keyboard focus over the buttons and Enter presses the focused one.
#include <memory>
#include <string>

#include "app/rebuildable_screen.h"
#include "app/state_reporter.h"
#include "engine/event_dispatcher.h"
#include "engine/focus_ring.h"
#include "engine/scene.h"

namespace engine {
class Label;
class LayerColor;
class MenuItem;
class MenuItemImage;
}  // namespace engine

class MenuScene : public engine::Layer, public StateReporter, public RebuildableScreen {
 public:
  MenuScene();
  ~MenuScene() override;

  static std::unique_ptr<engine::Scene> createScene();

  void onPlay(engine::MenuItem* sender);
  void onRank(engine::MenuItem* sender);
  void onRate(engine::MenuItem* sender);
  // Also called without a sender, and then silent.
  void onShowTutorial(engine::MenuItem* sender);

  void onExit() override;
  void onKeyReleased(engine::KeyCode code);
  // A new menu for the current frame that remembers the back presses made on this one.
  std::unique_ptr<engine::Scene> rebuiltForNewFrame() override;

  std::string screenName() const override { return "MenuScene"; }
  void reportState(nlohmann::json& dump) const override;

 private:
  void removeKeyListener();

  engine::LayerColor* background_ = nullptr;
  engine::Label* title_ = nullptr;
  engine::Label* bestScoreLabel_ = nullptr;
  engine::MenuItemImage* playButton_ = nullptr;
  engine::MenuItemImage* rankButton_ = nullptr;
  engine::MenuItemImage* rateButton_ = nullptr;
  engine::MenuItemImage* tutorialButton_ = nullptr;
  engine::EventListener* keyListener_ = nullptr;
  int backKeyCount_ = 0;
  // Tab, the arrows and Enter over the buttons.
  engine::FocusRing focus_;
};
