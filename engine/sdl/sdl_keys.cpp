/*
 * Turns SDL key and controller presses into window events, and keeps the list of open controllers
 * so that they can rumble. The two mapping functions hold no state: each looks at one press and
 * answers with an event or nothing. Gamepads owns its SDL handles: handle() adds and drops them as
 * device events come, rumble() walks them, and the destructor closes what is left. start() has to
 * succeed first, since SDL reports controllers only while their subsystem runs.
 */
#include "engine/sdl/sdl_keys.h"

#include <algorithm>

#include "engine/log.h"

namespace engine::sdl {

namespace {

// How hard a pad rumbles for a haptic pulse: its low- and high-frequency motors, 0 to 0xFFFF.
constexpr Uint16 kRumbleLow = 0x4000;
constexpr Uint16 kRumbleHigh = 0xC000;

WindowEvent key(KeyCode code) {
  WindowEvent e{WindowEvent::Kind::Key, {}};
  e.key = code;
  return e;
}

WindowEvent back() { return {WindowEvent::Kind::Back, {}}; }

}  // namespace

std::optional<WindowEvent> keyEvent(const SDL_KeyboardEvent& k) {
  const SDL_Keycode sym = k.keysym.sym;
  const bool arrow = sym == SDLK_LEFT || sym == SDLK_RIGHT || sym == SDLK_UP || sym == SDLK_DOWN;
  // Tested before the switch, so holding Escape gives one Back, while a held left arrow gives
  // another event per repeat.
  if (k.repeat && !arrow) return std::nullopt;
  switch (sym) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK: return back();
    case SDLK_TAB: return key((k.keysym.mod & KMOD_SHIFT) ? KeyCode::KEY_BACK_TAB : KeyCode::KEY_TAB);
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return key(KeyCode::KEY_ENTER);
    case SDLK_SPACE: return key(KeyCode::KEY_SPACE);
    case SDLK_1:
    case SDLK_KP_1: return key(KeyCode::KEY_1);
    case SDLK_2:
    case SDLK_KP_2: return key(KeyCode::KEY_2);
    case SDLK_3:
    case SDLK_KP_3: return key(KeyCode::KEY_3);
    case SDLK_LEFT: return key(KeyCode::KEY_LEFT_ARROW);
    case SDLK_RIGHT: return key(KeyCode::KEY_RIGHT_ARROW);
    case SDLK_UP: return key(KeyCode::KEY_UP_ARROW);
    case SDLK_DOWN: return key(KeyCode::KEY_DOWN_ARROW);
    default: return std::nullopt;
  }
}

std::optional<WindowEvent> gamepadButtonEvent(SDL_GameControllerButton button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return key(KeyCode::KEY_LEFT_ARROW);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return key(KeyCode::KEY_RIGHT_ARROW);
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return key(KeyCode::KEY_UP_ARROW);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return key(KeyCode::KEY_DOWN_ARROW);
    case SDL_CONTROLLER_BUTTON_A: return key(KeyCode::KEY_ENTER);
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START: return back();
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return key(KeyCode::KEY_1);
    case SDL_CONTROLLER_BUTTON_Y: return key(KeyCode::KEY_2);
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return key(KeyCode::KEY_3);
    default: return std::nullopt;
  }
}

Gamepads::~Gamepads() {
  for (SDL_GameController* pad : open_) SDL_GameControllerClose(pad);
  // SDL counts the starts of a subsystem, so only a successful start() is paid back, after the
  // pads are closed.
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::start() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    logf("sdl", "no gamepads: %s", SDL_GetError());
    return false;
  }
  started_ = true;
  return true;
}

bool Gamepads::handle(const SDL_Event& e) {
  // SDL also sends this for controllers already plugged in when the subsystem starts, so they need
  // no separate scan.
  if (e.type == SDL_CONTROLLERDEVICEADDED) {
    // `which` is the device index here; the pad is known by its instance id from then on.
    if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
      open_.push_back(pad);
    else
      logf("sdl", "cannot open gamepad %d: %s", e.cdevice.which, SDL_GetError());
    return true;
  }
  if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
    // The handle is closed before its entry goes, or it would leak. A controller that could not be
    // opened matches no entry, and the event still counts as handled.
    std::erase_if(open_, [&](SDL_GameController* pad) {
      if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != e.cdevice.which) return false;
      SDL_GameControllerClose(pad);
      return true;
    });
    return true;
  }
  return false;
}

void Gamepads::rumble(const std::vector<int>& patternMs) {
  int on = 0;
  // Even positions are the on times: {40, 60, 80} gives one unbroken rumble of 40 + 80 = 120 ms,
  // and a negative time counts as zero.
  for (size_t i = 0; i < patternMs.size(); i += 2) on += std::max(patternMs[i], 0);
  if (on <= 0) return;
  for (SDL_GameController* pad : open_) SDL_GameControllerRumble(pad, kRumbleLow, kRumbleHigh, static_cast<Uint32>(on));
}

}  // namespace engine::sdl
