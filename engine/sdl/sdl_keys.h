#pragma once
// The keys and gamepad buttons the game plays with, as window events: the keyboard's (Escape and
// Backspace are the back key; Tab, Shift+Tab, the arrows, Enter, Space, 1, 2, 3) and those of
// SDL's game controllers, opened as they are plugged in. A pad's d-pad is the arrows, A is
// Enter, B and Start are the back key, and the left shoulder, Y and the right shoulder pick up
// tray pieces 1, 2 and 3 (left to right, as the tray lies).
#include <SDL.h>

#include <optional>
#include <vector>

#include "engine/backend.h"

namespace engine::sdl {

// The event a key press stands for; none for keys the game has no use for. A held arrow repeats
// (a piece goes on moving), other held keys do not.
std::optional<WindowEvent> keyEvent(const SDL_KeyboardEvent& key);

// The event a gamepad button press stands for; none for buttons without a use.
std::optional<WindowEvent> gamepadButtonEvent(SDL_GameControllerButton button);

// The game controllers plugged in; each is opened when SDL reports it and closed when it goes.
class Gamepads {
 public:
  ~Gamepads();
  // Starts SDL's game controller subsystem; false (the game plays on without pads) when it cannot.
  bool start();
  // Handles a device event; true when it was one.
  bool handle(const SDL_Event& e);
  // Rumbles every open pad that can, for the pattern's total vibration (milliseconds on, off, on, ...).
  void rumble(const std::vector<int>& patternMs);

 private:
  bool started_ = false;
  std::vector<SDL_GameController*> open_;
};

}  // namespace engine::sdl
