#include "scenes/key_drag.h"

#include "core/geometry.h"
#include "core/held_piece.h"
#include "engine/node.h"
#include "scenes/asset_names.h"
#include "scenes/game_layout.h"

bool KeyDrag::key(engine::KeyCode code) {
  using engine::KeyCode;
  switch (code) {
    case KeyCode::KEY_1: pickUp(0); return true;
    case KeyCode::KEY_2: pickUp(1); return true;
    case KeyCode::KEY_3: pickUp(2); return true;
    case KeyCode::KEY_LEFT_ARROW: move(0, -1); return true;
    case KeyCode::KEY_RIGHT_ARROW: move(0, 1); return true;
    case KeyCode::KEY_UP_ARROW: move(1, 0); return true;
    case KeyCode::KEY_DOWN_ARROW: move(-1, 0); return true;
    case KeyCode::KEY_ENTER:
    case KeyCode::KEY_SPACE: drop(); return true;
    case KeyCode::KEY_BACK:
      if (!holding()) return false;
      putBack();
      return true;
    default: return false;
  }
}

engine::Vec2 KeyDrag::positionFor(int slot, core::Cell cell) const {
  // The node's anchor lies anchorX of its width right of its left edge, where mask column 0
  // begins; at board size the squares then lie exactly on the cells.
  const engine::Node* node = tray_[slot].node;
  const engine::Vec2 corner = callbacks_.corner(cell);
  return {corner.x + node->getAnchorPoint().x * game_layout::kTrayNodeSide * core::kDragScale, corner.y};
}

void KeyDrag::pickUp(int slot) {
  TraySlot& picked = tray_[slot];
  if (!picked.visible() || slot_ == slot) return;
  const core::ShapeMask mask = picked.mask();
  // Another held piece goes home; the new one takes its place, as near as it can.
  const bool swapping = holding();
  if (swapping) putBack();
  cell_ = swapping ? core::heldMove(mask, cell_, 0, 0) : core::heldStart(mask);
  slot_ = slot;
  picked.liftTo(positionFor(slot, cell_));
}

void KeyDrag::move(int dRow, int dCol) {
  if (!holding()) return;
  const core::Cell next = core::heldMove(tray_[*slot_].mask(), cell_, dRow, dCol);
  if (next == cell_) return;  // at the edge
  cell_ = next;
  tray_[*slot_].stepTo(positionFor(*slot_, cell_));
}

void KeyDrag::drop() {
  if (!holding()) return;
  const int slot = *slot_;
  if (!callbacks_.fits(slot, cell_)) {
    callbacks_.playSound(asset_names::kSoundRefused);
    return;
  }
  tray_[slot].letGo();
  slot_.reset();
  const bool placed = callbacks_.place(slot, cell_);
  if (placed) {
    callbacks_.playSound(asset_names::kSoundPlaced);
  } else {
    // Fits said yes: only a broken rule gets here, and the piece goes home unplaced.
    tray_[slot].slideHome(callbacks_.home(slot));
    callbacks_.playSound(asset_names::kSoundRefused);
  }
  callbacks_.afterRelease(placed);
}

void KeyDrag::putBack() {
  TraySlot& held = tray_[*slot_];
  held.letGo();
  held.slideHome(callbacks_.home(*slot_));
  slot_.reset();
  callbacks_.playSound(asset_names::kSoundRefused);
}

void KeyDrag::interrupt() {
  if (!holding()) return;
  tray_[*slot_].putHome(callbacks_.home(*slot_));
  slot_.reset();
}

nlohmann::json KeyDrag::report() const {
  if (!holding()) return nullptr;
  return {{"slot", *slot_}, {"row", cell_.row}, {"column", cell_.col}, {"fits", callbacks_.fits(*slot_, cell_)}};
}
