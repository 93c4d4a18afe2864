#pragma once
// The game screen: one layer that owns the board and the tray, takes the touches that drag
// pieces, asks core/ what a release does (placement, clearing, points, praise, game over) and
// animates the answers, and keeps the HUD, the pause entry, the saved game and the themes.
#include "scenes/screen_names.h"
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_layer.h"
#include "app/state_reporter.h"
#include "core/board.h"
#include "core/geometry.h"
#include "core/saved_game.h"
#include "core/shape.h"
#include "engine/math.h"
#include "engine/scene.h"

namespace engine {
class EventListener;
class Label;
class LayerColor;
class Menu;
class MenuItem;
class MenuItemImage;
class MenuItemToggle;
class Scale9Sprite;
class Sprite;
struct EventCustom;
struct Touch;
}  // namespace engine

class LoseScene;
class MainGameUI;

class MainGame : public engine::Layer, public StateReporter, public GameLayer {
 public:
  static constexpr int kTag = GameLayer::kTag;
  static constexpr const char* kKeyContinue = screen_names::kKeyContinue;
  static constexpr const char* kKeyPassBestScore = "KEY_IS_PASS_BESTS_CORE";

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
  void initMiniBlockIfNotVisible();

  // --- after a release -------------------------------------------------------------------------
  void rowColCheckingAndScoreUpdating();
  bool isZoneFullfilled(int zoneRow, int zoneColumn) const;
  bool isBoardCleared() const;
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
  // Reads and checks the saved-game file; nullopt when it is missing or refused.
  static std::optional<core::SavedGame> readSavedGame();
  static std::string savedGamePath();

  // --- lifecycle -----------------------------------------------------------------------------
  void backFromBackground() override;
  // The pause menu's resume: the layer's actions, timers and listeners run again.
  void resumeFromPause();
  void onExit() override;

  // --- state, for the pause menu, the game-over layer, tests and the state dump ---------------
  int getGameState() const { return gameState_; }
  bool isDragging() const { return dragging_; }
  int getDragSlot() const { return dragSlot_; }
  int getScoreShown() const { return scoreShown_; }
  int getScoreTarget() const { return scoreTarget_; }
  const core::BoardStates& boardStates() const { return states_; }
  MainGameUI* getPauseMenu() const { return pauseMenu_; }
  LoseScene* getLoseScene() const { return loseScene_; }

  std::string screenName() const override { return "MainGame"; }
  void reportState(nlohmann::json& dump) const override;

 private:
  struct TrayCell {
    engine::Sprite* square = nullptr;
    std::int32_t filled = 0;
  };

  bool onTouchBegan(engine::Touch* touch);
  void onTouchMoved(engine::Touch* touch);
  void onTouchEnded(engine::Touch* touch);
  void onTouchCancelled(engine::Touch* touch);
  void onKeyReleased(int keyCode);
  // Steps 2-5 of pausing: click, save, pause the layer, show the pause menu.
  void pauseGame();

  // Sets the score target from the score keeper and starts the count-up when it differs.
  void updateScoreTarget();
  void countUpStep();

  // Places a new cell sprite at (row, column) with the given colour.
  engine::Sprite* makeCellSprite(int row, int column, engine::Color3B color);
  void computeBoardGeometry();
  engine::Vec2 cellPosition(int row, int column) const;
  engine::Vec2 trayHome(int slot) const;
  core::ShapeMask trayMask(int slot) const;
  bool trayVisible(int slot) const;
  // Returns a tray node to its slot over the return time, at tray scale.
  void slideHome(int slot);
  void showPraise(const std::string& animationBase, engine::Vec2 offset);

  // Display
  engine::LayerColor* background_ = nullptr;
  engine::Menu* hudMenu_ = nullptr;
  engine::MenuItemImage* pauseButton_ = nullptr;
  engine::MenuItemToggle* themeToggle_ = nullptr;
  engine::Scale9Sprite* scorePanel_ = nullptr;
  engine::Label* currentScoreLabel_ = nullptr;
  engine::Label* bestScoreLabel_ = nullptr;
  MainGameUI* pauseMenu_ = nullptr;
  LoseScene* loseScene_ = nullptr;
  engine::EventListener* keyboardListener_ = nullptr;
  int scoreTarget_ = 0;
  int scoreShown_ = 0;

  // Board
  core::BoardStates states_ = core::emptyBoard();
  std::array<std::array<engine::Sprite*, core::kBoardSide>, core::kBoardSide> cellSprites_{};
  core::Point boardOrigin_;
  core::BoardRect boardRect_;

  // Tray
  std::array<core::Hinh2, core::kTraySlots> shapes_{};
  std::array<engine::Node*, core::kTraySlots> trayNodes_{};
  std::array<std::array<std::array<TrayCell, core::kMaskSide>, core::kMaskSide>, core::kTraySlots> trayCells_{};
  std::array<int, core::kTraySlots> cellCounts_{};

  // Drag
  std::uint8_t dragSlot_ = core::kNoSlot;
  bool dragging_ = false;
  engine::Vec2 touchBegin_;
  std::int32_t gameState_ = 0;  // 0 playing, 1 over

  bool savingGuard_ = false;
  // Names of the praise animations started in this game, in order (for the state dump).
  std::vector<std::string> praisePlayed_;
};
