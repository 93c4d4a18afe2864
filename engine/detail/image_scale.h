#pragma once
// Shrinking an image by area averaging, for pages decoded larger than the screen shows them.
// Colours are averaged weighted by their alpha, so transparent pixels add no dark fringe. The
// shrinker takes the source a row at a time, so a decoder can feed it without ever holding
// the full-size picture.
#include <cstdint>
#include <vector>

#include "engine/texture_cache.h"

namespace engine {

class ImageShrinker {
 public:
  // Sizes are clamped to at least 1 and at most the source's.
  ImageShrinker(int sourceWidth, int sourceHeight, int width, int height);
  // The next source row, top first: sourceWidth RGBA pixels.
  void addRow(const uint8_t* rgba);
  // The shrunk image, once every source row was added.
  ImageData take();

 private:
  struct Sums {
    std::vector<double> values;  // per pixel: r·a, g·a, b·a, a, covered area
  };
  void finishRow(int row);

  int sourceWidth_, sourceHeight_;
  ImageData out_;
  double fx_, fy_;
  int nextSourceRow_ = 0;
  // Each source column's first output column and the share of its width that falls in it.
  std::vector<int> column_;
  std::vector<double> share_;
  Sums sums_[2];  // the output rows the current source row can touch: row % 2
};

// The image at width x height; the source when it is not larger.
ImageData shrinkImage(const ImageData& source, int width, int height);

}  // namespace engine
