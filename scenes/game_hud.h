#pragma once
// The game screen's HUD: one menu with the pause button and the day/night toggle, the score
// panel with the best score inside, and the current score below it, which counts up towards its
// target one point per step. It decides nothing: the game layer that owns it hands it the scores
// and hears its two buttons through the callbacks it was made with.
#include <functional>
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "engine/menu.h"
#include "engine/node.h"

namespace engine {
class Label;
class Scale9Sprite;
}  // namespace engine

class Setting;
namespace core {
struct Theme;
}  // namespace core

class GameHud : public engine::Node {
 public:
  struct Callbacks {
    engine::MenuItem::Callback pause;        // the pause button was pressed
    engine::MenuItem::Callback toggleTheme;  // the toggle has moved to its other item
    std::function<int()> bestScore;          // the best score as it is now, for the count-up
  };

  explicit GameHud(Callbacks callbacks);
  ~GameHud() override;
  static std::unique_ptr<GameHud> create(Callbacks callbacks);

  // The HUD menu with the pause button and the theme toggle, which shows the frame of `theme`.
  void buildButtons(const core::Theme& theme);
  // The score panel, tinted panelColor, showing `best` and the current-score label showing
  // `current`, which is also the count-up's target.
  void buildScores(int current, int best, engine::Color3B panelColor);

  // Counts the current score up towards `target`, one point per step, when the shown value
  // differs; a count already running keeps its one schedule.
  void setScoreTarget(int target);
  // A HUD that takes over from another one (a screen rebuilt for a new frame): it shows `shown`
  // and counts on from there to `target`; the best label follows it as in the count-up.
  void resumeCountFrom(int shown, int target);
  // Shows `current` at once and stops counting; the best label shows the larger of the two.
  void showFinalScore(int current, int best);

  // The theme's colours on the labels, the buttons and the panel.
  void applyTheme(const Setting& setting);

  int themeItem() const;
  int scoreShown() const { return scoreShown_; }
  engine::Node* scorePanel() const;
  bool built() const;
  // Where the buttons, the panel and the label are (so scripts can press the buttons on any
  // screen), the toggle's item, the score font, the best label's text and the panel's colour.
  nlohmann::json report() const;

 private:
  void countUpStep();

  Callbacks callbacks_;
  engine::Menu* menu_ = nullptr;
  engine::MenuItemImage* pauseButton_ = nullptr;
  engine::MenuItemToggle* themeToggle_ = nullptr;
  engine::Scale9Sprite* scorePanel_ = nullptr;
  engine::Label* currentScoreLabel_ = nullptr;
  engine::Label* bestScoreLabel_ = nullptr;
  int scoreTarget_ = 0;
  int scoreShown_ = 0;
};
