/*
 * Builds the start menu as one layer: the best score in a box, a pulsing play button and a bottom
 * row of buttons for the host's services and the tutorial. The constructor lays everything out
 * once from the visible size and wires each button to a handler, which plays the click and hands
 * over to navigation or a service. The focus list leads to the same handlers, so keys and touches
 * take one path. Key releases go to the focus list first, and what it leaves over may count
 * towards leaving the program. The key listener's pointer doubles as the sign that the menu still
 * takes keys.
 */
#include "scenes/menu_scene.h"

#include <cstdio>
#include <vector>

#include "app/core_utility.h"
#include "app/game_application.h"
#include "app/image_button.h"
#include "app/score.h"
#include "app/setting.h"
#include "engine/action.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scale9_sprite.h"
#include "engine/store.h"
#include "scenes/asset_names.h"
#include "scenes/focus_report.h"
#include "scenes/game_colors.h"
#include "scenes/navigation.h"
#include "scenes/stored_keys.h"
#include "services/leader_board.h"
#include "services/share.h"

namespace {

// --- layout (design units) -----------------------------------------------------------------
constexpr float kMarginPhone = 140;
constexpr float kMarginTablet = 130;
constexpr float kMarginTallExtra = 140;
constexpr float kTitleBelowMargin = 30;
constexpr float kTitleFontSize = 40;
constexpr float kBoxBelowTitle = 80;
constexpr engine::Size kBoxSize{350, 80};
constexpr float kBestFontSize = 60;
constexpr float kPlayAboveCentre = 10;
constexpr float kBottomRowGap = 20;

// --- the Play button's pulse: a short squeeze and bounce every 7.85 s ----------------------
constexpr float kPulseRest = 3.0f;
// The scale goes 1 to 0.75 to 1.1 and back to 1 within 0.35 s. The rest after one pulse joins the
// rest before the next, so the button stands still for 4.5 + 3.0 = 7.5 s between squeezes.
constexpr float kPulseSqueeze = 0.75f, kPulseSqueezeTime = 0.1f;
constexpr float kPulseBounce = 1.1f, kPulseBounceTime = 0.2f;
constexpr float kPulseSettle = 1.0f, kPulseSettleTime = 0.05f;
constexpr float kPulseAfter = 4.5f;

constexpr float kTutorialFade = 0.25f;
// The second release of the back key on this screen ends the program.
constexpr int kBackPressesToExit = 2;

constexpr const char* kFont = asset_names::kFont;
constexpr const char* kClickSound = asset_names::kClickSound;
constexpr const char* kKeyContinue = stored_keys::kKeyContinue;

// Used at the top edge for the title and at the bottom edge for the button row, so a change moves
// both. A phone gets 140, or 140 + 140 = 280 with the tall ratio; a tablet without it gets 130.
float margin() {
  float m = CoreUtility::isTablet() ? kMarginTablet : kMarginPhone;
  if (CoreUtility::isIphoneXRatio()) m += kMarginTallExtra;
  return m;
}

void click() { Setting::getInstance()->playEffect(kClickSound); }

// Gives JSON null for a missing or hidden node, otherwise an array of x and y, so the dump tells a
// hidden button from one placed at 0, 0.
nlohmann::json positionOf(const engine::Node* node) {
  if (!node || !node->isVisible()) return nullptr;
  return {node->getPositionX(), node->getPositionY()};
}

}  // namespace

