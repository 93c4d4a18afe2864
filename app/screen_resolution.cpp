/*
 * Chooses a fitting rule from the frame's height to width ratio and sets it on the director, with
 * the content scale and the file search paths. The choice reads the view's frame, so the view
 * comes first and the setup is repeated when the frame changes.
 */
#include "app/screen_resolution.h"

#include <algorithm>

#include "engine/context.h"
#include "engine/director.h"
#include "engine/files.h"

ScreenResolution* ScreenResolution::getInstance() {
  static ScreenResolution* instance = new ScreenResolution();  // lives for the process
  return instance;
}

void ScreenResolution::setupScreenResolution() {
  engine::Director& director = engine::ctx().director();
  // The middle band's rule, which stays unless an outer band replaces it: 540 x 960 gives 1.78 and
  // keeps it, 768 x 1024 gives 1.33 and takes the tablet rule.
  director.setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::FIXED_HEIGHT);

  engine::Size frame =
      director.getView() ? director.getView()->getFrameSize() : engine::Size{kDesignWidth, kDesignHeight};
  // A frame without width counts as ratio 0 and so lands in the tablet band.
  const float ratio = frame.width > 0 ? frame.height / frame.width : 0;
  if (ratio <= kWideLimit) {
    director.setDesignResolutionSize(kTabletDesignWidth, kTabletDesignHeight, engine::ResolutionPolicy::SHOW_ALL);
  } else if (ratio >= kTallLimit) {
    director.setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::FIXED_WIDTH);
  }

  // Computed from the phone design size in every band, so tablets get 2.0 too.
  director.setContentScaleFactor(std::min(kArtworkWidth / kDesignWidth, kArtworkHeight / kDesignHeight));

  engine::Files& files = engine::ctx().files();
  files.setSearchPaths({"img4x"});
  files.addSearchPath("9patch");
  files.addSearchPath("fonts");
}

float ScreenResolution::artworkScaleOnScreen() const {
  const engine::Director& director = engine::ctx().director();
  const float content = director.getContentScaleFactor();
  return content > 0 ? std::min(1.0f, director.getScaleX() / content) : 1.0f;
}
