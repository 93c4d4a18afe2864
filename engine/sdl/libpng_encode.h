#pragma once
// A picture encoded as PNG by libpng a row at a time, so that a frame is never copied whole on
// its way to the file. This header includes no SDL header.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine::sdl {

// The width x height picture whose rows `row(y, rgba)` writes as 8-bit RGBA (width × 4 bytes)
// as PNG file bytes, at libpng's default compression and row filters; nullopt when libpng fails
// or is not built in.
std::optional<std::string> encodePngRows(int width, int height, const std::function<void(int y, uint8_t* rgba)>& row);

}  // namespace engine::sdl
