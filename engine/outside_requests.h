#pragma once
// What the game asked of the outside world during a run: sound effects played, vibrations,
// custom events dispatched and calls attempted to the app's Java side. The host writes it into the state dump.
#include <string>
#include <vector>

namespace engine {

struct JavaCallRecord {
  std::string className;  // slash form, e.g. "org/ninefold/game/CoreWrapper"
  std::string method;
  std::string signature;
  std::vector<std::string> args;  // each argument as text (strings as they are, numbers in decimal)
  bool found = false;             // the class and method were found and the call was made
};

struct HapticRecord {
  std::string name;            // what it is felt for, e.g. "placement"
  std::vector<int> patternMs;  // milliseconds on, off, on, ...
};

struct OutsideRequests {
  std::vector<std::string> sounds;
  std::vector<HapticRecord> haptics;
  std::vector<std::string> events;
  std::vector<JavaCallRecord> javaCalls;
  void clear() {
    sounds.clear();
    haptics.clear();
    events.clear();
    javaCalls.clear();
  }
};

}  // namespace engine
