#pragma once
// The drag of a tray piece: the drag slot, the dragging flag, the touch that picked the piece and
// where it began, and what the touches do to the piece (pick up, follow the finger, and on release
// a tap, a drop or a return home). What a touch picks and what a drop places are the game layer's
// rules; the drag asks them through the callbacks it was made with.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "core/geometry.h"
#include "engine/math.h"
#include "scenes/tray_slot.h"

namespace engine {
struct Touch;
}

class TrayDrag {
 public:
  struct Callbacks {
    std::function<int(engine::Vec2 point)> slotAt;      // the tray slot a touch picks; kNoSlot for none
    std::function<bool(engine::Vec2 dropPoint)> place;  // places the drag slot's piece; false if refused
    std::function<engine::Vec2(int slot)> home;         // a slot's home position
    std::function<void(bool placed)> afterRelease;      // the steps after every release
    std::function<void(const char* file)> playSound;    // a sound effect, as the settings allow
  };

  TrayDrag(Tray& tray, Callbacks callbacks) : tray_(tray), callbacks_(std::move(callbacks)) {}

  // The touch handlers of a playing game. A touch that begins while a piece is dragged is taken,
  // but only the touch that picked the piece moves, drops or cancels it.
  bool began(const engine::Touch& touch);
  void moved(const engine::Touch& touch);
  void ended(const engine::Touch& touch);
  void cancelled(const engine::Touch& touch);
  // The app went to the background mid-drag: the piece is back in its slot at once, unplaced.
  void interrupt();

  std::uint8_t slot() const { return slot_; }
  bool dragging() const { return dragging_; }
  // The drag slot's piece was placed.
  void clearSlot() { slot_ = core::kNoSlot; }

 private:
  bool owns(const engine::Touch& touch) const;

  Tray& tray_;
  Callbacks callbacks_;
  std::uint8_t slot_ = core::kNoSlot;  // 0-2 the slot picked by the current touch, 3 none
  bool dragging_ = false;
  // The touch whose began picked the drag slot: only it moves, drops or taps the piece, so a
  // second finger can neither steer nor release it. None between touches.
  std::optional<int> owningTouch_;
  engine::Vec2 touchBegin_;
};
