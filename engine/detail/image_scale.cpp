/*
 * Shrinks an RGBA image by averaging the source area under each output pixel, taking source rows
 * one at a time from the top. Each row is spread by coverage into running sums for at most two
 * output rows, and a finished row is divided out into bytes. All rows must be added before take().
 */
#include "engine/detail/image_scale.h"

#include <algorithm>
#include <cmath>

namespace engine {

ImageShrinker::ImageShrinker(int sourceWidth, int sourceHeight, int width, int height)
    : sourceWidth_(std::max(sourceWidth, 1)), sourceHeight_(std::max(sourceHeight, 1)) {
  // Clamping to the source size means neither side is ever enlarged, which keeps fx_ and fy_ at 1
  // or more.
  out_.width = std::clamp(width, 1, sourceWidth_);
  out_.height = std::clamp(height, 1, sourceHeight_);
  out_.rgba.assign(static_cast<size_t>(out_.width) * out_.height * 4, 0);
  fx_ = static_cast<double>(sourceWidth_) / out_.width;
  fy_ = static_cast<double>(sourceHeight_) / out_.height;
  column_.resize(sourceWidth_);
  share_.resize(sourceWidth_);
  for (int x = 0; x < sourceWidth_; ++x) {
    // An output pixel is at least one source pixel wide, so a source pixel falls in one output
    // column or straddles two.
    column_[x] = std::min(static_cast<int>(x / fx_), out_.width - 1);
    // Shrinking 5 pixels to 2 gives fx_ = 2.5: source pixel 2 lies in column 0, which ends at 2.5,
    // so its share is 0.5 and the other half goes to column 1.
    const double end = (column_[x] + 1) * fx_;
    share_[x] = std::clamp(end - x, 0.0, 1.0);
  }
  // Five sums per column: red, green and blue weighted by alpha, then alpha, then covered area.
  for (Sums& s : sums_) s.values.assign(static_cast<size_t>(out_.width) * 5, 0);
}

void ImageShrinker::addRow(const uint8_t* rgba) {
  if (nextSourceRow_ >= sourceHeight_) return;
  const int y = nextSourceRow_++;
  const int row = std::min(static_cast<int>(y / fy_), out_.height - 1);
  const double rowEnd = (row + 1) * fy_;
  const double inFirst = std::clamp(rowEnd - y, 0.0, 1.0);
  const double parts[2] = {inFirst, 1 - inFirst};
  for (int k = 0; k < 2; ++k) {
    const double wy = parts[k];
    if (wy <= 0 || row + k >= out_.height) continue;
    // Only two neighbouring output rows are open at once, so row parity picks the buffer.
    double* sums = sums_[(row + k) % 2].values.data();
    for (int x = 0; x < sourceWidth_; ++x) {
      const uint8_t* p = rgba + static_cast<size_t>(x) * 4;
      const double cover[2] = {share_[x], 1 - share_[x]};
      for (int j = 0; j < 2; ++j) {
        const int col = column_[x] + j;
        if (cover[j] <= 0 || col >= out_.width) continue;
        const double w = wy * cover[j];
        double* s = sums + static_cast<size_t>(col) * 5;
        s[4] += w;
        if (p[3] == 0) continue;  // adds area only
        const double wa = w * p[3];
        s[0] += wa * p[0], s[1] += wa * p[1], s[2] += wa * p[2], s[3] += wa;
      }
    }
  }
  // The output row is whole once the source rows reach its lower edge.
  if (y + 1 >= rowEnd - 1e-9 || y + 1 == sourceHeight_) finishRow(row);
  if (y + 1 == sourceHeight_)
    for (int r = row + 1; r < out_.height; ++r) finishRow(r);
}

namespace {
// Round half up; the values are never negative (and llround is slow in a loop this hot).
uint8_t toByte(double v) { return static_cast<uint8_t>(std::min(v + 0.5, 255.0)); }
}  // namespace

// Dividing colour by summed alpha keeps transparent pixels from darkening edges: an opaque red of
// 200 beside an equal transparent area gives red 200, alpha 128. The sums are zeroed because row +
// 2 reuses the buffer.
void ImageShrinker::finishRow(int row) {
  Sums& sums = sums_[row % 2];
  uint8_t* q = out_.rgba.data() + static_cast<size_t>(row) * out_.width * 4;
  for (int x = 0; x < out_.width; ++x, q += 4) {
    double* s = sums.values.data() + static_cast<size_t>(x) * 5;
    const double a = s[3], area = s[4];
    q[3] = toByte(area > 0 ? a / area : 0);
    q[0] = toByte(a > 0 ? s[0] / a : 0);
    q[1] = toByte(a > 0 ? s[1] / a : 0);
    q[2] = toByte(a > 0 ? s[2] / a : 0);
    std::fill(s, s + 5, 0.0);
  }
}

// Moves the pixels out, so call it once.
ImageData ImageShrinker::take() { return std::move(out_); }

ImageData shrinkImage(const ImageData& source, int width, int height) {
  // If just one side is smaller, the other keeps its size: 100x50 asked for 200x25 becomes 100x25.
  if (width >= source.width && height >= source.height) return source;
  ImageShrinker shrinker(source.width, source.height, width, height);
  for (int y = 0; y < source.height; ++y)
    shrinker.addRow(source.rgba.data() + static_cast<size_t>(y) * source.width * 4);
  return shrinker.take();
}

}  // namespace engine
