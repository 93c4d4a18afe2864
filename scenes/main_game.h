#pragma once
// The game screen: one layer that owns the board and the tray, takes the touches that drag
// pieces, asks core/ what a release does (placement, clearing, points, praise, game over) and
// animates the answers. The board's sprites (board_view), the tray slots (tray_slot), the drag
// (tray_drag) and its keys (key_drag), the HUD (game_hud), the saved game (game_save) and the state dump
// (game_state_report) each live in their own file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/game_layer.h"
#include "app/rebuildable_screen.h"
#include "app/state_reporter.h"
#include "core/board.h"
#include "core/game_model.h"
#include "core/geometry.h"
#include "core/saved_game.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "scenes/board_view.h"
#include "scenes/follow_ups.h"
#include "scenes/key_drag.h"
#include "scenes/tray_drag.h"
#include "scenes/tray_slot.h"

namespace engine {
class EventListener;
class LayerColor;
class MenuItem;
class Sprite;
struct EventCustom;
}  // namespace engine

class GameHud;
class LoseScene;
class MainGameUI;
class SaveNotice;

class MainGame : public engine::Layer, public StateReporter, public GameLayer, public RebuildableScreen {
 public:
  static constexpr int kTag = GameLayer::kTag;

  MainGame();
  ~MainGame() override;

  // A new scene whose only child is a new game layer (tag 101): the saved game when
  // continueGame is true and the file is usable, otherwise a new game.
  static std::unique_ptr<engine::Scene> createScene(bool continueGame);
  void createGame(bool continueGame);

  // --- building ------------------------------------------------------------------------------
  void createMenu();
  void scoreInit();
  void mainBlockInit();
  void miniBlocksInit();
  // Draws tray slot `slot` at `scale` into a new node (not yet added); sets the slot's cell count.
  std::unique_ptr<engine::Node> miniBlockDraw(unsigned char slot, float scale);

  // --- drag and placement ------------------------------------------------------------------
  int touchChecking(engine::Vec2 point) const;
  bool getIndexFromPosition(engine::Vec2 point, int& row, int& column) const;
  bool isValidPosition(int slot, int row, int column) const;
  bool putCurrentBlockToBoard(engine::Vec2 dropPoint);
  // Places the slot's piece with its mask origin on the cell, when it fits (a finger's drop and
  // a key drop alike).
  bool placeAt(int slot, int row, int column);
  void initMiniBlockIfNotVisible();

  // --- after a release -------------------------------------------------------------------------
  void rowColCheckingAndScoreUpdating();
  void loseChecking();

  // --- effects -------------------------------------------------------------------------------
  void playAnimComboBlock(int clearCount, int row, int column, engine::Sprite* cellSprite, bool isColumn);
  void playAnimDestroyZone(int zoneRow, int zoneColumn);
  void sequenceFinished(int row, int column, float d);
  void passBestScore(engine::EventCustom* event);

  // --- HUD and themes ------------------------------------------------------------------------
  void onPause(engine::MenuItem* sender);
  void onTheme(engine::MenuItem* sender);
  void onChangeTheme(engine::Node* sender);

  // --- saved game ----------------------------------------------------------------------------
  void saveGameData() override;
  // Rebuilds the board and the tray from a decoded save (the file was read and checked first).
  void loadGameData(const core::SavedGame& saved);

  // --- lifecycle -----------------------------------------------------------------------------
  void backFromBackground() override;
  // The praise page is decoded ahead once the screen is shown.
  void onEnterTransitionDidFinish() override;
  void onExit() override;
  // The same game on a new scene laid out for the current frame: board, tray, scores, pause and
  // game-over screen as they are; a piece being dragged is back in its slot.
  std::unique_ptr<engine::Scene> rebuiltForNewFrame() override;
  // Not while the pause menu is taking the player to another screen.
  bool readyForNewFrame() const override;

  // --- state, for the benchmarks and the state dump -------------------------------------------
  int getGameState() const { return gameState_; }
  // The game as the rules have it: board, colours, tray, score, deal stream.
  const core::GameModel& model() const { return model_; }
  // A tray slot as drawn: its piece and whether it is still in the tray.
  const TraySlot& traySlot(int slot) const { return tray_[static_cast<size_t>(slot)]; }

  std::string screenName() const override { return "MainGame"; }
  void reportState(nlohmann::json& dump) const override;

 private:
  void onKeyReleased(int keyCode);
  // The steps after every release of a piece, by a finger or by keys: the haptic pulse, the new
  // tray, clearing and scoring, the new-best check, the game-over test and the stored move.
  void afterRelease(bool placed);
  // Steps 2-5 of pausing: click, save, pause the layer, show the pause menu.
  void pauseGame();
  // The pause menu's resume: the layer's actions, timers and listeners run again.
  void resumeFromPause();

  // The new-best celebration: the label, the sparkles and its sound.
  void celebrateNewBest();
  // A new best announced while no game was shown: its sounds and celebration, now.
  void showDeferredNewBest();

  // Sets the HUD's score target from the score keeper, which starts the count-up when it differs.
  void updateScoreTarget();

  engine::Vec2 trayHome(int slot) const;
  // Draws the board and the tray as the model has them.
  void buildFromModel();
  // Hosts that can be closed without warning store the game after every move that changed it.
  void storeMove();
  // A scheduled new-best check, 0.75 s after a release.
  void scheduleBestCheck();
  // The lose layer as it stands after the game-over sequence, shown at once (a rebuilt screen);
  // the best is submitted then if the old layer's card had not done it yet.
  void showLoseAtOnce(bool submitBest);
  void showPraise(const std::string& animationBase, engine::Vec2 offset);

  // Display
  engine::LayerColor* background_ = nullptr;
  GameHud* hud_ = nullptr;
  MainGameUI* pauseMenu_ = nullptr;
  LoseScene* loseScene_ = nullptr;
  SaveNotice* saveNotice_ = nullptr;
  engine::EventListener* keyboardListener_ = nullptr;

  // The game's state and rules; the view below draws what it answers.
  core::GameModel model_;
  // What the last drop did, for the steps that animate it after the release.
  core::Placement lastPlacement_;
  int placements_ = 0;  // on this screen, for the dump

  // Board
  BoardView board_;

  // Tray
  Tray tray_{};

  // Drag (the drag slot, the dragging flag and the touch that holds the piece)
  TrayDrag drag_;
  // A piece played by keys or a gamepad.
  KeyDrag keys_;
  std::int32_t gameState_ = 0;  // 0 playing, 1 over

  bool savingGuard_ = false;
  // The layer's timed follow-ups of releases: the new-best checks and the praise's sound. A
  // save runs a pending check early, since it raises the best score and a check after it would
  // find nothing to announce.
  std::unique_ptr<FollowUps> followUps_;
  int newBestCelebrations_ = 0;
  // Names of the praise animations started in this game, in order (for the state dump).
  std::vector<std::string> praisePlayed_;
};
