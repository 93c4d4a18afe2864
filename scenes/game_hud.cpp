/*
 * Draws the game screen's scores and two buttons and animates the score. The count-up rests on two
 * numbers, the value shown and its target: setScoreTarget starts a repeating schedule, and
 * countUpStep raises the shown value until the two meet, then removes the schedule. Nodes are
 * handed to their parents as unique_ptr, while the members keep plain pointers for later updates.
 * buildButtons and buildScores both have to run before resumeCountFrom, showFinalScore or
 * applyTheme, which assert built().
 */
#include "scenes/game_hud.h"

#include <cassert>
#include <cstdio>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/core_utility.h"
#include "app/image_button.h"
#include "app/setting.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/scale9_sprite.h"
#include "scenes/game_colors.h"
#include "scenes/game_layout.h"

namespace layout = game_layout;
using engine::Vec2;

namespace {

std::string decimal(int value) {
  // Sixteen bytes hold the longest 32-bit value, -2147483648, which is 11 characters and a
  // terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

nlohmann::json point(Vec2 p) { return {p.x, p.y}; }

}  // namespace

GameHud::GameHud(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

GameHud::~GameHud() = default;

std::unique_ptr<GameHud> GameHud::create(Callbacks callbacks) {
  return std::make_unique<GameHud>(std::move(callbacks));
}

void GameHud::buildButtons(const core::Theme& theme) {
  const engine::Size size = engine::ctx().director().getVisibleSize();
  const float hudY =
      size.height / 2 + (CoreUtility::isTablet() ? layout::kHudRowAboveCentreTablet : layout::kHudRowAboveCentre);

  menu_ = addChild(engine::Menu::create());
  menu_->setPosition(0, 0);

  auto pause = makeImageButton("btn_pause.png", [this](engine::MenuItem* sender) {
    // Calling an empty std::function throws, so a HUD made without this callback ignores the
    // press.
    if (callbacks_.pause) callbacks_.pause(sender);
  });
  const float pauseWidth = pause->getContentSize().width;
  pause->setPosition(size.width - pauseWidth / 2 - layout::kPauseRightMargin, hudY);
  pause->setScale(layout::kPauseScale);
  pauseButton_ = menu_->addChild(std::move(pause));

  // One item per theme, in the table's order: pressing moves on to the next theme.
  auto toggle =
      makeImageToggle(core::kThemes[0].toggleFrame, core::kThemes[1].toggleFrame, [this](engine::MenuItem* sender) {
        if (callbacks_.toggleTheme) callbacks_.toggleTheme(sender);
      });
  // The toggle already holds items 0 and 1, so this adds from 2 on. Item order has to match the
  // theme table, because themeIndex picks the selected item by position.
  for (std::size_t i = 2; i < core::kThemes.size(); ++i)
    toggle->addSubItem(makeImageButton(core::kThemes[i].toggleFrame));
  const float toggleWidth = toggle->getContentSize().width;
  toggle->setPosition(toggleWidth / 2 + layout::kThemeLeftMargin, hudY);
  toggle->setSelectedIndex(core::themeIndex(theme));
  toggle->setScale(layout::kThemeScale);
  themeToggle_ = menu_->addChild(std::move(toggle));
}

void GameHud::buildScores(int current, int best, engine::Color3B panelColor) {
  const engine::Size size = engine::ctx().director().getVisibleSize();
  auto panel = engine::Scale9Sprite::createWithSpriteFrameName("shape.png");
  panel->setContentSize({layout::kPanelWidthFraction * size.width, layout::kPanelHeight});
  // With a visible height of 1280 the panel's y is 0.95 * 1280 = 1216, or 1106 where the
  // tall-screen drop of 110 applies.
  const float panelY =
      layout::kPanelHeightFraction * size.height - (CoreUtility::isIphoneXRatio() ? layout::kPanelTallDrop : 0);
  panel->setPosition(size.width / 2, panelY);
  panel->setColor(panelColor);
  scorePanel_ = addChild(std::move(panel));

  // Starting equal shows the opening score at once, with no count-up from 0.
  scoreTarget_ = scoreShown_ = current;

  auto currentLabel = engine::Label::createWithTTF(
      decimal(scoreShown_), layout::kFont,
      CoreUtility::isTablet() ? layout::kCurrentScoreFontTablet : layout::kCurrentScoreFont);
  currentLabel->setOpacity(layout::kCurrentScoreOpacity);
  currentLabel->setAnchorPoint({0.5f, 0.5f});
  currentLabel->setPosition(size.width / 2, panelY - layout::kCurrentScoreBelowPanel);
  currentScoreLabel_ = addChild(std::move(currentLabel));

  auto bestLabel = engine::Label::createWithTTF(decimal(best), layout::kFont, layout::kBestScoreFont);
  bestLabel->setOpacity(255);
  bestLabel->setAnchorPoint({0.5f, 0.5f});
  bestLabel->setPosition(scorePanel_->getContentSize().width / 2, layout::kPanelHeight / 2);
  bestScoreLabel_ = scorePanel_->addChild(std::move(bestLabel));
}

// A running count reads scoreTarget_ afresh at each step, so raising the target from 14 to 20
// midway only makes it run longer. Ten points take about 0.3 s.
void GameHud::setScoreTarget(int target) {
  scoreTarget_ = target;
  if (scoreShown_ != scoreTarget_ && !isScheduled(layout::kCountUpKey))
    schedule([this](float) { countUpStep(); }, layout::kCountUpStep, layout::kCountUpKey);
}

void GameHud::resumeCountFrom(int shown, int target) {
  assert(built());
  scoreShown_ = shown;
  currentScoreLabel_->setString(decimal(shown));
  // Without the callback the best counts as 0, so the best label follows the shown score. With a
  // best of 100, a shown 95 leaves 100 and a shown 101 gives 101.
  const int best = callbacks_.bestScore ? callbacks_.bestScore() : 0;
  bestScoreLabel_->setString(decimal(shown >= best ? shown : best));
  setScoreTarget(target);
}

// Counting from 3 to 5 takes three calls: two raise the value, and the third finds nothing left
// and removes the schedule. A target below the shown value ends the count with the labels
// unchanged.
void GameHud::countUpStep() {
  if (scoreShown_ < scoreTarget_) {
    ++scoreShown_;
    currentScoreLabel_->setString(decimal(scoreShown_));
    const int best = callbacks_.bestScore ? callbacks_.bestScore() : 0;
    bestScoreLabel_->setString(decimal(scoreShown_ >= best ? scoreShown_ : best));
  } else {
    unschedule(layout::kCountUpKey);
  }
}

void GameHud::showFinalScore(int current, int best) {
  assert(built());
  // With both values equal, a later setScoreTarget with this same score does not start a count
  // again.
  scoreTarget_ = scoreShown_ = current;
  unschedule(layout::kCountUpKey);
  currentScoreLabel_->setString(decimal(current));
  bestScoreLabel_->setString(decimal(current > best ? current : best));
}

void GameHud::applyTheme(const Setting& setting) {
  assert(built());
  const engine::Color3B label = toColor3B(setting.getColorLabel());
  currentScoreLabel_->setColor(label);
  bestScoreLabel_->setColor(label);
  pauseButton_->setColor(label);
  // Items not showing are coloured too, so the next press brings up one already in the label
  // colour.
  for (engine::MenuItem* item : themeToggle_->getSubItems()) item->setColor(label);
  // A theme's own panel colour only for the type that names it; a stored type that no theme has
  // is drawn as night with the board's grey panel.
  const core::Theme& theme = setting.theme();
  scorePanel_->setColor(
      toColor3B(theme.type == setting.getThemeType() ? theme.hudPanel : setting.getBoardColor(false)));
}

int GameHud::themeItem() const { return themeToggle_ ? themeToggle_->getSelectedIndex() : 0; }

engine::Node* GameHud::scorePanel() const { return scorePanel_; }

// The best label needs no test of its own: buildScores makes it right after the current one, in
// the same call.
bool GameHud::built() const { return pauseButton_ && themeToggle_ && scorePanel_ && currentScoreLabel_; }

nlohmann::json GameHud::report() const {
  if (!built()) return nlohmann::json::object();
  return {{"pause", point(pauseButton_->getPosition())},
          {"theme", point(themeToggle_->getPosition())},
          {"theme_item", themeToggle_->getSelectedIndex()},
          {"panel", point(scorePanel_->getPosition())},
          {"score_label", point(currentScoreLabel_->getPosition())},
          {"score_font", currentScoreLabel_->getFontSize()},
          {"best_text", bestScoreLabel_->getString()},
          {"panel_color", {scorePanel_->getColor().r, scorePanel_->getColor().g, scorePanel_->getColor().b}}};
}
