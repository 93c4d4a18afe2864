#pragma once
// A tray piece played by keys (or a gamepad, whose buttons arrive as keys): 1, 2 and 3 pick up
// the piece of that slot, which lifts to board size over the board as under a finger; the arrows
// move it a cell at a time; Enter or Space drops it; the back key puts it back in its slot. Where
// the piece is held (a cell) and whether it fits there are the rules' (core/held_piece.h, the
// model's fits); a drop is placed through the same path as a finger's and followed by the same
// steps. A drop where the piece does not fit is refused with the refusal's sound and the piece
// stays held, so the player can move it on.
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/board.h"
#include "engine/event_dispatcher.h"
#include "engine/math.h"
#include "scenes/tray_slot.h"

class KeyDrag {
 public:
  struct Callbacks {
    std::function<bool(int slot, core::Cell cell)> fits;   // the piece fits with its origin there
    std::function<bool(int slot, core::Cell cell)> place;  // places it; false if refused
    std::function<engine::Vec2(int slot)> home;            // a slot's home position
    std::function<engine::Vec2(core::Cell cell)> corner;   // a board cell's lower-left corner
    std::function<void(bool placed)> afterRelease;         // the steps after every drop
    std::function<void(const char* file)> playSound;       // a sound effect, as the settings allow
  };

  KeyDrag(Tray& tray, Callbacks callbacks) : tray_(tray), callbacks_(std::move(callbacks)) {}

  // A key of a playing game; true when it was the drag's (a pick-up, a move, a drop, or the back
  // key putting a held piece back). The back key with nothing held is not.
  bool key(engine::KeyCode code);
  // The held piece goes back to its slot at once (a finger takes over, the game pauses or goes
  // to the background); nothing is placed.
  void interrupt();

  bool holding() const { return slot_.has_value(); }
  // For the state dump: the held piece's slot, cell and whether it fits there; null when none.
  nlohmann::json report() const;

 private:
  void pickUp(int slot);
  void move(int dRow, int dCol);
  void drop();
  void putBack();
  // Where the piece's node stands with its mask origin on `cell`, at board size.
  engine::Vec2 positionFor(int slot, core::Cell cell) const;

  Tray& tray_;
  Callbacks callbacks_;
  std::optional<int> slot_;
  core::Cell cell_;
};
