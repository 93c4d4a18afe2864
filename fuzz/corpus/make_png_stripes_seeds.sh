#!/usr/bin/env bash
# Writes the striped PNG seeds with the game's own encoder: a gradient in 3 stripes, a single
# pixel, a stripe per row, a flat image stored without compression, and a wide random strip.
# Usage: fuzz/corpus/make_png_stripes_seeds.sh (needs g++ and zlib's headers).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/include/engine"
ln -s "$root/engine/detail" "$work/include/engine/detail"
ln -s "$root/engine/texture_cache.h" "$work/include/engine/texture_cache.h"
cat >"$work/seeds.cpp" <<'CPP'
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/detail/png_stripes.h"

namespace {
void write(const char* name, int w, int h, int stripes, int level, uint8_t (*paint)(int, int, int)) {
  engine::ImageData image;
  image.width = w;
  image.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) image.rgba.push_back(paint(x, y, c));
  const std::string file = engine::encodeStripedPng(image, stripes, level);
  std::ofstream(name, std::ios::binary) << file;
}
}  // namespace

int main() {
  write("gradient_3_stripes", 8, 6, 3, 9, [](int x, int y, int c) { return uint8_t(x * 20 + y * 9 * c); });
  write("one_pixel", 1, 1, 1, 9, [](int, int, int c) { return uint8_t(60 * c + 7); });
  write("stripe_per_row", 5, 9, 9, 9, [](int x, int y, int c) { return uint8_t((x * 37 + y * 101 + c * 13) % 256); });
  write("flat_stored", 12, 10, 4, 0, [](int, int, int c) { return uint8_t(200 - c * 30); });
  write("wide_random", 61, 4, 2, 6, [](int x, int y, int c) { return uint8_t((x * 2654435761u + y * 40503u + c) >> 7); });
}
CPP
g++ -std=c++20 -O1 -DNINEFOLD_HAVE_ZLIB -I"$work/include" "$work/seeds.cpp" "$root/engine/detail/png_stripes.cpp" -lz \
  -o "$work/seeds"
mkdir -p "$root/fuzz/corpus/png_stripes"
cd "$root/fuzz/corpus/png_stripes"
"$work/seeds"
ls -l
