#pragma once
// The game-over layer: MainGame adds it above everything (z-order 1000) when no tray piece fits
// and calls showLose() 0.25 s later. It darkens the board, pops a "no more moves" card, slides it
// away and shows the result panel (final and best score), a pulsing replay button, and the
// leaderboard, rate and review buttons, which Tab, the arrows and Enter reach too. It also counts
// finished games for analytics.
#include <memory>
#include <string>

#include "app/state_reporter.h"
#include "engine/focus_ring.h"
#include "engine/scene.h"

namespace engine {
class Button;
class EventListenerKeyboard;
class Label;
class Menu;
class MenuItemImage;
class Node;
class Sprite;
enum class TouchEventType;
}  // namespace engine

class LoseScene : public engine::Layer, public StateReporter {
 public:
  LoseScene();
  ~LoseScene() override;
  // A transparent layer holding only the (clear) dim layer.
  static std::unique_ptr<LoseScene> create();

  // Starts the game-over sequence: clears the continue flag, builds the result panel, runs the
  // no-moves card and counts the finished game.
  void showLose();
  // The game-over sequence has started on this layer.
  bool isShown() const { return shown_; }
  // The layer as it stands once the sequence is over: dimmed, the result and the buttons shown,
  // listening for the back key. Nothing is stored or counted (a screen rebuilt for a new frame);
  // the best is submitted when submitBest is set (the card it replaces had not done it yet).
  void showResultAtOnce(bool submitBest);
  // The card has submitted the best score, or this layer was shown with it submitted.
  bool bestSubmitted() const { return bestSubmitted_; }
  // Builds the result panel, the buttons and the review button, all hidden.
  void singlePlayInit();
  // Darkens the board and pops the no-moves card.
  void displayNoMoreMove();
  // Submits the best score and slides the card away, then shows the result.
  void dissmissNoMoreMoves();
  // Shows the result panel and buttons and starts listening for the back key.
  void displayScene();

  // Handlers.
  void onReplay();
  void onRank();
  void onRate();
  // Holding the review button hides the whole layer so the final board can be seen.
  void onReview(engine::TouchEventType phase);

  void onExit() override;

  std::string screenName() const override { return "LoseScene"; }
  // Adds "lose": visible, dim opacity, card, panel/buttons shown, the texts, listening, leaving.
  void reportState(nlohmann::json& dump) const override;

 private:
  void onKeyReleased(int keyCode);
  void countFinishedGame();

  engine::LayerColor* dim_ = nullptr;
  engine::Sprite* card_ = nullptr;
  engine::Node* panel_ = nullptr;
  engine::Node* scoreBox_ = nullptr;
  engine::Label* titleLabel_ = nullptr;
  engine::Label* scoreLabel_ = nullptr;
  engine::Label* bestLabel_ = nullptr;
  engine::Menu* menu_ = nullptr;
  engine::Node* replayButton_ = nullptr;
  engine::Node* rankButton_ = nullptr;
  engine::Node* rateButton_ = nullptr;
  engine::Button* reviewButton_ = nullptr;
  engine::EventListenerKeyboard* keyboardListener_ = nullptr;
  bool leaving_ = false;
  bool built_ = false;
  bool shown_ = false;
  bool bestSubmitted_ = false;
  // Tab, the arrows and Enter over the buttons once they are shown; replay first. The review
  // button, pressed by a key, hides the layer until the next key.
  engine::FocusRing focus_;
  bool reviewingByKey_ = false;
};
