#include "host/frame_fit.h"

#include <algorithm>
#include <cmath>

#include "app/screen_resolution.h"

namespace host {

namespace {
float wholePixels(float v) { return std::max(1.0f, std::floor(v + 1e-3f)); }
}  // namespace

bool heldOnItsSide(engine::Size window, bool handheld) {
  return handheld && wholePixels(window.width) > wholePixels(window.height);
}

engine::Size browserFrameSize(engine::Size window, bool handheld) {
  const float w = wholePixels(window.width), h = wholePixels(window.height);
  // The game is played upright: a phone on its side shows the upright frame until it is turned.
  if (heldOnItsSide(window, handheld)) return {std::min(w, wholePixels(h * 9 / 16)), h};
  const float shape = h / w;
  // Narrower than 16:9, so the width decides: the largest 9:16 frame is as wide as the window.
  if (shape > kPhoneShape && shape < ScreenResolution::kTallLimit) return {w, wholePixels(w * 16 / 9)};
  return {w, h};
}

float turnHintWidthShare(engine::Size window, bool handheld) {
  if (!heldOnItsSide(window, handheld)) return 0;
  const float w = wholePixels(window.width);
  return (w - browserFrameSize(window, handheld).width) / 2 / w;
}

}  // namespace host
