#pragma once
// A screen that can be built again when the frame changes shape (a phone turned, a browser
// window resized): it hands back a new scene laid out for the current design resolution, in the
// state the player has now. A screen that cannot be rebuilt at this moment returns none and
// stays as it is, letterboxed, until it gives way to the next screen.
#include <memory>

#include "engine/scene.h"

class RebuildableScreen {
 public:
  virtual ~RebuildableScreen() = default;
  virtual std::unique_ptr<engine::Scene> rebuiltForNewFrame() = 0;
};
