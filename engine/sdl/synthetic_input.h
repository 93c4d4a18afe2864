#pragma once
// A user's mouse and window actions put into SDL's event queue as a window would receive them,
// for tests that drive the real window loop (under SDL's dummy video driver). Coordinates are
// window pixels. Safe to call from any thread once the window is open.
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

}  // namespace engine::sdl
