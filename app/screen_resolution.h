#pragma once
// Maps the portrait design space onto the device's frame once at start-up: one of three fitting
// rules chosen by the frame's shape, the content scale of the artwork, and where artwork, nine-
// slice images and fonts are looked up.
namespace engine {
class Director;
}

class ScreenResolution {
 public:
  static constexpr float kDesignWidth = 640, kDesignHeight = 1136;
  static constexpr float kTabletDesignWidth = 768, kTabletDesignHeight = 1024;
  static constexpr float kArtworkWidth = 1280, kArtworkHeight = 2272;
  static constexpr float kWideLimit = 1.45f;  // height / width at or below: tablet band
  static constexpr float kTallLimit = 2.0f;   // at or above: tall-phone band

  static ScreenResolution* getInstance();
  // Sets the design resolution and fitting rule, the content scale factor and the search paths.
  void setupScreenResolution();
  // How large the artwork (made at the content scale) is drawn on this frame, 1 at most: an
  // image decoded ahead may be shrunk to it (0.42 on a 540 x 960 frame, whole on a tablet).
  float artworkScaleOnScreen() const;

 private:
  ScreenResolution() = default;
};
