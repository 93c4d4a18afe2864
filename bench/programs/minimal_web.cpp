// The browser benchmark's baseline: the least an SDL page does to show something. It starts SDL's
// video, opens a window on the canvas with the default (WebGL) renderer, and clears and presents
// a frame on every browser frame, noting when the first one was presented.
#include <SDL.h>
#include <emscripten/emscripten.h>

#include <cstdio>

namespace {

SDL_Renderer* gRenderer = nullptr;
bool gPresented = false;

void frame() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  SDL_SetRenderDrawColor(gRenderer, 26, 0, 36, 255);
  SDL_RenderClear(gRenderer);
  SDL_RenderPresent(gRenderer);
  if (!gPresented) {
    gPresented = true;
    EM_ASM(Module.firstFrame = performance.now());
  }
  EM_ASM(Module.framesDrawn = (Module.framesDrawn || 0) + 1);
}

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "minimal_web: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("minimal", 0, 0, 540, 960, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  gRenderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (!gRenderer) {
    std::fprintf(stderr, "minimal_web: %s\n", SDL_GetError());
    return 1;
  }
  emscripten_set_main_loop(frame, 0, 1);
  return 0;
}
