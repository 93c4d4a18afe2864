#pragma once
// The game screen's pause menu: a layer that MainGame keeps above itself, hidden, and shows when
// the player pauses. It darkens the screen and flies in four buttons: sound on/off and resume on
// top, home and replay below, which Tab, the arrows and Enter reach too. Pausing the game itself (saving, pausing the
// game layer) is MainGame's work; the menu hands the resume back to it through the callback it was made with.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/state_reporter.h"
#include "engine/focus_ring.h"
#include "engine/math.h"
#include "engine/scene.h"

namespace engine {
class EventListenerKeyboard;
class Menu;
class MenuItemImage;
class MenuItemToggle;
class Node;
}  // namespace engine

class MainGameUI : public engine::Layer, public StateReporter {
 public:
  // resumeGame runs when the menu closes by resume or the back key: the owner's game goes on.
  explicit MainGameUI(std::function<void()> resumeGame);
  ~MainGameUI() override;
  // A hidden pause menu: dim layer clear, buttons off screen, no keyboard listener.
  static std::unique_ptr<MainGameUI> create(std::function<void()> resumeGame);

  // Fades the dim layer in, flies the buttons in and listens for the back key. Showing it while
  // it is already shown replaces the keyboard listener, so the back key is heard once.
  void showMenu();
  // Fades the dim layer out, flies the buttons off screen and stops listening for the back key.
  void hideMenu();
  // False while the dim layer is fading in or out; MainGame asks before pausing with the back key.
  bool canShowPause() const;
  // Home or replay was pressed and the next screen is on its way.
  bool isLeaving() const;

  // Button handlers (public so the host's scripts and tests reach the same paths as a press).
  void onHome();
  void onReplay();
  void onResume();
  void onSound(engine::MenuItemToggle* toggle);

  void onExit() override;

  std::string screenName() const override { return "MainGameUI"; }
  // Adds "pause_menu": shown, dim opacity, listening, leaving, sound item, button positions.
  void reportState(nlohmann::json& dump) const override;

 private:
  enum Slot { kHome = 0, kReplay, kResume, kSound, kSlotCount };

  void onKeyReleased(int keyCode);
  void flyButtons(bool toShown);
  // The buttons for the keyboard focus, in Tab order; resume (kFirstFocus) is focused first.
  std::vector<engine::FocusRing::Item> focusItems();
  static constexpr size_t kFirstFocus = 1;

  engine::LayerColor* dim_ = nullptr;
  engine::Menu* menu_ = nullptr;
  engine::Node* buttons_[kSlotCount] = {};
  engine::MenuItemToggle* soundToggle_ = nullptr;
  engine::Vec2 shownPositions_[kSlotCount];
  engine::Vec2 hiddenPositions_[kSlotCount];
  engine::EventListenerKeyboard* keyboardListener_ = nullptr;
  std::function<void()> resumeGame_;
  bool leaving_ = false;
  // Tab, the arrows and Enter over the buttons while the menu is shown; resume first.
  engine::FocusRing focus_;
};