// Colours, best score and sizes are read once here and nothing in this class refreshes them; a
// later change shows only in a newly built menu.
MenuScene::MenuScene() {
  const engine::Size size = engine::ctx().director().getVisibleSize();
  const float w = size.width, h = size.height;
  const float m = margin();
  Setting* setting = Setting::getInstance();
  const engine::Color3B labelColour = toColor3B(setting->getColorLabel());

  background_ = addChild(engine::LayerColor::create(toColor4B(setting->getColorBackground()), w, h));

  auto title = engine::Label::createWithTTF("BEST", kFont, kTitleFontSize);
  title->setAnchorPoint({0.5f, 0.5f});
  title->setColor(labelColour);
  // Measured down from the top edge: with a height of 1136 and a margin of 140 the title's centre
  // is at 966, and the box's centre 80 lower at 886.
  title->setPosition(w / 2, h - m - kTitleBelowMargin);
  title_ = addChild(std::move(title));
  const engine::Vec2 titleAt = title_->getPosition();

  auto box = engine::Scale9Sprite::createWithSpriteFrameName("shape.png");
  box->setContentSize(kBoxSize);
  box->setAnchorPoint({0.5f, 0.5f});
  box->setPosition(titleAt.x, titleAt.y - kBoxBelowTitle);
  box->setColor(toColor3B(setting->getBoardColor(false)));
  engine::Scale9Sprite* boxNode = addChild(std::move(box));

  char best[16];
  std::snprintf(best, sizeof best, "%d", Score::getInstance()->getBestScore());
  auto bestLabel = engine::Label::createWithTTF(best, kFont, kBestFontSize);
  bestLabel->setAnchorPoint({0.5f, 0.5f});
  bestLabel->setColor(labelColour);
  // The label is a child of the box, so this is in the box's own coordinates: 175, 40 is its
  // centre.
  bestLabel->setPosition(kBoxSize.width / 2, kBoxSize.height / 2);
  bestScoreLabel_ = boxNode->addChild(std::move(bestLabel));

  engine::Menu* menu = addChild(engine::Menu::create());
  // With the menu at the origin, the item positions below can be given in the layer's coordinates.
  menu->setPosition(0, 0);

  // The play button is an image of its own, outside the atlas; a press shows the same picture.
  auto play = engine::MenuItemImage::create("btn_play.png", "btn_play.png",
                                            [this](engine::MenuItem* sender) { onPlay(sender); });
  play->setPosition(w / 2, h / 2 + kPlayAboveCentre);
  playButton_ = menu->addChild(std::move(play));
  playButton_->runAction(engine::RepeatForever(
      engine::Seq(engine::DelayTime(kPulseRest), engine::ScaleTo(kPulseSqueezeTime, kPulseSqueeze),
                  engine::ScaleTo(kPulseBounceTime, kPulseBounce), engine::ScaleTo(kPulseSettleTime, kPulseSettle),
                  engine::DelayTime(kPulseAfter))));

  rankButton_ = menu->addChild(makeImageButton("btn_leaderboard.png", [this](engine::MenuItem* s) { onRank(s); }));
  rateButton_ = menu->addChild(makeImageButton("btn_rate.png", [this](engine::MenuItem* s) { onRate(s); }));
  tutorialButton_ =
      menu->addChild(makeImageButton("btn_tutorial.png", [this](engine::MenuItem* s) { onShowTutorial(s); }));
  // The row is spaced by the leaderboard button's width, and its height above the bottom edge
  // is measured with that width too.
  const float buttonWidth = rankButton_->getContentSize().width;
  const float step = buttonWidth + kBottomRowGap;
  const float y = m + buttonWidth / 2;
  // A host without a leaderboard or a store page shows no button for it; the buttons shown stay
  // a centred row (all three: the row the layout describes).
  const HostFeatures& host = GameApplication::hostFeatures();
  // Visibility must be set before the row is gathered, since only visible buttons get a place in
  // it.
  rankButton_->setVisible(host.leaderboardWired);
  rateButton_->setVisible(host.storePageWired);
  std::vector<engine::MenuItemImage*> row;
  for (engine::MenuItemImage* button : {rankButton_, rateButton_, tutorialButton_})
    if (button->isVisible()) row.push_back(button);
  // Centres the row on the screen. With a width of 640 and a step of 120, three buttons stand at
  // 200, 320 and 440, two at 260 and 380, one at 320. The tutorial button is never hidden here, so
  // the row has at least one entry and the unsigned size() - 1 cannot wrap.
  const float x0 = (w - static_cast<float>(row.size() - 1) * step) / 2;
  for (size_t i = 0; i < row.size(); ++i) row[i]->setPosition(x0 + step * static_cast<float>(i), y);

  // Each entry passes its own button as the sender, so the tutorial handler, which clicks only for
  // a non-null sender, sounds the same by key as by touch.
  focus_.setItems({{playButton_, "play", [this] { onPlay(playButton_); }},
                   {rankButton_, "leaderboard", [this] { onRank(rankButton_); }},
                   {rateButton_, "rate", [this] { onRate(rateButton_); }},
                   {tutorialButton_, "tutorial", [this] { onShowTutorial(tutorialButton_); }}});

  auto keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::KeyCode code) { onKeyReleased(code); };
  keyListener_ = engine::ctx().events().addListenerForNode(std::move(keys), this);
  backKeyCount_ = 0;
}

