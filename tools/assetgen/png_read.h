#pragma once
// PNG file bytes read as 8-bit RGBA by libpng's simplified reader, the one reader the generator
// checks and rescales its pages with.
#include <optional>
#include <string_view>

#include "engine/texture_cache.h"

namespace assetgen {

// None when libpng cannot read the bytes as a PNG.
std::optional<engine::ImageData> decodePng(std::string_view bytes);

}  // namespace assetgen
