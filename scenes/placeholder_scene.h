#pragma once
// A plain screen shown at start until the real first screen exists.
#include <memory>

#include "app/state_reporter.h"
#include "engine/scene.h"

class PlaceholderScene : public engine::Layer, public StateReporter {
 public:
  PlaceholderScene();
  static std::unique_ptr<engine::Scene> createScene();
  std::string screenName() const override { return "PlaceholderScene"; }
};