// The key listener dies with the layer; onExit has normally removed it already.
MenuScene::~MenuScene() = default;

std::unique_ptr<engine::Scene> MenuScene::createScene() {
  auto scene = engine::Scene::create();
  scene->addChild(std::make_unique<MenuScene>());
  return scene;
}

void MenuScene::onPlay(engine::MenuItem*) {
  click();
  // Without a stored flag this is false and a new game starts. The game screen clears the flag at
  // game over, so a finished game is not continued.
  const bool continueGame = engine::ctx().store().getBoolForKey(kKeyContinue, false);
  navigation::showGame(continueGame);
}

void MenuScene::onRank(engine::MenuItem*) {
  click();
  // When signed out, the press only starts the sign-in; this handler does not go on to open the
  // board.
  if (LeaderBoard::isSingedIn()) {
    LeaderBoard::showLeaderBoard();
  } else {
    LeaderBoard::authenticate();
  }
}

void MenuScene::onRate(engine::MenuItem*) {
  click();
  Share::openAppInStore();
}

void MenuScene::onShowTutorial(engine::MenuItem* sender) {
  if (sender) click();
  navigation::showTutorial(engine::FadeTransition{kTutorialFade, engine::Color3B::BLACK});
}

void MenuScene::onExit() {
  // Harmless if the back key has already removed the listener, as the pointer is null by then.
  removeKeyListener();
  engine::Layer::onExit();
}

void MenuScene::onKeyReleased(engine::KeyCode code) {
  // A key the focus list uses up ends here, so a back key it handles does not count towards
  // leaving.
  if (focus_.handleKey(code)) return;
  if (code != engine::KeyCode::KEY_BACK) return;
  // Never reset while this menu lives: any second release closes the program.
  if (++backKeyCount_ != kBackPressesToExit) return;
  if (playButton_) playButton_->stopAllActions();
  removeKeyListener();
  engine::ctx().director().end();
}

std::unique_ptr<engine::Scene> MenuScene::rebuiltForNewFrame() {
  auto scene = engine::Scene::create();
  auto menu = std::make_unique<MenuScene>();
  // Carries the count over, so one back release before the rebuild and one after it still end the
  // program. Once the listener is gone, the new menu starts again from 0.
  if (keyListener_) menu->backKeyCount_ = backKeyCount_;
  scene->addChild(std::move(menu));
  return scene;
}

void MenuScene::removeKeyListener() {
  if (!keyListener_) return;
  engine::ctx().events().removeEventListener(keyListener_);
  // Cleared so that a second call does nothing and the rebuild and the state dump see that the
  // menu no longer listens.
  keyListener_ = nullptr;
}

void MenuScene::reportState(nlohmann::json& dump) const {
  dump["menu"] = {{"best", bestScoreLabel_ ? bestScoreLabel_->getString() : ""},
                  {"back_key_count", backKeyCount_},
                  {"listening", keyListener_ != nullptr},
                  {"title", positionOf(title_)},
                  {"play", positionOf(playButton_)},
                  {"play_scale", playButton_ ? playButton_->getScale() : 0.0f},
                  {"play_actions", playButton_ ? playButton_->getNumberOfRunningActions() : 0},
                  {"leaderboard", positionOf(rankButton_)},
                  {"rate", positionOf(rateButton_)},
                  {"tutorial", positionOf(tutorialButton_)}};
  if (keyListener_) reportFocus(dump, "menu", focus_);
}
