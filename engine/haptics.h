#pragma once
// Vibration the game asks for. Each request is recorded, as sounds are, in the run's outside
// requests (and so in the state dump), and played by the device the host installs: the
// browser's navigator.vibrate, a desktop gamepad's rumble. Without a device it is only recorded.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Haptics {
 public:
  // Plays a pattern: milliseconds on, off, on, ...
  using Device = std::function<void(const std::vector<int>& patternMs)>;
  void setDevice(Device device) { device_ = std::move(device); }
  // Records the request under `name` and hands the pattern to the device.
  void vibrate(const std::string& name, const std::vector<int>& patternMs);

 private:
  Device device_;
};

}  // namespace engine
