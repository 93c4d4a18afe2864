// The browser benchmark's raw baseline (bench/web.sh): what an SDL page costs that does the
// game's work without the game. It decodes the game's atlas with SDL_image, as the game does,
// uploads it, and on every browser frame clears the canvas and draws the atlas cut into as many
// textured quads as the game's busy frames hold, in one SDL_RenderGeometry call. The quads are
// squares the size of a board cell, in rows from the top of the canvas, so that they cover about
// as much of it as the game's frame does. The quad count and their side in pixels are its
// arguments (the page passes ?quads=N&side=PX).
// Module.benchFrames counts the frames presented, as the game's Module.ninefoldFrames does.
#include <SDL.h>
#include <SDL_image.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char* kAtlas = "/atlas.png";  // where --preload-file puts it
constexpr int kDefaultQuads = 120;
constexpr int kMaxQuads = 100000;
constexpr int kDefaultSide = 98;  // a board cell at 1080x1920
constexpr int kCssWidth = 540, kCssHeight = 960;

// Each frame presented: how many, and when the first and the last were (performance.now()).
EM_JS(void, noteFramePresented, (), {
  var f = Module.benchFrames || (Module.benchFrames = {count : 0, first : 0, last : 0});
  var now = performance.now();
  f.count++;
  f.last = now;
  if (!f.first) f.first = now;
});

EM_JS(void, noteQuads, (int quads, int side, int width, int height), {
  Module.benchQuads = quads;
  Module.benchQuadSide = side;
  Module.benchOutput = {width : width, height : height};
});

SDL_Renderer* gRenderer = nullptr;
SDL_Texture* gAtlas = nullptr;
std::vector<SDL_Vertex> gVertices;
std::vector<int> gIndices;

// `quads` squares of `side` pixels in rows over the output (wrapping to the top when they fill
// it), each showing the part of the atlas at the same place of the grid, so that together they
// draw the whole atlas.
void buildQuads(int quads, float side, int outputWidth, int outputHeight) {
  const int columns = std::max(1, static_cast<int>(outputWidth / side));
  const int rows = (quads + columns - 1) / columns;
  const int rowsOnCanvas = std::max(1, static_cast<int>(outputHeight / side));
  const float left = (outputWidth - columns * side) / 2;
  const SDL_Color white{255, 255, 255, 255};
  for (int i = 0; i < quads; ++i) {
    const int cx = i % columns, cy = i / columns;
    const float x = left + cx * side, y = (cy % rowsOnCanvas) * side;
    const float u = static_cast<float>(cx) / columns, v = static_cast<float>(cy) / rows;
    const float du = 1.0f / columns, dv = 1.0f / rows;
    const int base = static_cast<int>(gVertices.size());
    gVertices.push_back({{x, y}, white, {u, v}});
    gVertices.push_back({{x + side, y}, white, {u + du, v}});
    gVertices.push_back({{x + side, y + side}, white, {u + du, v + dv}});
    gVertices.push_back({{x, y + side}, white, {u, v + dv}});
    for (int k : {0, 1, 2, 0, 2, 3}) gIndices.push_back(base + k);
  }
}

void frame() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  SDL_SetRenderDrawColor(gRenderer, 24, 0, 36, 255);
  SDL_RenderClear(gRenderer);
  SDL_RenderGeometry(gRenderer, gAtlas, gVertices.data(), static_cast<int>(gVertices.size()), gIndices.data(),
                     static_cast<int>(gIndices.size()));
  SDL_RenderPresent(gRenderer);
  noteFramePresented();
}

}  // namespace

int main(int argc, char** argv) {
  int quads = argc > 1 ? std::atoi(argv[1]) : kDefaultQuads;
  if (quads < 1 || quads > kMaxQuads) {
    std::fprintf(stderr, "atlas_web: %d quads is out of range (1 to %d); drawing %d\n", quads, kMaxQuads,
                 kDefaultQuads);
    quads = kDefaultQuads;
  }
  int side = argc > 2 ? std::atoi(argv[2]) : kDefaultSide;
  if (side < 1 || side > 4096) {
    std::fprintf(stderr, "atlas_web: a side of %d pixels is out of range (1 to 4096); drawing %d\n", side,
                 kDefaultSide);
    side = kDefaultSide;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
    std::fprintf(stderr, "atlas_web: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("atlas", 0, 0, kCssWidth, kCssHeight,
                                        SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  gRenderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  SDL_Surface* image = gRenderer ? IMG_Load(kAtlas) : nullptr;
  gAtlas = image ? SDL_CreateTextureFromSurface(gRenderer, image) : nullptr;
  if (image) SDL_FreeSurface(image);
  if (!gAtlas) {
    std::fprintf(stderr, "atlas_web: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetTextureBlendMode(gAtlas, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(gAtlas, SDL_ScaleModeLinear);
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(gRenderer, &outputWidth, &outputHeight);
  buildQuads(quads, static_cast<float>(side), outputWidth, outputHeight);
  noteQuads(quads, side, outputWidth, outputHeight);
  emscripten_set_main_loop(frame, 0, 1);
  return 0;
}
