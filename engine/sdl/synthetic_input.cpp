/*
 * Builds SDL events by hand and queues them for the event loop. Each starts zeroed, so fields not
 * set here, the window id among them, stay 0; SDL_PushEvent copies the event, so a local one is
 * enough.
 */
#include "engine/sdl/synthetic_input.h"

#include <SDL.h>

namespace engine::sdl {

void pushMouseButton(bool down, int x, int y) {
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
  // A mask of the buttons held, unlike the pressed or released state of a button event.
  e.motion.state = SDL_BUTTON_LMASK;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

void pushBackKey() {
  SDL_Event e{};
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

}  // namespace engine::sdl
