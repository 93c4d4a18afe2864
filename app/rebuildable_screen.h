#pragma once
// A screen that can be built again when the frame changes shape (a phone turned, a browser
// window resized): it hands back a new scene laid out for the current design resolution, in the
// state the player has now. A screen with something under way that a rebuild would lose says it
// is not ready, and the frame keeps its old shape until it is; a screen that can never be rebuilt
// returns none and stays as it is, letterboxed, until it gives way to the next screen.
#include <memory>

#include "engine/scene.h"

class RebuildableScreen {
 public:
  virtual ~RebuildableScreen() = default;
  virtual std::unique_ptr<engine::Scene> rebuiltForNewFrame() = 0;
  virtual bool readyForNewFrame() const { return true; }
};
