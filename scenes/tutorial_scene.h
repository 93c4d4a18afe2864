#pragma once
// The two-step scripted lesson on its own screen: a prepared board, one draggable piece among
// three, a pointer that shows where it goes, the clears it causes, then a celebration and the
// way out (a new game after the first run, else the menu). SKIP leaves at any time before, also
// by the keyboard focus and Enter.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/rebuildable_screen.h"
#include "app/state_reporter.h"
#include "core/board.h"
#include "core/clearing.h"
#include "core/geometry.h"
#include "core/shape.h"
#include "core/tutorial_geometry.h"
#include "core/tutorial_steps.h"
#include "engine/focus_ring.h"
#include "engine/math.h"
#include "engine/scene.h"

namespace engine {
class Button;
class Sprite;
struct Touch;
}  // namespace engine

class TutorialScene : public engine::Layer, public StateReporter, public RebuildableScreen {
 public:
  TutorialScene();
  ~TutorialScene() override;
  // The praise page is decoded ahead once the screen is shown.
  void onEnterTransitionDidFinish() override;

  static std::unique_ptr<engine::Scene> createScene();

  // Clears the tray and stages step 1 or 2; step 3 starts the celebration.
  void setStep(int step);
  // Fills the board for the step, adds its hint overlay and returns where the pointer goes.
  engine::Vec2 createBoard(int step);
  void createMiniBlock(int slot, int shape, int colour, bool active);
  // The drop test for the selected piece at the drop point and, when it passes, the placement.
  bool ruleChecking(engine::Vec2 point);
  bool fixChecking(unsigned char slot, unsigned char row, unsigned char col) const;
  void rowColCheckingAndScoreUpdating();
  void playAnimDestroyZone(int zoneRow, int zoneCol);
  void sequenceFinished(int row, int col);
  void showTutOver();
  void onSkipClicked(engine::Node* sender);

  bool onTouchBegan(engine::Touch* touch);
  void onTouchMoved(engine::Touch* touch);
  void onTouchEnded(engine::Touch* touch);

  // The lesson on a new scene for the current frame, at the start of the step on show.
  std::unique_ptr<engine::Scene> rebuiltForNewFrame() override;
  // Only while the step waits for the player: a drop being cleared stages the next step, and
  // the ending moves on by itself, each on the frame they started on.
  bool readyForNewFrame() const override;

  std::string screenName() const override { return "TutorialScene"; }
  // Adds "tutorial": step, busy, board (fill flags, bottom row first) and the tray.
  void reportState(nlohmann::json& dump) const override;

 private:
  struct PieceCells {
    core::ShapeMask mask{};
    std::array<engine::Sprite*, core::kMaskSide * core::kMaskSide> sprites{};
    int shape = 0;
    int colour = 0;
    bool active = false;
  };

  engine::Vec2 cellPosition(int row, int col) const;
  // The touch is the one that picked up the active piece and still holds it.
  bool holdsPiece(const engine::Touch& touch) const;
  // Flies the selected piece back to its slot at tray scale.
  void returnPiece();
  void startPointer();
  void stopPointer();
  // Reads and clears the first-run flag and replaces the scene.
  void leave();

  core::tutorial::Geometry geometry_;
  std::array<std::array<engine::Sprite*, core::kBoardSide>, core::kBoardSide> cells_{};
  core::BoardStates flags_{};
  std::array<PieceCells, core::kTraySlots> pieces_{};
  engine::Button* skipButton_ = nullptr;
  engine::Sprite* pointer_ = nullptr;
  engine::Node* activePiece_ = nullptr;
  engine::Sprite* hintOverlay_ = nullptr;
  engine::Vec2 touchStart_;
  engine::Vec2 pointerTarget_;
  int step_ = core::tutorial::kFirstStep;
  int selectedSlot_ = -1;
  // The touch that picked up the active piece, until it ends or is cancelled.
  std::optional<int> holdingTouch_;
  int activeSlot_ = 2;
  bool busy_ = false;
  bool celebrating_ = false;
  bool leaving_ = false;
  std::vector<core::ZoneIndex> fullZones_;
  // Tab or an arrow shows the focus on SKIP; Enter presses it.
  engine::FocusRing focus_;
};
