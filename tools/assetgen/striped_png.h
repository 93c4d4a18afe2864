#pragma once
// Writing an image as a PNG whose stripes the game decodes on several threads, pixel for pixel
// the same as the PNG cairo writes of it.
#include <string>

#include "tools/assetgen/canvas.h"

namespace assetgen {

// Writes the canvas to path as a striped PNG of `stripes` stripes. Throws std::runtime_error
// when the file cannot be written, or when libpng or the game's striped decoder reads from it
// any pixel other than libpng reads from cairo's own PNG of the canvas.
void writeStripedPng(const Canvas& canvas, const std::string& path, int stripes);

}  // namespace assetgen
