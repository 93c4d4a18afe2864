#include "scenes/pause_menu.h"

#include <utility>

#include "app/core_utility.h"
#include "app/image_button.h"
#include "app/setting.h"
#include "engine/action.h"
#include "engine/context.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/menu.h"
#include "scenes/focus_report.h"
#include "scenes/navigation.h"
#include "scenes/pause_menu_layout.h"

namespace pl = pause_layout;
using engine::Vec2;

namespace {

// Where a node's centre is on screen, so scripts can press it on any device.
Vec2 worldCentre(const engine::Node* node) {
  const engine::Size s = node->getContentSize();
  return node->convertToWorldSpace({s.width / 2, s.height / 2});
}

const char* slotName(int slot) {
  static constexpr const char* kNames[] = {"home", "replay", "resume", "sound"};
  return kNames[slot];
}

}  // namespace

MainGameUI::MainGameUI(std::function<void()> resumeGame) : resumeGame_(std::move(resumeGame)) {
  const engine::Size size = engine::ctx().director().getVisibleSize();
  const float w = size.width, h = size.height;
  const bool tall = CoreUtility::isIphoneXRatio();

  auto dim = engine::LayerColor::create({0, 0, 0, 0}, w, h);
  dim_ = addChild(std::move(dim));

  auto menu = engine::Menu::create();
  menu->setPosition(0, tall ? -pl::kMenuDropTall : -pl::kMenuDrop);
  menu_ = addChild(std::move(menu));

  auto home = makeImageButton("btn_home.png", [this](engine::MenuItem*) { onHome(); });
  auto replay = makeImageButton("btn_replay.png", [this](engine::MenuItem*) { onReplay(); });
  auto resume = makeImageButton("btn_resume.png", [this](engine::MenuItem*) { onResume(); });
  auto sound = makeImageToggle("btn_sound_off.png", "btn_sound_on.png", [this](engine::MenuItem* sender) {
    onSound(static_cast<engine::MenuItemToggle*>(sender));
  });
  sound->setSelectedIndex(Setting::getInstance()->isSoundEffectEnable() ? 1 : 0);

  // The columns sit either side of the centre, one scaled home-button width plus a gap apart.
  const float cw = home->getContentSize().width;
  const float xL = (w - pl::kButtonScale * cw - pl::kGap) / 2;
  const float xR = (w + pl::kButtonScale * cw + pl::kGap) / 2;
  const float centre = h / 2 + (tall ? pl::kRowCentreRaiseTall : 0);
  const float yLow = centre - pl::kRowHalfGap;
  const float yHigh = centre + pl::kRowHalfGap;

  shownPositions_[kHome] = {xL, yLow};
  shownPositions_[kReplay] = {xR, yLow};
  shownPositions_[kResume] = {xR, yHigh};
  shownPositions_[kSound] = {xL, yHigh};
  hiddenPositions_[kHome] = {xL, pl::kHiddenBelowY};
  hiddenPositions_[kReplay] = {xR, pl::kHiddenBelowY};
  hiddenPositions_[kResume] = {xR, h + pl::kHiddenAboveMargin};
  hiddenPositions_[kSound] = {xL, h + pl::kHiddenAboveMargin};

  // Home and replay hang from their top edge below the row line; resume and sound stand on it.
  home->setAnchorPoint({0.5f, 1.0f});
  replay->setAnchorPoint({0.5f, 1.0f});
  resume->setAnchorPoint({0.5f, 0.0f});
  sound->setAnchorPoint({0.5f, 0.0f});

  buttons_[kHome] = menu_->addChild(std::move(home));
  buttons_[kReplay] = menu_->addChild(std::move(replay));
  buttons_[kResume] = menu_->addChild(std::move(resume));
  soundToggle_ = menu_->addChild(std::move(sound));
  buttons_[kSound] = soundToggle_;

  for (int i = 0; i < kSlotCount; ++i) {
    buttons_[i]->setScale(pl::kButtonScale);
    buttons_[i]->setPosition(hiddenPositions_[i]);
  }
  focus_.setItems(focusItems(), kFirstFocus);
}

std::vector<engine::FocusRing::Item> MainGameUI::focusItems() {
  std::vector<engine::FocusRing::Item> items;
  const auto press = [this](int slot) {
    switch (slot) {
      case kSound: soundToggle_->activate(); break;  // flips as a tap does; the handler reads it
      case kResume: onResume(); break;
      case kHome: onHome(); break;
      default: onReplay(); break;
    }
  };
  // Tab order: the top row left to right, then the bottom row.
  for (int slot : {kSound, kResume, kHome, kReplay})
    items.push_back({buttons_[slot], slotName(slot), [press, slot] { press(slot); }});
  return items;
}

MainGameUI::~MainGameUI() = default;

std::unique_ptr<MainGameUI> MainGameUI::create(std::function<void()> resumeGame) {
  return std::make_unique<MainGameUI>(std::move(resumeGame));
}

