#pragma once
// PNG file bytes decoded by libpng straight into the engine's pixels. This header includes no
// SDL header, so tests and benchmarks can use it.
#include <optional>
#include <string_view>

#include "engine/texture_cache.h"

namespace engine::sdl {

// The image as 8-bit RGBA whatever the file holds, shrunk by `scale` below 1 (row by row, the
// full-size picture never held); nullopt when libpng cannot read the bytes or is not built in.
// The file decodes take this way for every PNG that is not a striped one.
std::optional<ImageData> decodePngWithLibpng(std::string_view bytes, float scale = 1);
// The same at full size straight into `memory` (a texture's own pixels), which holds width ×
// height pixels; false, with the memory holding anything, when the file is not a PNG of that
// size or cannot be read.
bool decodePngWithLibpngInto(std::string_view bytes, const PixelMemory& memory, int width, int height);

}  // namespace engine::sdl
