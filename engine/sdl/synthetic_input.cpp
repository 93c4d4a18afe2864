/*
 * Feeds SDL with input made in code, by two routes. Mouse, key, window and quit actions are built
 * as events and pushed straight onto the queue. The gamepad is a virtual joystick whose button
 * states are set, leaving SDL to make the events when it polls. The pad's functions share the
 * handle and index kept in this file, so a pad must be attached before its buttons do anything.
 */
#include "engine/sdl/synthetic_input.h"

#include <SDL.h>

namespace engine::sdl {

void pushMouseButton(bool down, int x, int y) {
  // Zeroed so that the fields not set below, the window id among them, read as 0. SDL_PushEvent
  // copies the event, so a local is enough.
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

void pushMouseDrag(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  // Here the state is a mask of the buttons held, not SDL_PRESSED. The relative motion stays 0, so
  // only x and y tell where the drag went.
  e.motion.state = SDL_BUTTON_LMASK;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

void pushBackKey() {
  SDL_Event e{};
  // Only the press is queued; no release follows it.
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = SDLK_ESCAPE;
  e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  SDL_PushEvent(&e);
}

void pushMinimized(bool minimized) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = minimized ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
  SDL_PushEvent(&e);
}

void pushQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

void pushKey(KeyCode code) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  SDL_Keycode sym = SDLK_UNKNOWN;
  switch (code) {
    case KeyCode::KEY_BACK: sym = SDLK_ESCAPE; break;
    case KeyCode::KEY_TAB: sym = SDLK_TAB; break;
    case KeyCode::KEY_BACK_TAB:
      sym = SDLK_TAB;
      // Shift exists only in this event's modifiers: no Shift key press is queued before it.
      e.key.keysym.mod = KMOD_LSHIFT;
      break;
    case KeyCode::KEY_ENTER: sym = SDLK_RETURN; break;
    case KeyCode::KEY_SPACE: sym = SDLK_SPACE; break;
    case KeyCode::KEY_1: sym = SDLK_1; break;
    case KeyCode::KEY_2: sym = SDLK_2; break;
    case KeyCode::KEY_3: sym = SDLK_3; break;
    case KeyCode::KEY_LEFT_ARROW: sym = SDLK_LEFT; break;
    case KeyCode::KEY_RIGHT_ARROW: sym = SDLK_RIGHT; break;
    case KeyCode::KEY_UP_ARROW: sym = SDLK_UP; break;
    case KeyCode::KEY_DOWN_ARROW: sym = SDLK_DOWN; break;
    // Leaves before the push, so no event is queued for it.
    case KeyCode::KEY_NONE: return;
  }
  e.key.keysym.sym = sym;
  // SDL looks the scancode up in the current keyboard layout, so it agrees with the key code set
  // above.
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  SDL_PushEvent(&e);
}

namespace {
// The handle sets buttons and closes the pad, while detaching takes the device index. Null and -1
// mean no pad is attached.
SDL_Joystick* gVirtualPad = nullptr;
int gVirtualPadIndex = -1;
}  // namespace

bool attachVirtualGamepad(std::string* why) {
  if (gVirtualPad) return true;
  // SDL drops a pad's presses while no window of the program has the keyboard focus, and a
  // window of the dummy video driver never gets it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Sized by SDL's own axis and button counts, so each controller button number is valid on the
  // pad. It has no hats: the D-pad is four buttons.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  // Index 0 is a valid device, so only a negative one is a failure, and then the open is not
  // tried. If the open fails, the handle stays null and the device just attached is taken away
  // again, after the error text has been copied.
  if (index < 0 || !(gVirtualPad = SDL_JoystickOpen(index))) {
    if (why) *why = SDL_GetError();
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    return false;
  }
  gVirtualPadIndex = index;
  return true;
}

void setGamepadButton(GamepadButton button, bool down) {
  if (!gVirtualPad) return;
  // A virtual game controller's buttons are numbered as SDL's controller buttons.
  SDL_GameControllerButton b = SDL_CONTROLLER_BUTTON_A;
  switch (button) {
    case GamepadButton::A: b = SDL_CONTROLLER_BUTTON_A; break;
    case GamepadButton::B: b = SDL_CONTROLLER_BUTTON_B; break;
    case GamepadButton::Y: b = SDL_CONTROLLER_BUTTON_Y; break;
    case GamepadButton::Start: b = SDL_CONTROLLER_BUTTON_START; break;
    case GamepadButton::LeftShoulder: b = SDL_CONTROLLER_BUTTON_LEFTSHOULDER; break;
    case GamepadButton::RightShoulder: b = SDL_CONTROLLER_BUTTON_RIGHTSHOULDER; break;
    case GamepadButton::DpadUp: b = SDL_CONTROLLER_BUTTON_DPAD_UP; break;
    case GamepadButton::DpadDown: b = SDL_CONTROLLER_BUTTON_DPAD_DOWN; break;
    case GamepadButton::DpadLeft: b = SDL_CONTROLLER_BUTTON_DPAD_LEFT; break;
    case GamepadButton::DpadRight: b = SDL_CONTROLLER_BUTTON_DPAD_RIGHT; break;
  }
  SDL_JoystickSetVirtualButton(gVirtualPad, b, down ? SDL_PRESSED : SDL_RELEASED);
}

void detachVirtualGamepad() {
  if (!gVirtualPad) return;
  SDL_JoystickClose(gVirtualPad);
  // Cleared so that later button calls return early and a new pad can be attached.
  gVirtualPad = nullptr;
  SDL_JoystickDetachVirtual(gVirtualPadIndex);
  gVirtualPadIndex = -1;
}

}  // namespace engine::sdl
