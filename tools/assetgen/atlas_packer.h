#pragma once
// Shelf packing of named images into one texture, and the format-2 frame list (an XML property
// list) that tells the game where each frame lies.
#include <string>
#include <vector>

#include "tools/assetgen/canvas.h"

namespace assetgen {

struct PackedRect {
  std::string name;
  int x = 0, y = 0, w = 0, h = 0;
};

struct Packing {
  std::vector<PackedRect> rects;  // in the order of the input
  int width = 0, height = 0;      // the texture size that holds them all
};

struct PackInput {
  std::string name;
  int w = 0, h = 0;
};

// Tallest first (then by name, so the result never depends on the input order), left to right
// on shelves no wider than maxWidth, `padding` pixels around and between rects. Throws when one
// rect alone is wider than maxWidth.
Packing packShelves(const std::vector<PackInput>& items, int maxWidth, int padding);

// The frame list of a packed texture, frames in name order.
std::string plistFor(const Packing& packing, const std::string& textureFile);

// Draws each image at its packed place on a new canvas of the packing's size.
struct NamedImage {
  std::string name;
  Canvas canvas;
};
Canvas composeAtlas(const Packing& packing, const std::vector<NamedImage>& images);

}  // namespace assetgen
