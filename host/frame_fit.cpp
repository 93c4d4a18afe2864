#include "host/frame_fit.h"

#include <algorithm>
#include <cmath>

#include "app/screen_resolution.h"

namespace host {

namespace {
float wholePixels(float v) { return std::max(1.0f, std::floor(v + 1e-3f)); }
}  // namespace

engine::Size browserFrameSize(engine::Size window) {
  const float w = wholePixels(window.width), h = wholePixels(window.height);
  const float shape = h / w;
  if (shape > kPhoneShape && shape < ScreenResolution::kTallLimit) return fitFrameShape({w, h}, {9, 16});
  return {w, h};
}

engine::Size fitFrameShape(engine::Size window, engine::Size shape) {
  const float w = wholePixels(window.width), h = wholePixels(window.height);
  if (!(shape.width > 0 && shape.height > 0)) return {w, h};
  const float scale = std::min(w / shape.width, h / shape.height);
  return {std::min(w, wholePixels(shape.width * scale)), std::min(h, wholePixels(shape.height * scale))};
}

}  // namespace host
