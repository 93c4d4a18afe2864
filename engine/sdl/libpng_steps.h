#pragma once
// A PNG decoded by libpng a slice of rows at a time, for a page without threads: each step
// decodes rows until its time is up, so no frame holds the main thread for a whole image. This
// header includes no SDL header.
#include <memory>
#include <string>

#include "engine/texture_cache.h"

namespace engine::sdl {

// The decode of the PNG file's bytes, as 8-bit RGBA whatever the file holds, shrunk by `scale`
// below 1 as the rows come, or written into `into` (holding width x height pixels) when given;
// null when libpng is not built in or the bytes are not a PNG that decodes row by row (an
// interlaced one, a broken header, the wrong size for `into`).
std::unique_ptr<ImageDecodeSteps> startPngDecodeInSteps(std::string bytes, float scale, const PixelMemory* into,
                                                        int width, int height);

}  // namespace engine::sdl