void MainGameUI::flyButtons(bool toShown) {
  static constexpr float kWaits[kSlotCount] = {pl::kHomeWait, pl::kReplayWait, pl::kResumeWait, pl::kSoundWait};
  for (int i = 0; i < kSlotCount; ++i) {
    // A fly started while the previous one is still under way replaces it.
    buttons_[i]->stopAllActions();
    const Vec2 target = toShown ? shownPositions_[i] : hiddenPositions_[i];
    buttons_[i]->runAction(
        engine::Seq(engine::DelayTime(kWaits[i]), engine::EaseBackOut(engine::MoveTo(pl::kFlyTime, target))));
  }
}

void MainGameUI::showMenu() {
  dim_->stopAllActions();
  dim_->runAction(engine::FadeTo(pl::kDimFadeTime, pl::kDimShownOpacity));
  flyButtons(true);
  leaving_ = false;

  // The HUD's pause button still works while the menu is up; a second show must not leave two
  // listeners, or one back key would be handled twice.
  auto listener = engine::EventListenerKeyboard::create();
  listener->onKeyReleased = [this](engine::KeyCode code) { onKeyReleased(static_cast<int>(code)); };
  keyboardListener_ = static_cast<engine::EventListenerKeyboard*>(
      engine::ctx().events().replaceEventListener(keyboardListener_, std::move(listener), this));
}

void MainGameUI::hideMenu() {
  dim_->stopAllActions();
  dim_->runAction(engine::FadeTo(pl::kDimFadeTime, 0));
  flyButtons(false);
  focus_.setItems(focusItems(), kFirstFocus);
  if (keyboardListener_) {
    engine::ctx().events().removeEventListener(keyboardListener_);
    keyboardListener_ = nullptr;
  }
}

bool MainGameUI::canShowPause() const { return dim_->getNumberOfRunningActions() == 0; }

bool MainGameUI::isLeaving() const { return leaving_ || isScheduled(pl::kReplayKey); }

void MainGameUI::onKeyReleased(int keyCode) {
  // Ignored while the dim layer is still fading in or out.
  if (dim_->getOpacity() == 0 || !isVisible() || dim_->getNumberOfRunningActions() != 0) return;
  if (focus_.handleKey(static_cast<engine::KeyCode>(keyCode))) return;
  if (keyCode != static_cast<int>(engine::KeyCode::KEY_BACK)) return;
  onResume();
}

void MainGameUI::onResume() {
  Setting::getInstance()->playEffect(pl::kClickSound);
  hideMenu();
  if (resumeGame_) resumeGame_();
}

void MainGameUI::onSound(engine::MenuItemToggle* toggle) {
  // The click goes through the setting as it was, so switching sound off is heard and on is not.
  Setting::getInstance()->playEffect(pl::kClickSound);
  Setting::getInstance()->setEnableSoundEffect(toggle->getSelectedIndex() != 0);
}

void MainGameUI::onHome() {
  if (leaving_) return;
  leaving_ = true;
  Setting::getInstance()->playEffect(pl::kClickSound);
  // The game was saved when the pause began, so the menu can continue it.
  runAction(engine::Seq(engine::DelayTime(pl::kLeaveDelay), engine::CallFunc([] {
                          navigation::showMenu(engine::FadeTransition{pl::kLeaveFadeTime, engine::Color3B::BLACK});
                        }),
                        engine::DelayTime(pl::kHomeTrailingWait)));
}

void MainGameUI::onReplay() {
  Setting::getInstance()->playEffect(pl::kClickSound);
  // Keyed, so a second press before it fires adds no second new game.
  scheduleOnce(
      [](float) {
        navigation::showGame(false, engine::FadeTransition{pl::kLeaveFadeTime, engine::Color3B::BLACK});
      },
      pl::kLeaveDelay, pl::kReplayKey);
}

void MainGameUI::onExit() {
  engine::ctx().events().removeEventListenersForTarget(this);
  keyboardListener_ = nullptr;
  engine::Layer::onExit();
}

void MainGameUI::reportState(nlohmann::json& dump) const {
  nlohmann::json buttons = nlohmann::json::object();
  for (int i = 0; i < kSlotCount; ++i) {
    const engine::Node* b = buttons_[i];
    const Vec2 p = b->getPosition(), c = worldCentre(b);
    // The centre the button has once it has flown in, for scripts that press it.
    const engine::Size s = b->getContentSize();
    const Vec2 a = b->getAnchorPoint();
    const Vec2 rest = menu_->convertToWorldSpace(
        shownPositions_[i] + Vec2{(0.5f - a.x) * s.width * b->getScaleX(), (0.5f - a.y) * s.height * b->getScaleY()});
    buttons[slotName(i)] = {{"position", {p.x, p.y}},
                            {"centre", {c.x, c.y}},
                            {"shown_centre", {rest.x, rest.y}},
                            {"size", {s.width, s.height}},
                            {"scale", b->getScale()}};
  }
  dump["pause_menu"] = {
      {"dim_opacity", dim_->getOpacity()},
      {"fading", !canShowPause()},
      {"listening", keyboardListener_ != nullptr},
      {"leaving", leaving_},
      {"sound_item", soundToggle_->getSelectedIndex()},
      {"keyboard_listeners", engine::ctx().events().listenerCount(engine::EventListener::Type::Keyboard)},
      {"menu_position", {menu_->getPositionX(), menu_->getPositionY()}},
      {"buttons", buttons},
  };
  if (keyboardListener_) reportFocus(dump, "pause_menu", focus_);
}
