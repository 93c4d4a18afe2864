// The tutorial's part of the state dump, "tutorial": the step, the board's fill flags, the tray,
// the pointer, the hint and the SKIP button as they stand.
#include "engine/button.h"
#include "engine/sprite.h"
#include "scenes/focus_report.h"
#include "scenes/tutorial_scene.h"

// Reads only members and live nodes and changes neither, so a dump taken during an animation shows
// positions, scales and opacities as they stand at that moment.
void TutorialScene::reportState(nlohmann::json& dump) const {
  nlohmann::json board = nlohmann::json::array();
  for (int i = 0; i < core::kBoardSide; ++i) {
    nlohmann::json row = nlohmann::json::array();
    for (int j = 0; j < core::kBoardSide; ++j) row.push_back(flags_[i][j]);
    board.push_back(row);
  }
  nlohmann::json tray = nlohmann::json::array();
  for (int slot = 0; slot < core::kTraySlots; ++slot) {
    const engine::Node* node = getChildByTag(slot);
    // An empty slot is written as null instead of being skipped, so an index in the tray array is
    // still the slot number.
    if (!node) {
      tray.push_back(nullptr);
      continue;
    }
    const PieceCells& p = pieces_[slot];
    // The first sprite present speaks for the whole piece's opacity; entries of the mask-sized
    // array can be null, and a piece with no sprite reports 0.
    const engine::Sprite* any = nullptr;
    for (const engine::Sprite* s : p.sprites)
      if (s) {
        any = s;
        break;
      }
    tray.push_back({{"shape", p.shape},
                    {"color", p.colour},
                    {"active", p.active},
                    {"visible", node->isVisible()},
                    {"opacity", any ? any->getOpacity() : 0},
                    {"position", {node->getPositionX(), node->getPositionY()}},
                    {"scale", node->getScale()}});
  }
  // This assignment replaces whatever the key held, so it has to come before reportFocus, which is
  // handed the same key. The pointer, SKIP button and hint may be null: the pointer's position
  // then reads null and the visibility flags false.
  dump["tutorial"] = {{"step", step_},
                      {"busy", busy_},
                      {"board", board},
                      {"tray", tray},
                      {"active_slot", activeSlot_},
                      {"selected_slot", selectedSlot_},
                      {"pointer_visible", pointer_ && pointer_->isVisible()},
                      {"pointer", pointer_ ? nlohmann::json{pointer_->getPositionX(), pointer_->getPositionY()}
                                           : nlohmann::json(nullptr)},
                      {"pointer_target", {pointerTarget_.x, pointerTarget_.y}},
                      {"skip_visible", skipButton_ && skipButton_->isVisible()},
                      {"hint_overlay", hintOverlay_ != nullptr},
                      {"hint_visible", hintOverlay_ && hintOverlay_->isVisible()},
                      {"celebrating", celebrating_},
                      {"opacity", getOpacity()}};
  if (!celebrating_ && !leaving_) reportFocus(dump, "tutorial", focus_);
}
