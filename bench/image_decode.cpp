// Decoding the generated atlas (img4x/atlas.png, the image start-up waits for) from its file
// bytes in memory, so that only the decode is timed:
//   BM_AtlasLibpng          libpng, reading the file as any PNG: the baseline;
//   BM_AtlasStriped/<n>     the striped decoder on n threads (the calling one among them), as
//                           the game does it with min(cores, 4).
// Each run checks that the pixels are the baseline's. Times are wall-clock, in milliseconds.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "engine/detail/png_stripes.h"
#include "engine/files.h"
#include "engine/sdl/libpng_decode.h"

namespace {

const std::string& atlasBytes() {
  static const std::string bytes = engine::readWholeFile(NINEFOLD_TEST_ASSETS "/img4x/atlas.png").value_or("");
  return bytes;
}

const std::optional<engine::ImageData>& libpngPixels() {
  static const std::optional<engine::ImageData> pixels = engine::sdl::decodePngWithLibpng(atlasBytes());
  return pixels;
}

void setPixelCounters(benchmark::State& state, const engine::ImageData& image) {
  state.counters["pixels"] = double(image.width) * image.height;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.rgba.size()));
}

void BM_AtlasLibpng(benchmark::State& state) {
  if (!libpngPixels()) return state.SkipWithError("no atlas: build the assets target");
  for (auto _ : state) {
    std::optional<engine::ImageData> image = engine::sdl::decodePngWithLibpng(atlasBytes());
    benchmark::DoNotOptimize(image);
  }
  setPixelCounters(state, *libpngPixels());
}
BENCHMARK(BM_AtlasLibpng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AtlasStriped(benchmark::State& state) {
  if (!libpngPixels()) return state.SkipWithError("no atlas: build the assets target");
  const int threads = static_cast<int>(state.range(0));
  const std::optional<engine::ImageData> check = engine::decodeStripedPng(atlasBytes(), threads);
  if (!check || check->rgba != libpngPixels()->rgba) return state.SkipWithError("not libpng's pixels");
  for (auto _ : state) {
    std::optional<engine::ImageData> image = engine::decodeStripedPng(atlasBytes(), threads);
    benchmark::DoNotOptimize(image);
  }
  setPixelCounters(state, *check);
}
BENCHMARK(BM_AtlasStriped)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
