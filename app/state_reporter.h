#pragma once
// A screen's layer tells the host its class name and, where it has one, its state for the dump.
#include <string>

#include <nlohmann/json.hpp>

class StateReporter {
 public:
  virtual ~StateReporter() = default;
  virtual std::string screenName() const = 0;
  // Adds the screen's own part to the dump (e.g. "game" or "tutorial").
  virtual void reportState(nlohmann::json& /*dump*/) const {}
};
