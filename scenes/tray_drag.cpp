#include "scenes/tray_drag.h"

#include "engine/event_dispatcher.h"
#include "engine/node.h"
#include "scenes/asset_names.h"

bool TrayDrag::owns(const engine::Touch& touch) const { return owningTouch_ && *owningTouch_ == touch.id; }

bool TrayDrag::began(const engine::Touch& touch) {
  // A second finger while one drags is taken, but the piece stays with the finger holding it.
  if (dragging_) return true;
  owningTouch_ = touch.id;
  const engine::Vec2 location = touch.getLocation();
  touchBegin_ = location;
  slot_ = static_cast<std::uint8_t>(callbacks_.slotAt(location));
  if (slot_ == core::kNoSlot) return true;
  dragging_ = true;
  tray_[slot_].pickUp(location);
  return true;
}

void TrayDrag::moved(const engine::Touch& touch) {
  if (!owns(touch) || slot_ >= core::kTraySlots) return;
  engine::Node* node = tray_[slot_].node;
  node->setPosition(node->getPosition() + (touch.getLocation() - touch.getPreviousLocation()));
}

void TrayDrag::ended(const engine::Touch& touch) {
  // A finger that does not hold the piece may not drop it.
  if (!owns(touch)) return;
  owningTouch_.reset();
  bool placed = false;
  if (slot_ < core::kTraySlots) {
    const int k = slot_;
    TraySlot& slot = tray_[k];
    slot.letGo();
    if (touch.getLocation() == touchBegin_) {
      // A tap never places: the piece goes home and the slot stays picked.
      callbacks_.playSound(asset_names::kSoundRefused);
      slot.slideHome(callbacks_.home(k));
    } else {
      const core::Point drop =
          core::dropPoint({slot.node->getPositionX(), slot.node->getPositionY()}, slot.node->getAnchorPoint().x);
      if (callbacks_.place({drop.x, drop.y})) {
        placed = true;
        callbacks_.playSound(asset_names::kSoundPlaced);
      } else {
        slot.slideHome(callbacks_.home(k));
        slot_ = core::kNoSlot;
        callbacks_.playSound(asset_names::kSoundRefused);
      }
    }
  }
  dragging_ = false;
  callbacks_.afterRelease(placed);
}

void TrayDrag::cancelled(const engine::Touch& touch) {
  // The system took the touch away: nothing is placed and the piece goes back to its slot.
  if (!owns(touch)) return;
  owningTouch_.reset();
  if (slot_ < core::kTraySlots) {
    tray_[slot_].letGo();
    tray_[slot_].slideHome(callbacks_.home(slot_));
    slot_ = core::kNoSlot;
  }
  dragging_ = false;
}

void TrayDrag::interrupt() {
  dragging_ = false;
  owningTouch_.reset();
  if (slot_ < core::kTraySlots) {
    tray_[slot_].putHome(callbacks_.home(slot_));
    slot_ = core::kNoSlot;
  }
}
