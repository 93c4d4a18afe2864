// The start-up baseline: the least a headless SDL program does to show the game's atlas. It
// decodes the atlas, draws it into a software frame of the given size, encodes the frame as
// PNG in memory, then opens the output path (the benchmark's clock stops when it does) and
// writes the bytes there, in the same order as the game's screenshot.
//
// usage: minimal_start ATLAS.png WIDTH HEIGHT OUT.png
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: minimal_start ATLAS.png WIDTH HEIGHT OUT.png\n");
    return 2;
  }
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return 1;
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = frame ? SDL_CreateSoftwareRenderer(frame) : nullptr;
  SDL_Surface* atlas = IMG_Load(argv[1]);
  SDL_Texture* texture = renderer && atlas ? SDL_CreateTextureFromSurface(renderer, atlas) : nullptr;
  if (!texture) {
    std::fprintf(stderr, "minimal_start: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(renderer, 24, 0, 36, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderFlush(renderer);
  // Encoded into a growing memory stream first, as the game does before it opens the file.
  std::vector<char> bytes(static_cast<size_t>(width) * height * 4 + 4096);
  SDL_RWops* memory = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
  int rc = memory ? IMG_SavePNG_RW(frame, memory, 0) : -1;
  const Sint64 size = memory ? SDL_RWtell(memory) : 0;
  if (memory) SDL_RWclose(memory);
  if (rc == 0) {
    std::FILE* out = std::fopen(argv[4], "wb");
    rc = out && std::fwrite(bytes.data(), 1, static_cast<size_t>(size), out) == static_cast<size_t>(size) ? 0 : -1;
    if (out) std::fclose(out);
  }
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(atlas);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(frame);
  IMG_Quit();
  SDL_Quit();
  return rc == 0 ? 0 : 1;
}
