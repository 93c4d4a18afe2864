#pragma once
// A user's mouse and window actions put into SDL's event queue as a window would receive them,
// for tests that drive the real window loop (under SDL's dummy video driver). Coordinates are
// window pixels. Safe to call from any thread once the window is open.
#include "engine/event_dispatcher.h"

#include <string>

namespace engine::sdl {

void pushMouseButton(bool down, int x, int y);
// Motion with the left button held, as a drag makes it.
void pushMouseDrag(int x, int y);
// The device's back key (Escape).
void pushBackKey();
// The window minimised, or restored from it.
void pushMinimized(bool minimized);
// The window's close button.
void pushQuit();
// A key of the game pressed (Tab with shift for KEY_BACK_TAB; KEY_BACK is Escape).
void pushKey(KeyCode code);

// A gamepad plugged in: SDL's virtual joystick, as a game controller. Its buttons are pressed
// and released with setGamepadButton (the window sees them at its next poll). One pad at a
// time; false, with *why, when SDL cannot make it (a window must be open).
enum class GamepadButton { A, B, Y, Start, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight };
bool attachVirtualGamepad(std::string* why);
void setGamepadButton(GamepadButton button, bool down);
void detachVirtualGamepad();

}  // namespace engine::sdl
