// The window baselines: a bare 60 Hz loop with SDL's default renderer that clears the window's
// back buffer, draws the game's atlas once over the whole window and presents, every frame,
// whatever happens: what an always-redrawing game would cost at best. With `clear` it only
// clears and presents at 60 Hz: what any program that keeps a window alive at the display's
// rate costs. The window benchmark reads their CPU from /proc.
//
// usage: bare_loop ATLAS.png WIDTH HEIGHT [clear]
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const bool clearOnly = argc == 5 && std::strcmp(argv[4], "clear") == 0;
  if (argc != 4 && !clearOnly) {
    std::fprintf(stderr, "usage: bare_loop ATLAS.png WIDTH HEIGHT [clear]\n");
    return 2;
  }
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window =
      SDL_CreateWindow("bare_loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  SDL_Surface* atlas = IMG_Load(argv[1]);
  SDL_Texture* texture = renderer && atlas ? SDL_CreateTextureFromSurface(renderer, atlas) : nullptr;
  if (!texture) {
    std::fprintf(stderr, "bare_loop: %s\n", SDL_GetError());
    return 1;
  }
  const Uint64 frequency = SDL_GetPerformanceFrequency(), step = frequency / 60;
  Uint64 next = SDL_GetPerformanceCounter();
  for (bool running = true; running;) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) running = false;
    SDL_SetRenderDrawColor(renderer, 24, 0, 36, 255);
    SDL_RenderClear(renderer);
    if (!clearOnly) SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    next += step;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (next > now)
      SDL_Delay(static_cast<Uint32>((next - now) * 1000 / frequency));
    else
      next = now;
  }
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(atlas);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
